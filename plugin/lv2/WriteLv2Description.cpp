// Writes the bundle's Turtle files at build time, from the processor the binary creates.

#include "plugin/lv2/Lv2Description.h"
#include "engine/VelundeProcessor.h"

#include <algorithm>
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

    // A bundle folder kept from an earlier build may hold descriptions this build no longer
    // writes (JUCE's wrapper wrote dsp.ttl); a host would read them too, and find every port twice.
    for (const auto& old : bundle.findChildFiles (juce::File::findFiles, false, "*.ttl"))
        if (std::none_of (std::begin (files), std::end (files), [&] (const auto& f) { return old.getFileName() == f.first; }))
            old.deleteFile();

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
