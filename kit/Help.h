#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zt
{

/** Gives a component the name and text the help bar shows while the mouse is over it. */
void setHelp (juce::Component& component, const juce::String& name, const juce::String& text);

/** The help text of a product's parameter: an exact ID match, else the longest key of at
    least two characters that the ID ends with ("l2cutoff" finds "cutoff"); empty when none. */
juce::String lookupHelpText (const juce::String& productTitle, const juce::String& parameterID);

/** What a knob's gestures do, added after its help text; the random range only where the
    knob has one. */
juce::String knobGestureHelp (bool hasRandomRange);

/** A generic explanation for a control's name: the first key of the generic list found in
    the lower-cased name; empty when none. */
juce::String genericHelpText (const juce::String& name);

/** The generic list in matching order, as (key, text) pairs. */
const std::vector<std::pair<juce::String, juce::String>>& genericHelpEntries();

} // namespace zt
