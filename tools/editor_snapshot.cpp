// Opens the plug-in's editor off screen and saves a picture of it, so the editor can be
// looked at on a machine without a desktop: editor_snapshot out.png [width height]

#include "engine/VelundeProcessor.h"

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: editor_snapshot out.png [width height]\n");
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    velunde::VelundeProcessor processor;
    processor.prepareToPlay (48000.0, 512);

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    if (editor == nullptr)
        return 1;

    if (argc >= 4)
        editor->setSize (juce::String (argv[2]).getIntValue(), juce::String (argv[3]).getIntValue());

    const auto image = editor->createComponentSnapshot (editor->getLocalBounds());
    juce::FileOutputStream out (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    juce::PNGImageFormat png;
    const bool written = out.openedOk() && out.setPosition (0) && out.truncate().wasOk() && png.writeImageToStream (image, out);

    processor.editorBeingDeleted (editor.get());
    return written ? 0 : 1;
}
