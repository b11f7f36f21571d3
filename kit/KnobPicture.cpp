#include "kit/KnobPicture.h"

#include <cmath>
#include <tuple>

namespace zt
{

bool KnobPicture::Inputs::operator== (const Inputs& o) const
{
    return std::tie (bounds, area, state, role, pixelScale) == std::tie (o.bounds, o.area, o.state, o.role, o.pixelScale);
}

void KnobPicture::paint (juce::Graphics& g, juce::Rectangle<int> bounds, juce::Rectangle<float> area, const KnobState& state, int role)
{
    const auto pixels = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto size = (bounds.toFloat() * pixels).getSmallestIntegerContainer();
    if (pixels < 1.0f || pixels != std::round (pixels) || size.isEmpty())
    {
        paintKnob (g, area, state, role);
        return;
    }

    const Inputs now { bounds, area, state, role, pixels };

    if (! image.isValid() || ! (now == drawn))
    {
        drawn = now;
        if (image.getBounds() == size.withZeroOrigin())
            image.clear (image.getBounds());
        else
            image = juce::Image (juce::Image::ARGB, size.getWidth(), size.getHeight(), true, juce::SoftwareImageType());
        juce::Graphics painter (image);
        painter.addTransform (juce::AffineTransform::translation ((float) -bounds.getX(), (float) -bounds.getY()).scaled (pixels));
        paintKnob (painter, area, state, role);
    }
    g.drawImageTransformed (image, juce::AffineTransform::scale (1.0f / pixels).translated ((float) bounds.getX(), (float) bounds.getY()));
}

size_t KnobPicture::bytes() const noexcept
{
    return image.isValid() ? (size_t) image.getWidth() * (size_t) image.getHeight() * 4u : 0u;
}

} // namespace zt
