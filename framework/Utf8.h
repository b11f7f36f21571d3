#pragma once

#include <cstddef>

namespace ambient
{

/** Whether the bytes, up to the first zero byte or the end, are UTF-8 as Unicode defines it.
    JUCE's conversion and its XML parser step over a multi-byte sequence by its first byte
    alone, so anything else can take them past the end of the text: a stray byte of another
    encoding does, and so does an overlong form (C0 80, a zero character in two bytes), which
    JUCE's own validity test lets through. Check outside text before it becomes a juce::String. */
bool isWellFormedUtf8 (const char* bytes, std::size_t size) noexcept;

} // namespace ambient
