#pragma once

#include <juce_graphics/juce_graphics.h>

#include <map>

namespace zt
{

/** Knob body bitmaps at exact device-pixel sizes, made once per size from the embedded
    pictures (or drawn procedurally when they are missing). */
class KnobBodyCache
{
public:
    static constexpr int maxSizes = 48;

    KnobBodyCache() = default;

    /** The body at n x n pixels, n clamped to 8..1024. The cache is emptied completely
        when it already holds maxSizes sizes and a new one is needed. */
    juce::Image get (int n);

    size_t size() const noexcept { return images.size(); }

    /** The procedural body, used when neither embedded picture exists. */
    static juce::Image render (int n);

private:
    std::map<int, juce::Image> images;

    JUCE_DECLARE_NON_COPYABLE (KnobBodyCache)
};

/** The process-wide cache the knob painter draws from, kept until JUCE shuts down. */
KnobBodyCache& knobBodyCache();

} // namespace zt
