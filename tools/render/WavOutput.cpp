/*
 * Streams audio through a WAV writer into a pending file, which finish commits to its target. The
 * calls go open, write for each block, then finish once; before open and after finish there is no
 * writer, so write returns false and finish fails.
 */
#include "tools/render/WavOutput.h"

namespace tavrin
{

WavOutput::WavOutput (const juce::File& target, double rate, bool useFloat)
    : file (target), sampleRate (rate), asFloat (useFloat)
{
}

juce::Result WavOutput::open()
{
    if (const auto opened = file.open(); opened.failed())
        return opened;

    auto stream = file.takeStream();
    juce::WavAudioFormat wav;
    // The writer takes over the stream only on success; on failure the local pointer still deletes
    // it.
    writer.reset (wav.createWriterFor (stream.get(), sampleRate, 2, asFloat ? 32 : 24, {}, 0));

    if (writer == nullptr)
        return juce::Result::fail ("cannot write a WAV file at " + juce::String (sampleRate) + " Hz");

    stream.release(); // the writer owns it now
    return juce::Result::ok();
}

bool WavOutput::write (const juce::AudioBuffer<float>& buffer, int numSamples)
{
    // An empty block succeeds without reaching the writer.
    return writer != nullptr && (numSamples == 0 || writer->writeFromAudioSampleBuffer (buffer, 0, numSamples));
}

juce::Result WavOutput::finish()
{
    if (writer == nullptr)
        return juce::Result::fail ("cannot write " + file.getTarget().getFullPathName());

    // Deleting the writer completes the header and closes the stream.
    const auto flushed = writer->flush();
    writer.reset();

    // A failed flush returns before commit, so the incomplete file is not put in place.
    if (! flushed)
        return juce::Result::fail ("cannot write " + file.getTarget().getFullPathName());

    return file.commit();
}

} // namespace tavrin
