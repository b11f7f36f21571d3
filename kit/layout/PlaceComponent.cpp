/*
 * Carries a computed layout over to real components. Placing looks up an id, turns its cell into
 * whole pixels and sets the bounds, while binding writes the properties that link a component to
 * its parameter and cell. SectionDice reads those properties to find a section's controls.
 */
#include "kit/layout/Layout.h"

#include "kit/Palette.h"
#include "kit/Properties.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace zt::layout
{

const Placement* Result::find (const juce::String& id) const
{
    for (auto& p : placements)
        if (p.id == id)
            return &p;
    return nullptr;
}

juce::Rectangle<int> Result::pixelBounds (const juce::String& id, float scale) const
{
    const auto* p = find (id);
    if (p == nullptr)
        return {};

    // Edges are rounded rather than sizes, so cells that touch in design space touch in pixels.
    const auto left = juce::roundToInt (p->x * scale);
    const auto top = juce::roundToInt (p->y * scale);
    // At scale 1.1, cells 3 wide at 0 and 3 get the edges 0, 3 and 7, so their widths are 3 and 4
    // with no gap.
    return { left, top, juce::roundToInt ((p->x + p->w) * scale) - left, juce::roundToInt ((p->y + p->h) * scale) - top };
}

namespace
{

// Looks at the component and its direct children only, not deeper.
juce::Slider* firstSlider (juce::Component& c)
{
    if (auto* slider = dynamic_cast<juce::Slider*> (&c))
        return slider;
    for (auto* child : c.getChildren())
        if (auto* slider = dynamic_cast<juce::Slider*> (child))
            return slider;
    return nullptr;
}

juce::AudioProcessorEditor* editorAbove (juce::Component& c)
{
    return c.findParentComponentOfClass<juce::AudioProcessorEditor>();
}

} // namespace

void Result::placeComponent (juce::Component& c, const juce::String& id, float scale) const
{
    auto r = pixelBounds (id, scale);

    for (auto& p : placements)
    {
        if (p.id == id && p.colour >= 0)
        {
            if (auto* slider = firstSlider (c))
                slider->getProperties().set (props::arcColour, (int) sectionColour (p.colour).getARGB());
            break;
        }
    }

    // The rectangle is relative to the editor, so a nested component needs it in its parent's
    // coordinates. The conversion uses the parent's current position, so parents must be placed
    // first.
    auto* editor = editorAbove (c);
    if (editor != nullptr && c.getParentComponent() != editor)
        r = c.getParentComponent()->getLocalArea (editor, r);

    c.setBounds (r);
}

void bindParameter (juce::Component& c, const juce::String& parameterID, const juce::String& cellID)
{
    auto& properties = c.getProperties();
    properties.set (props::secondaryView, false);
    properties.remove (props::parameterIDs);
    properties.set (props::parameterID, parameterID);
    properties.set (props::layoutCell, cellID.isNotEmpty() ? cellID : parameterID);
}

} // namespace zt::layout
