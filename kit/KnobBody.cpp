/*
 * Supplies the knob body as a bitmap at the requested pixel size. KnobBodyCache::get clamps the
 * size, looks it up and on a miss scales an embedded picture, or calls render when no picture
 * could be decoded. The decoded pictures are held through sharedUntilShutdown, so they are not
 * decoded again for a new size.
 */
#include "kit/KnobBody.h"

#include "kit/Palette.h"
#include "kit/Resources.h"
#include "kit/SharedUntilShutdown.h"

namespace zt
{

namespace
{
    juce::Image decode (const char* name)
    {
        const auto resource = findResource (name);
        return resource.exists() ? juce::ImageFileFormat::loadFrom (resource.data, resource.size) : juce::Image();
    }

    struct KnobBodyPictures
    {
        juce::Image large = decode ("knobbody_png");
        juce::Image small = decode ("knobbodysmall_png");
    };

    const juce::Image& sourceFor (int n)
    {
        const auto& pictures = sharedUntilShutdown<KnobBodyPictures>();
        // The large picture is also the answer when the small one is invalid, and it may be
        // invalid itself, so the caller has to test the result.
        return n <= 96 && pictures.small.isValid() ? pictures.small : pictures.large;
    }

    juce::Image scaled (const juce::Image& image, int size)
    {
        return image.rescaled (size, size, juce::Graphics::highResamplingQuality);
    }

    void fillDisc (juce::Graphics& g, float cx, float cy, float radius)
    {
        g.fillEllipse (cx - radius, cy - radius, 2.0f * radius, 2.0f * radius);
    }

    void strokeCircle (juce::Graphics& g, float c, float radius, float width)
    {
        g.drawEllipse (c - radius, c - radius, 2.0f * radius, 2.0f * radius, width);
    }
}

juce::Image KnobBodyCache::get (int n)
{
    // Clamping comes before the lookup, so requests for 3 and 8 share one entry.
    n = juce::jlimit (8, 1024, n);
    if (const auto found = images.find (n); found != images.end())
        return found->second;

    // Images handed out earlier stay usable, because juce::Image shares its pixels by reference
    // count.
    if ((int) images.size() >= maxSizes)
        images.clear();

    juce::Image body;
    if (const auto& source = sourceFor (n); source.isValid())
    {
        body = source;
        // Halving first keeps detail that a single large reduction would skip. A picture 512 wide
        // asked for at 100 goes through 256 and 128, then takes a last step to 100.
        while (body.getWidth() >= 2 * n)
            body = scaled (body, body.getWidth() / 2);
        if (body.getWidth() != n)
            body = scaled (body, n);
    }
    else
    {
        body = render (n);
    }
    return images.emplace (n, body).first->second;
}

juce::Image KnobBodyCache::render (int n)
{
    juce::Image image (juce::Image::ARGB, n, n, true);
    juce::Graphics g (image);
    const auto size = (float) n;
    // KnobPainter spreads the body over 60 units and strokes its rims near a radius of 22.5, the
    // same 0.375 share, so the two have to change together.
    const auto r = 0.375f * size, c = size / 2.0f;

    // The translucent discs overlap, so the shadow builds up towards the body.
    for (int k = 4; k >= 1; --k)
    {
        g.setColour (juce::Colour (0x122a1c12));
        fillDisc (g, c, c + 0.07f * r * (float) k, r + 0.035f * r * (float) k);
    }

    g.setGradientFill ({ juce::Colour (0xff4a4a4f), 0.0f, c - r, juce::Colour (0xff131417), 0.0f, c + r, false });
    fillDisc (g, c, c, r);

    g.setGradientFill ({ juce::Colours::white.withAlpha ((juce::uint8) 0x47), 0.0f, c - r,
                         juce::Colours::white.withAlpha (0.0f), 0.0f, c, false });
    strokeCircle (g, c, 0.97f * r, 0.05f * r);

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x38));
    fillDisc (g, c, c + 0.03f * r, 0.945f * r);

    const auto cap = 0.92f * r;
    juce::ColourGradient face (juce::Colour (0xff2b2c31), c - 0.35f * cap, c - 0.45f * cap,
                               palette::knobShade, c + 0.6f * cap, c + 0.9f * cap, true);
    face.addColour (0.55, juce::Colour (0xff1c1d21));
    g.setGradientFill (face);
    fillDisc (g, c, c, cap);

    g.setColour (juce::Colour (0x8c8e7e71));
    strokeCircle (g, c, cap - 0.008f * r, juce::jmax (0.016f * r, 1.0f));
    return image;
}

KnobBodyCache& knobBodyCache()
{
    return sharedUntilShutdown<KnobBodyCache>();
}

} // namespace zt
