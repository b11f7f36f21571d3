#pragma once

#include "kit/KnobPainter.h"

namespace zt
{

/** One knob's last painted picture, kept at the display's pixel density. Most repaints of a
    knob change nothing in it (the window repaints around it, an animation runs beside it), so
    those are a copy; any change in what the painter would be given paints it again. */
class KnobPicture
{
public:
    /** Paints the knob into `area` of a component whose local bounds are `bounds`, from the
        picture when it was painted from exactly these inputs. At a fractional pixel scale the
        knob is painted directly, as a copy would not land on whole device pixels. */
    void paint (juce::Graphics& g, juce::Rectangle<int> bounds, juce::Rectangle<float> area, const KnobState& state, int role);

    /** Bytes held by the picture. */
    size_t bytes() const noexcept;

private:
    struct Inputs
    {
        juce::Rectangle<int> bounds;
        juce::Rectangle<float> area;
        KnobState state;
        int role = 0;
        float pixelScale = 1.0f;

        bool operator== (const Inputs&) const;
    };

    Inputs drawn;
    juce::Image image;
};

} // namespace zt
