// MIDI as hosts deliver it, and as they should not: any bytes as events (SysEx, cut-off
// messages, running-status garbage), positions past the block's end, blocks of 0 samples and
// blocks longer than announced, at every sample rate, with automation, Vary and resets between
// blocks. Every block must come out finite and bounded.

#include "tests/fuzz/FuzzBytes.h"
#include "tests/fuzz/FuzzInputs.h"
#include "tests/fuzz/FuzzSupport.h"

namespace
{
    using namespace fuzzing;

    void fillEvents (juce::MidiBuffer& midi, ByteReader& input, int blockSize)
    {
        midi.clear();

        for (int n = input.below (maxEventsPerBlock + 1); --n >= 0;)
        {
            const auto position = input.below (blockSize + positionSlack);
            const auto [bytes, count] = input.take ((std::size_t) input.below (maxEventBytes + 1));

            if (count > 0)
                midi.addEvent (bytes, (int) count, position);
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    ByteReader input (data, size);
    const auto rate = streamRates[(size_t) input.below ((int) streamRates.size())];
    const auto announced = streamBlockSizes[(size_t) input.below ((int) streamBlockSizes.size())];

    auto& instrument = freshInstrument (rate, announced);

    const auto& parameters = instrument.getParameters();
    auto& vary = instrument.getVaryModel();
    juce::AudioBuffer<float> buffer (2, 2 * announced + 1);
    juce::MidiBuffer midi;

    for (int rendered = 0; ! input.empty() && rendered < streamSampleBudget;)
    {
        switch (input.below (stepCount))
        {
            case renderStep:
            {
                const auto blockSize = input.below (2 * announced + 1);
                fillEvents (midi, input, blockSize);

                juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, blockSize);
                block.clear();
                instrument.processBlock (block, midi);
                requireSaneBlock (block, blockSize, "a block of the stream");
                rendered += juce::jmax (1, blockSize);
                break;
            }

            case automateStep:
            {
                auto* parameter = parameters[input.below (parameters.size())];
                parameter->setValueNotifyingHost ((float) input.byte() / 255.0f);
                break;
            }

            case varyStep:
            {
                const auto index = input.below (vary.size());
                vary.setDepth (index, (float) input.byte() / 255.0f);
                break;
            }

            case resetStep:
            default:
                instrument.reset();
                break;
        }
    }

    settle();
    return 0;
}
