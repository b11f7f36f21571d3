// Whatever bytes a host hands back as the instrument's saved state (a damaged project, a state
// of another plug-in, a hand-edited file) must restore without harm: the instrument keeps
// playing finite, bounded sound, and the state it then saves restores into another instance
// as the very same state.

#include "tests/fuzz/FuzzSupport.h"

namespace
{
    juce::String stateText (const juce::MemoryBlock& state)
    {
        const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        return xml != nullptr ? xml->toString() : juce::String ("(no XML)");
    }
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > (std::size_t) std::numeric_limits<int>::max())
        return 0;

    auto& instrument = fuzzing::freshInstrument();
    instrument.setStateInformation (data, (int) size);
    fuzzing::settle();
    fuzzing::playAndCheck (instrument, "after the restore");

    juce::MemoryBlock saved;
    instrument.getStateInformation (saved);

    // Back to the sound it had before this input, the instrument is as good as another instance.
    auto& again = fuzzing::freshInstrument();
    again.setStateInformation (saved.getData(), (int) saved.getSize());
    fuzzing::settle();

    juce::MemoryBlock savedAgain;
    again.getStateInformation (savedAgain);

    if (savedAgain != saved)
        fuzzing::fail ("a restored state saves differently in another instance:\n"
                       + stateText (saved) + "---\n" + stateText (savedAgain));

    return 0;
}
