#pragma once

#include "kit/GlyphCoverage.h"

#include <juce_graphics/juce_graphics.h>

namespace zt
{

/** One of our embedded faces completed by installed ones: every character our face has is
    drawn with its own glyph, every other with that of an installed face that has it, so that a
    name such as 雨.wav keeps our letters for ".wav" and still shows its 雨, and "Ω 雨" may take
    its two from two faces. Glyphs are taken on first use. */
class MixedTypeface : public juce::CustomTypeface
{
public:
    /** systemFaceFor gives the installed face for a character ours lacks, or null. */
    using FaceFor = std::function<juce::Typeface::Ptr (juce::juce_wchar)>;

    MixedTypeface (juce::Typeface::Ptr ours, const GlyphCoverage& oursCovers, FaceFor systemFaceFor);

protected:
    bool loadGlyphIfPossible (juce::juce_wchar character) override;

private:
    juce::Typeface::Ptr ours;
    const GlyphCoverage& coverage;
    FaceFor systemFaceFor;
};

} // namespace zt
