/*
 * Decides when a focused control shows its ring, through one flag kept as a property on the window
 * component. FocusTracker creates the flag, a mouse press in the window clears it and
 * noteKeyboardUse() sets it; showsFocusRing() reads it together with the focus. Components find
 * their window by walking up to the nearest one that has the property, so without a tracker above
 * them they show no ring.
 */
#include "kit/FocusRing.h"

#include "kit/Properties.h"

namespace zt
{

namespace
{
    juce::Component* windowOf (const juce::Component& component)
    {
        // The presence of the property marks the window, not its value; the component itself is
        // tried first.
        for (auto* c = const_cast<juce::Component*> (&component); c != nullptr; c = c->getParentComponent())
            if (c->getProperties().contains (props::focusVisible))
                return c;
        return nullptr;
    }

    /** A ring is drawn around a control, partly over its parent: both repaint. */
    void repaintWithRing (juce::Component& c)
    {
        c.repaint();
        if (auto* parent = c.getParentComponent())
            parent->repaint (c.getBounds().expanded (4));
    }

    void setVisible (juce::Component& window, bool visible)
    {
        auto& properties = window.getProperties();
        // Repeated key presses or clicks leave the flag as it is and cost no repaint.
        if ((bool) properties[props::focusVisible] == visible)
            return;

        properties.set (props::focusVisible, visible);
        if (auto* focused = juce::Component::getCurrentlyFocusedComponent(); focused != nullptr && window.isParentOf (focused))
            repaintWithRing (*focused);
    }
}

bool showsFocusRing (const juce::Component& component)
{
    if (! component.hasKeyboardFocus (true))
        return false;
    const auto* window = windowOf (component);
    return window != nullptr && (bool) window->getProperties()[props::focusVisible];
}

void noteKeyboardUse (juce::Component& component)
{
    if (auto* window = windowOf (component))
        setVisible (*window, true);
}

FocusTracker::FocusTracker (juce::Component& w) : window (w)
{
    window.getProperties().set (props::focusVisible, false);
    juce::Desktop::getInstance().addGlobalMouseListener (this);
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

FocusTracker::~FocusTracker()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    juce::Desktop::getInstance().removeGlobalMouseListener (this);
}

void FocusTracker::mouseDown (const juce::MouseEvent& e)
{
    // The listener hears presses all over the desktop, so those in other windows are left out
    // here.
    if (e.eventComponent == &window || window.isParentOf (e.eventComponent))
        setVisible (window, false);
}

void FocusTracker::globalFocusChanged (juce::Component* focused)
{
    // The old control must erase its ring and the new one draw it; the safe pointer gives null if
    // the old one has been deleted meanwhile.
    for (auto* c : { lastFocused.getComponent(), focused })
        if (c != nullptr && (c == &window || window.isParentOf (c)))
            repaintWithRing (*c);
    lastFocused = focused;
}

} // namespace zt
