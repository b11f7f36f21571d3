#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace zt::scope
{

/** Any function of x in 0..1 drawn as a filled curve over a small grid. Not animated: the
    owner repaints it when the function's inputs change. */
class Curve : public juce::Component
{
public:
    using Function = std::function<float (float x)>;

    Curve (Function function, juce::Colour colour);

    /** Pixels per design pixel; not positive: height / 48. */
    float scale = 0.0f;

    void paint (juce::Graphics&) override;

    /** The polyline through 129 points of the function, clamped to the area. */
    juce::Path curvePath (juce::Rectangle<float> inner) const;

private:
    Function function;
    juce::Colour colour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Curve)
};

} // namespace zt::scope
