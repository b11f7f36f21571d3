#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace zt
{

/** Design-scale lengths of one knob size role (0 large, 1 medium, 2 small). */
struct KnobRoleMetrics
{
    float diameter, cellWidth, cellHeight, knobTop, nameTop, nameHeight, valueTop, valueHeight;
};

/** The row of a role; any role other than 1 or 2 gets the large row. */
KnobRoleMetrics knobRoleMetrics (int role);

/** Everything the painter needs to know about a knob, gathered from its slider. */
struct KnobState
{
    float position = 0.0f, startAngle = 0.0f, endAngle = 0.0f;
    float origin = 0.0f, defaultPosition = 0.0f;
    bool atDefault = false, enabled = true, pressed = false, hover = false, focused = false;
    bool hasModulation = false, readableModulation = false, bypassed = false;
    float modDepth = 0.0f, modValue = 0.0f;
    juce::Colour modColour;
    float varyRange = 0.0f, varyLive = 0.0f;
    std::optional<juce::Colour> arcColour;

    bool operator== (const KnobState&) const;
};

/** Reads a slider's value, range, properties and mouse state into a knob state. */
KnobState knobStateOf (juce::Slider& slider, float position, float startAngle, float endAngle);

/** Whether a slider's fill starts at its centre: the bipolar property, else a range around 0. */
bool isBipolar (const juce::Slider& slider);

/** The angles of a modulation arc from `from` to `to`; when readable, an arc shorter than
    8 degrees (but not empty) is widened to 8 degrees around its middle, kept inside start..end. */
juce::Range<float> modulationArc (float from, float to, float startAngle, float endAngle, bool readable);

/** Paints a machined knob into the rectangle; all lengths follow its 60-unit design grid. */
void paintKnob (juce::Graphics& g, juce::Rectangle<float> area, const KnobState& state, int role);

} // namespace zt
