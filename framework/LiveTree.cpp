/*
 * Runs copying, replacing and property access on a parameter tree under one lock; code that
 * reaches the same tree directly is not held back by it.
 */
#include "framework/LiveTree.h"

namespace ambient
{

LiveTree::LiveTree (juce::AudioProcessorValueTreeState& tree) : parameters (tree)
{
}

juce::ValueTree LiveTree::copy()
{
    const juce::ScopedLock sl (lock);
    return parameters.copyState();
}

void LiveTree::replace (const juce::ValueTree& tree)
{
    const juce::ScopedLock sl (lock);
    parameters.replaceState (tree);
}

juce::var LiveTree::getProperty (const juce::Identifier& name, const juce::var& fallback) const
{
    const juce::ScopedLock sl (lock);
    return parameters.state.getProperty (name, fallback);
}

void LiveTree::setProperty (const juce::Identifier& name, const juce::var& value)
{
    const juce::ScopedLock sl (lock);
    // The null undo manager makes this a write that no undo step records.
    parameters.state.setProperty (name, value, nullptr);
}

} // namespace ambient
