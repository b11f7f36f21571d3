// A user's preset file may be damaged, hand-edited or not a preset at all. Loading it must never
// hurt: the instrument keeps playing finite, bounded sound, and the load stays one undoable
// step that undo takes back to the sound before it.

#include "tests/fuzz/FuzzSupport.h"
#include "framework/PresetLibrary.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto file = fuzzing::home().getChildFile (juce::String ("Input") + ambient::presetFileExtension);

    if (! file.replaceWithData (data, size))
        fuzzing::fail ("cannot write " + file.getFullPathName());

    auto& instrument = fuzzing::freshInstrument();
    const auto before = instrument.captureState();

    if (instrument.loadUserPreset (file))
    {
        fuzzing::settle();
        fuzzing::playAndCheck (instrument, "after loading the preset");

        instrument.undo();
        fuzzing::settle();

        if (! ambient::snapshotsEqual (instrument.captureState(), before))
            fuzzing::fail ("undo after a preset load does not bring the sound back");
    }

    fuzzing::playAndCheck (instrument, "after the preset load and its undo");
    return 0;
}
