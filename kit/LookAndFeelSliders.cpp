// Linear and rotary sliders and their text boxes in the kit's look.

#include "kit/LookAndFeel.h"

#include "kit/Fonts.h"
#include "kit/KnobPainter.h"
#include "kit/FocusRing.h"
#include "kit/Palette.h"
#include "kit/Properties.h"
#include "kit/VarySlider.h"

namespace zt
{

using namespace palette;

// Draws linear and rotary sliders and styles their value boxes. Linear sliders are sorted by style
// into a filled bar, a track with a thumb, or JUCE's own drawing for two and three values. Rotary
// ones are turned into a knob state and an area and handed to the knob painter. Positions of
// linear sliders arrive in pixels, the rotary one as a proportion.
void LookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                    float sliderPos, float minSliderPos, float maxSliderPos,
                                    juce::Slider::SliderStyle style, juce::Slider& slider)
{
    const juce::Rectangle<float> area ((float) x, (float) y, (float) width, (float) height);

    if (style == juce::Slider::LinearBar || style == juce::Slider::LinearBarVertical)
        drawLinearBar (g, area, sliderPos, style == juce::Slider::LinearBarVertical, slider);
    else if (slider.isTwoValue() || slider.isThreeValue())
        juce::LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
    else
        drawLinearTrack (g, area, sliderPos, style, slider);
}

void LookAndFeel::drawLinearBar (juce::Graphics& g, juce::Rectangle<float> area, float sliderPos, bool vertical, juce::Slider& slider)
{
    const auto dark = isOnDark (slider);
    g.setColour (dark ? raised : trough);
    g.fillRoundedRectangle (area, 4.0f);

    // A vertical bar fills from the bottom up to the position, a horizontal one from the left. The
    // intersection keeps a position outside the area from filling beyond it.
    auto value = vertical ? area.withTop (sliderPos) : area.withRight (sliderPos);
    value = value.getIntersection (area);
    auto fill = slider.isColourSpecified (juce::Slider::trackColourId) ? slider.findColour (juce::Slider::trackColourId)
                                                                       : accent.withAlpha ((juce::uint8) 0x8c);
    if (! slider.isEnabled())
        fill = fill.withMultipliedAlpha (0.5f);
    {
        juce::Graphics::ScopedSaveState state (g);
        // Filling the whole rounded area through a clip keeps the bar's own corners and gives a
        // straight edge at the value. Rounding the value rectangle itself would bend that edge and
        // distort short fills.
        g.reduceClipRegion (value.toNearestInt());
        g.setColour (fill);
        g.fillRoundedRectangle (area, 4.0f);
    }

    g.setColour (dark ? juce::Colours::black.withAlpha ((juce::uint8) 0x4c) : outline);
    g.drawRoundedRectangle (area.reduced (0.5f), 4.0f, 1.0f);
}

void LookAndFeel::drawLinearTrack (juce::Graphics& g, juce::Rectangle<float> area, float sliderPos,
                                   juce::Slider::SliderStyle, juce::Slider& slider)
{
    const auto horizontal = slider.isHorizontal();
    const auto trackArea = horizontal ? area.withSizeKeepingCentre (area.getWidth(), 4.0f)
                                      : area.withSizeKeepingCentre (4.0f, area.getHeight());
    g.setColour (track);
    g.fillRoundedRectangle (trackArea, 2.0f);
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x40));
    g.drawRoundedRectangle (trackArea, 2.0f, 0.75f);

    // The fill starts at zero for bipolar sliders, otherwise at the minimum end, which is the
    // bottom when vertical because y grows downwards.
    const auto origin = isBipolar (slider) ? (float) slider.getPositionOfValue (0.0)
                                           : (horizontal ? trackArea.getX() : trackArea.getBottom());
    auto fill = slider.isColourSpecified (juce::Slider::trackColourId) ? slider.findColour (juce::Slider::trackColourId) : accent;
    if (! slider.isEnabled())
        fill = fill.withMultipliedAlpha (0.5f);
    // Sorting the ends lets the fill run either way from the origin: with zero at 50 and the
    // position at 30 it covers 30 to 50.
    const auto lo = juce::jmin (origin, sliderPos), hi = juce::jmax (origin, sliderPos);
    const auto filled = horizontal ? trackArea.withLeft (lo).withRight (hi) : trackArea.withTop (lo).withBottom (hi);
    g.setColour (fill);
    g.fillRoundedRectangle (filled, 2.0f);

    // The thumb is 9 pixels along the track and up to 16 across it, less when the slider is
    // thinner, so it never sticks out sideways.
    const auto across = juce::jmin (16.0f, horizontal ? area.getHeight() : area.getWidth());
    const auto thumb = horizontal ? juce::Rectangle<float> (9.0f, across).withCentre ({ sliderPos, area.getCentreY() })
                                  : juce::Rectangle<float> (across, 9.0f).withCentre ({ area.getCentreX(), sliderPos });
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0xb4));
    g.fillRoundedRectangle (thumb.translated (0.0f, 1.0f), 3.0f);
    g.setGradientFill ({ juce::Colour (0xff2b2c31), 0.0f, thumb.getY(), knobShade, 0.0f, thumb.getBottom(), false });
    g.fillRoundedRectangle (thumb, 3.0f);
    // Includes dragging, so the edge stays highlighted when the pointer leaves the slider during a
    // drag.
    const auto active = slider.isMouseOverOrDragging();
    g.setColour (active ? edgeHover : juce::Colour (0xff55504a));
    g.drawRoundedRectangle (thumb.reduced (0.5f), 3.0f, 1.0f);

    if (showsFocusRing (slider))
    {
        g.setColour (accent);
        g.drawRoundedRectangle (thumb.expanded (1.5f), 3.5f, 1.0f);
    }
}

void LookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                    float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                                    juce::Slider& slider)
{
    const juce::Rectangle<float> area ((float) x, (float) y, (float) width, (float) height);
    const auto state = knobStateOf (slider, sliderPosProportional, rotaryStartAngle, rotaryEndAngle);
    const auto role = (int) slider.getProperties().getWithDefault (props::knobRole, -1);
    // A VarySlider paints through its own picture, which also needs the slider's local bounds;
    // other sliders go straight to paintKnob. The captures are references, so this must not
    // outlive the call.
    const auto paint = [&] (juce::Rectangle<float> knob, int knobRole)
    {
        if (auto* vary = dynamic_cast<VarySlider*> (&slider))
            vary->picture.paint (g, slider.getLocalBounds(), knob, state, knobRole);
        else
            paintKnob (g, knob, state, knobRole);
    };

    // An explicit role gets the area as it is, at any size. A missing or out-of-range role falls
    // through to role 0 in a centred square: 60 x 48 gives a 48 square, and below 8 pixels nothing
    // is drawn.
    if (role >= 0 && role <= 2)
    {
        paint (area, role);
        return;
    }

    const auto m = juce::jmin (area.getWidth(), area.getHeight());
    if (m >= 8.0f)
        paint (area.withSizeKeepingCentre (m, m), 0);
}

// The base class builds and colours the label first, so these settings must follow or they would
// be overwritten. Transparent outline and background let the slider show through until editing
// starts, when the accent outline appears. The slider that asked for the label takes ownership of
// it.
juce::Label* LookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    auto* label = juce::LookAndFeel_V4::createSliderTextBox (slider);
    label->setFont (monoFont (12.5f));
    label->setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    label->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    label->setColour (juce::Label::outlineWhenEditingColourId, accent);
    return label;
}

} // namespace zt
