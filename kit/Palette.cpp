/*
 * Picks section accents from a fixed table after wrapping the index into its range.
 */
#include "kit/Palette.h"

namespace zt
{

juce::Colour sectionColour (int index)
{
    static constexpr juce::uint32 accents[] { 0xffa596d6, 0xff79a8b8, 0xff8fb88d, 0xffeaa964, 0xffdc8a88, 0xffd2c08a };
    // In C++ -1 % 6 is -1; adding 6 gives 5, the last entry.
    return juce::Colour (accents[((index % 6) + 6) % 6]);
}

} // namespace zt
