#pragma once

#include "kit/GlyphCoverage.h"

#include <juce_graphics/juce_graphics.h>

namespace zt
{

/** One of our embedded faces completed by an installed one: every character our face has is
    drawn with its own glyph, every other with the installed face's, so that a name such as
    雨.wav keeps our letters for ".wav" and still shows its 雨. Glyphs are taken on first use. */
class MixedTypeface : public juce::CustomTypeface
{
public:
    MixedTypeface (juce::Typeface::Ptr ours, const GlyphCoverage& oursCovers, juce::Typeface::Ptr system);

protected:
    bool loadGlyphIfPossible (juce::juce_wchar character) override;

private:
    juce::Typeface::Ptr ours, system;
    const GlyphCoverage& coverage;
};

} // namespace zt
