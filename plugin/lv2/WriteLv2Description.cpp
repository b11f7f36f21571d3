// Writes the bundle's Turtle files at build time, from the processor the binary creates.

#include "plugin/lv2/Lv2Description.h"
#include "engine/VelundeProcessor.h"

#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: " << argv[0] << " BUNDLE-FOLDER BINARY-FILE-NAME\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    const juce::File bundle (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    velunde::VelundeProcessor processor;
    const velunde::lv2::Lv2Description description (processor, argv[2]);

    const std::pair<const char*, juce::String> files[] {
        { "manifest.ttl", description.manifest() },
        { "plugin.ttl", description.plugin() },
        { "ui.ttl", description.ui() },
        { "presets.ttl", description.presets() },
    };

    for (const auto& [name, text] : files)
    {
        if (! bundle.getChildFile (name).replaceWithText (text, false, false, "\n"))
        {
            std::cerr << "cannot write " << bundle.getChildFile (name).getFullPathName() << '\n';
            return 1;
        }
    }

    return 0;
}
