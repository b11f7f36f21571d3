/*
 * Gives JUCE a new processor that holds the editor's factory function.
 */
#include "editor/VelundeEditor.h"
#include "engine/VelundeProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new velunde::VelundeProcessor (velunde::VelundeEditor::create);
}
