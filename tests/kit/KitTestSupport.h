/*
 * Shared helpers for the kit tests: one paints into an off-screen image, one counts the pixels
 * that were touched, and one builds mouse events without a real mouse.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kit_testing
{

/** Paints into a fresh transparent image and returns it. */
template <typename Paint>
juce::Image render (int width, int height, Paint&& paint)
{
    // The last argument clears the image, so a pixel left unpainted keeps alpha 0.
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    paint (g);
    return image;
}

// Even the faintest antialiased pixel counts, so compare totals with some tolerance.
inline int countVisiblePixels (const juce::Image& image)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
                ++count;
    return count;
}

/** A mouse event on a component as JUCE would deliver it. */
inline juce::MouseEvent mouseEvent (juce::Component& target, juce::Point<float> position, juce::ModifierKeys mods,
                                    juce::Point<float> downPosition, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    // Event and press share one time stamp, and the event counts as a drag exactly when the
    // position differs from the press position.
    return { juce::Desktop::getInstance().getMainMouseSource(), position, mods,
             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY, &target, &target, now, downPosition, now, clicks, position != downPosition };
}

} // namespace kit_testing
