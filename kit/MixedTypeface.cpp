#include "kit/MixedTypeface.h"

namespace zt
{

MixedTypeface::MixedTypeface (juce::Typeface::Ptr oursToUse, const GlyphCoverage& oursCovers, FaceFor faceFor)
    : ours (std::move (oursToUse)), coverage (oursCovers), systemFaceFor (std::move (faceFor))
{
    // Our face's measures: a name keeps its height and baseline whatever script it is in.
    setCharacteristics (ours->getName() + " completed", ours->getStyle(), ours->getAscent(), ' ');
}

bool MixedTypeface::loadGlyphIfPossible (juce::juce_wchar character)
{
    auto system = coverage.covers (character) ? nullptr : systemFaceFor (character);
    auto& from = system != nullptr ? *system : *ours;

    juce::Array<int> found;
    juce::Array<float> offsets;
    from.getGlyphPositions (juce::String::charToString (character), found, offsets);
    if (found.isEmpty() || offsets.size() < 2)
        return false;

    // Both faces give outlines for a height of 1 on the baseline, as this typeface keeps them.
    juce::Path outline;
    from.getOutlineForGlyph (found.getFirst(), outline);
    addGlyph (character, outline, offsets[1]);
    return true;
}

} // namespace zt
