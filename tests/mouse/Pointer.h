#pragma once

// The mouse and keyboard of the test display, moved by xdotool as a person's hand would move
// them: every press, drag and key goes through the X server to whichever window is under it.

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

namespace mouse
{

/** Whether xdotool can be run at all. */
bool pointerAvailable();

/** Runs one xdotool command chain and waits for it; false when it failed. */
bool xdo (const juce::StringArray& arguments);

void moveTo (juce::Point<int> screen);
void click (juce::Point<int> screen, int count = 1);
/** Presses the keys (e.g. "alt"), clicks twice, lets the keys go. */
void doubleClickHolding (juce::Point<int> screen, const juce::StringArray& keys);
/** Presses at one point, moves to the other in small steps and lets go, holding the keys. */
void drag (juce::Point<int> from, juce::Point<int> to, const juce::StringArray& keys = {});
/** A key or chord in xdotool's names: "Escape", "ctrl+z". */
void key (const juce::String& name);

} // namespace mouse
