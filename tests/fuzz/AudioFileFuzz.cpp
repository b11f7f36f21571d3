// Audio files a user drops on a layer go through the load job on the loader thread and then
// play. A damaged or hostile file (any bytes under any of the accepted extensions) must decode
// to something sane or be refused: the layer then plays its fallback, never garbage.
//
// Input: one byte choosing the file's extension, then the file's bytes.

#include "tests/fuzz/FuzzBytes.h"
#include "tests/fuzz/FuzzInputs.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    fuzzing::ByteReader input (data, size);
    const auto extension = fuzzing::audioExtensions[(size_t) input.below ((int) fuzzing::audioExtensions.size())];
    const auto [bytes, length] = input.take (size);

    const auto file = fuzzing::home().getChildFile (juce::String ("input.") + extension);

    if (! file.replaceWithData (bytes, length))
        fuzzing::fail ("cannot write " + file.getFullPathName());

    auto& instrument = fuzzing::freshInstrument();
    instrument.setSource (0, velunde::SourceId::file (file));
    fuzzing::settle();

    if (instrument.getSources().isSourceLoading (0))
        fuzzing::fail ("the load never completed");

    const auto source = instrument.getSources().getSourceData (0);

    if (source == nullptr || source->buffer.getNumChannels() != 2 || source->length() < 4)
        fuzzing::fail ("the layer holds no playable data");

    if (! instrument.getSources().isSourceMissing (0) && ! (source->sourceRate > 0.0))
        fuzzing::fail ("a loaded file has no sample rate");

    fuzzing::playAndCheck (instrument, "playing the loaded file");
    return 0;
}
