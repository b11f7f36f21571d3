#pragma once

#include "engine/VelundeProcessor.h"
#include "tools/render/RenderOptions.h"

namespace tavrin
{

/** Puts the sound the command line asked for into the processor: state, program, preset,
    layer sources and single parameters, in that order, each checked before it is used. */
juce::Result setUpSound (velunde::VelundeProcessor& processor, const RenderOptions& options);

juce::Result applyState (juce::AudioProcessor& processor, const juce::File& file);
juce::Result applyProgram (juce::AudioProcessor& processor, const juce::String& numberOrName);
juce::Result applyPreset (ambient::BaseProcessor& processor, const juce::File& file);
juce::Result applyLayerSource (velunde::VelundeProcessor& processor, int layer, const juce::String& source);
juce::Result applySetting (juce::AudioProcessor& processor, const juce::String& id, const juce::String& valueText);

/** Runs the message loop until both layers have their data (files decode in the background).
    Sources that fell back to a built-in are reported in the warnings. */
juce::Result waitForSources (velunde::VelundeProcessor& processor, juce::StringArray& warnings, int timeoutMs = 60000);

/** Writes the host state (as a host would save it) through a temporary file. */
juce::Result saveState (juce::AudioProcessor& processor, const juce::File& file);

/** "index  name" lines. */
juce::String programList (juce::AudioProcessor& processor);

/** One line per parameter: ID, name, range (or choices) and default, in plain units. */
juce::String parameterList (juce::AudioProcessor& processor);

} // namespace tavrin
