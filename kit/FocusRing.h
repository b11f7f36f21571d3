#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zt
{

/** Whether the component draws its focus ring: it has the keyboard focus and, in its window,
    the keyboard was used since the last mouse press. A click gives a control the focus without
    a ring, as the pointer already shows where the user is. */
bool showsFocusRing (const juce::Component& component);

/** The keyboard was used in the window holding the component: the focused control shows its
    ring from now until the next mouse press. */
void noteKeyboardUse (juce::Component& component);

/** Keeps the ring of one window up to date: hides it on every mouse press inside the window and
    repaints the controls that gain and lose the focus. */
class FocusTracker : private juce::MouseListener, private juce::FocusChangeListener
{
public:
    explicit FocusTracker (juce::Component& window);
    ~FocusTracker() override;

private:
    void mouseDown (const juce::MouseEvent&) override;
    void globalFocusChanged (juce::Component* focused) override;

    juce::Component& window;
    juce::Component::SafePointer<juce::Component> lastFocused;

    JUCE_DECLARE_NON_COPYABLE (FocusTracker)
};

} // namespace zt
