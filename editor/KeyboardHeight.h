#pragma once

namespace velunde
{

/** The height of the standalone application's on-screen keyboard under an editor of this
    width: 64 pixels at the design width of 872, in proportion at any other. Plain, so that
    tests measuring the window from outside can read it too. */
constexpr int standaloneKeyboardHeight (int editorWidth)
{
    return (editorWidth * 64 + 436) / 872;
}

} // namespace velunde
