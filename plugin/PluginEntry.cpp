/*
 * Creates a processor with its editor factory, after installing the message-thread wake.
 */
#include "editor/VelundeEditor.h"
#include "engine/VelundeProcessor.h"
#include "plugin/MessageThreadWake.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    velunde::MessageThreadWake::install();
    return new velunde::VelundeProcessor (velunde::VelundeEditor::create);
}
