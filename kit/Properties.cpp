/*
 * Reads drawing hints from component properties; isOnDark climbs from the component through its
 * parents until one of them holds an answer.
 */
#include "kit/Properties.h"

namespace zt
{

bool isOnDark (const juce::Component& component)
{
    int offset = 0; // the component's top edge in the coordinates of the one examined
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
    {
        const auto& properties = c->getProperties();
        if (const auto* onDark = properties.getVarPointer (props::onDark))
            return (bool) *onDark;

        // Only an ancestor's darkTop counts, and it settles the answer either way. With top 10 and
        // height 20 the bottom is 30, so a darkTop of 29 still passes through the one-pixel
        // tolerance.
        if (c != &component)
            if (const auto* darkTop = properties.getVarPointer (props::darkTop))
                return component.getHeight() + offset <= (int) *darkTop + 1;

        offset += c->getY();
    }
    return false;
}

bool flag (const juce::Component& component, const juce::Identifier& property)
{
    return (bool) component.getProperties().getWithDefault (property, false);
}

} // namespace zt
