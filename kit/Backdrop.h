#pragma once

#include <juce_graphics/juce_graphics.h>

#include <deque>
#include <tuple>

namespace zt
{

/** The backdrop picture cropped to cover and resampled per requested size. Keeps the
    most recent sizes; the oldest is dropped when a new one is made while full. */
class BackdropCache
{
public:
    static constexpr size_t maxEntries = 25;

    /** A null source gives null images. */
    explicit BackdropCache (juce::Image source);

    /** The picture at exactly width x height, or a null image when unavailable. */
    juce::Image get (int width, int height);

    size_t size() const noexcept { return entries.size(); }

    /** Crops the centred cover rectangle of the source and resamples it smoothly. */
    static juce::Image make (const juce::Image& source, int width, int height);

private:
    struct Entry
    {
        int width, height;
        juce::Image image;
    };

    juce::Image source;
    std::deque<Entry> entries;

    JUCE_DECLARE_NON_COPYABLE (BackdropCache)
};

/** The process-wide backdrop from the embedded "backdrop_jpg" at the given size; its cache is
    kept until JUCE shuts down. */
juce::Image getBackdrop (int width, int height);

} // namespace zt
