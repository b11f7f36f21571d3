/*
 * Supplies the backdrop at any requested size, decoding the embedded picture once and resampling
 * it only when a size is not cached yet. getBackdrop() goes through one shared BackdropCache,
 * whose get() calls make() on a miss.
 */
#include "kit/Backdrop.h"

#include "kit/Resources.h"
#include "kit/SharedUntilShutdown.h"

namespace zt
{

namespace
{
    juce::Image decodeBackdrop()
    {
        const auto resource = findResource ("backdrop_jpg");
        return resource.exists() ? juce::ImageFileFormat::loadFrom (resource.data, resource.size) : juce::Image();
    }

    struct SharedBackdrop
    {
        BackdropCache cache { decodeBackdrop() };
    };
}

BackdropCache::BackdropCache (juce::Image sourceImage) : source (std::move (sourceImage)) {}

juce::Image BackdropCache::get (int width, int height)
{
    for (const auto& entry : entries)
        if (entry.width == width && entry.height == height)
            return entry.image;

    // Entries leave in the order they were made; a hit does not renew one.
    if (entries.size() >= maxEntries)
        entries.pop_front();

    entries.push_back ({ width, height, make (source, width, height) });
    return entries.back().image;
}

juce::Image BackdropCache::make (const juce::Image& source, int width, int height)
{
    if (! source.isValid() || width <= 0 || height <= 0)
        return {};

    const auto sw = source.getWidth(), sh = source.getHeight();
    // The larger ratio makes the picture cover the whole target. For 1600 x 900 shown at 400 x 400
    // it is 400/900, which gives a 900 x 900 crop starting at x 350; one halving to 450 follows,
    // then the final resample.
    const auto scale = juce::jmax ((double) height / sh, (double) width / sw);
    const auto cropW = juce::jlimit (1, sw, (int) std::round (width / scale));
    const auto cropH = juce::jlimit (1, sh, (int) std::round (height / scale));
    auto image = source.getClippedImage ({ (sw - cropW) / 2, (sh - cropH) / 2, cropW, cropH }).createCopy();

    // Halving first keeps a large downscale smooth and quick.
    while (image.getWidth() >= 2 * width)
        image = image.rescaled (image.getWidth() / 2, juce::jmax (image.getHeight() / 2, 1), juce::Graphics::highResamplingQuality);

    return image.rescaled (width, height, juce::Graphics::highResamplingQuality);
}

juce::Image getBackdrop (int width, int height)
{
    return sharedUntilShutdown<SharedBackdrop>().cache.get (width, height);
}

} // namespace zt
