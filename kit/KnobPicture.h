#pragma once

#include "kit/KnobPainter.h"
#include "kit/Picture.h"

namespace zt
{

/** One knob's last painted picture. Most repaints of a knob change nothing in it (the window
    repaints around it, an animation runs beside it), so those are a copy; any change in what
    the painter would be given paints it again. */
class KnobPicture
{
public:
    /** Paints the knob into `area` of a component whose local bounds are `bounds`. */
    void paint (juce::Graphics& g, juce::Rectangle<int> bounds, juce::Rectangle<float> area, const KnobState& state, int role);

    /** Bytes held by the picture. */
    size_t bytes() const noexcept { return picture.bytes(); }

private:
    struct Inputs
    {
        juce::Rectangle<float> area;
        KnobState state;
        int role = 0;

        bool operator== (const Inputs&) const;
    };

    Picture<Inputs> picture;
};

} // namespace zt
