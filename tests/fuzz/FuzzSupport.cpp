#include "tests/fuzz/FuzzSupport.h"

#include "engine/BuiltinLibrary.h"
#include "engine/SampleLoader.h"
#include "framework/MessagePump.h"
#include "tests/support/TemporaryHome.h"

#include <cstdio>
#include <cstdlib>
#include <map>

namespace fuzzing
{

namespace
{
    // The loudest the instrument may play: every preset, parameter and note pile-up stays below.
    constexpr float loudestSample = 8.0f;

    testing_support::ScopedTemporaryHome& temporaryHome()
    {
        static testing_support::ScopedTemporaryHome folder;
        return folder;
    }
}

void initialise()
{
    temporaryHome();

    // Never shut down: libFuzzer ends the process with exit(), and JUCE's shutdown would then
    // run after the function statics it needs are gone. The memory stays reachable from here.
    static const auto* const juce = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (juce);

    // Rendered once now, so no input is charged with it.
    for (int i = 0; i < velunde::builtinCount; ++i)
        velunde::makeBuiltin (i);
}

const juce::File& home()
{
    return temporaryHome().get();
}

void settle()
{
    for (bool delivered = true; delivered;)
    {
        ambient::SampleLoader::instance().waitUntilIdle();
        delivered = false;

        while (juce::dispatchNextMessageOnSystemQueue (true))
            delivered = true;
    }
}

velunde::VelundeProcessor& freshInstrument (double sampleRate, int maxBlock)
{
    struct Prepared
    {
        std::unique_ptr<velunde::VelundeProcessor> instrument;
        juce::MemoryBlock firstState;
    };

    // Kept for the whole process, like JUCE above, and reachable from here.
    static auto* const instruments = new std::map<std::pair<double, int>, Prepared>();
    auto& prepared = (*instruments)[{ sampleRate, maxBlock }];

    if (prepared.instrument == nullptr)
    {
        prepared.instrument = std::make_unique<velunde::VelundeProcessor>();
        prepared.instrument->prepareToPlay (sampleRate, maxBlock);
        prepared.instrument->getStateInformation (prepared.firstState);
    }

    auto& instrument = *prepared.instrument;
    instrument.setStateInformation (prepared.firstState.getData(), (int) prepared.firstState.getSize());
    settle();
    // Not reset(): that leaves the ramps, the filter's settings and the Abyss's modulation
    // where the previous input left them, and an input must play alike whatever ran before it.
    instrument.prepareToPlay (sampleRate, maxBlock);
    instrument.setSeed (1);
    return instrument;
}

void playAndCheck (velunde::VelundeProcessor& processor, const char* what)
{
    constexpr int blockSize = checkBlockSize;
    juce::AudioBuffer<float> buffer (2, blockSize);

    for (int block = 0; block < 4; ++block)
    {
        juce::MidiBuffer midi;

        for (const auto note : { 36, 60, 64, 67, 96 })
        {
            if (block == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 110), 0);
            else if (block == 2)
                midi.addEvent (juce::MidiMessage::noteOff (1, note), 17);
        }

        buffer.clear();
        processor.processBlock (buffer, midi);
        requireSaneBlock (buffer, blockSize, what);
    }
}

void requireSaneBlock (const juce::AudioBuffer<float>& block, int numSamples, const char* what)
{
    for (int ch = 0; ch < block.getNumChannels(); ++ch)
    {
        const auto* samples = block.getReadPointer (ch);

        for (int i = 0; i < numSamples; ++i)
            if (! std::isfinite (samples[i]) || std::abs (samples[i]) >= loudestSample)
                fail (juce::String (what) + ": sample " + juce::String (i) + " of channel " + juce::String (ch)
                      + " is " + juce::String (samples[i]));
    }
}

void fail (const juce::String& message)
{
    std::fprintf (stderr, "\n*** %s\n", message.toRawUTF8());
    std::fflush (stderr);
    std::abort();
}

} // namespace fuzzing

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzzing::initialise();
    return 0;
}
