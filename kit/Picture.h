#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <optional>

namespace zt
{

/** What a component paints, kept as a picture at the display's pixel density together with the
    inputs it was painted from. A paint from equal inputs at the same size and scale is a copy;
    any other paints again. At a fractional pixel scale it always paints directly, as a copy
    there would not land on whole device pixels and would come out resampled. */
template <typename Inputs>
class Picture
{
public:
    /** Paints the component's local `bounds` with `draw` (a function taking the graphics),
        or copies the picture when it was drawn from equal inputs. */
    template <typename Draw>
    void paint (juce::Graphics& g, juce::Rectangle<int> bounds, const Inputs& inputs, Draw&& draw)
    {
        const auto pixels = g.getInternalContext().getPhysicalPixelScaleFactor();
        const auto size = (bounds.toFloat() * pixels).getSmallestIntegerContainer().withZeroOrigin();
        if (pixels < 1.0f || pixels != std::round (pixels) || size.isEmpty())
        {
            draw (g);
            return;
        }

        if (! drawn.has_value() || ! (*drawn == inputs) || bounds != drawnBounds || pixels != drawnScale)
        {
            drawn = inputs;
            drawnBounds = bounds;
            drawnScale = pixels;
            if (image.getBounds() == size)
                image.clear (size);
            else
                image = juce::Image (juce::Image::ARGB, size.getWidth(), size.getHeight(), true, juce::SoftwareImageType());
            juce::Graphics painter (image);
            painter.addTransform (juce::AffineTransform::translation ((float) -bounds.getX(), (float) -bounds.getY()).scaled (pixels));
            draw (painter);
        }
        g.drawImageTransformed (image, juce::AffineTransform::scale (1.0f / pixels).translated ((float) bounds.getX(), (float) bounds.getY()));
    }

    /** Bytes held by the picture. */
    size_t bytes() const noexcept
    {
        return image.isValid() ? (size_t) image.getWidth() * (size_t) image.getHeight() * 4u : 0u;
    }

private:
    std::optional<Inputs> drawn;
    juce::Rectangle<int> drawnBounds;
    float drawnScale = 0.0f;
    juce::Image image;
};

} // namespace zt
