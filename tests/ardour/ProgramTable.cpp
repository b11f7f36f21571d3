// Prints every program's parameter values as the instrument itself sets them, so that a test
// of a real host compares what the host reads against the build under test, not a copy.
//
// One line per program and parameter, tab-separated:
//   program index, program name, parameter name, normalised value, plain value

#include "engine/VelundeProcessor.h"

#include <iostream>

int main()
{
    const juce::ScopedJuceInitialiser_GUI messageThread;
    velunde::VelundeProcessor processor;

    for (int program = 0; program < processor.getNumPrograms(); ++program)
    {
        processor.setCurrentProgram (program);

        for (auto* parameter : processor.getParameters())
        {
            const auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            const auto normalised = parameter->getValue();
            const auto plain = ranged != nullptr ? ranged->convertFrom0to1 (normalised) : normalised;

            std::cout << program << '\t' << processor.getProgramName (program) << '\t'
                      << parameter->getName (128) << '\t' << juce::String (normalised, 7) << '\t'
                      << juce::String (plain, 7) << '\n';
        }
    }

    return 0;
}
