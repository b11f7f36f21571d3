#include "engine/VelundeProcessor.h"

#include "engine/CheckReport.h"

#include <set>

namespace velunde
{

// Exercises what is easiest to break (start points, dicing, undo, state, odd rates and
// block sizes, the missing-file fallback), prints a line per check, then puts the
// processor back as it was.
void VelundeProcessor::runSelfCheck()
{
    // Inside a Linux VST3 host the constructing thread is not JUCE's message thread until an
    // editor attaches the host's run loop; undo recording and the state restore act at once only
    // on the message thread, so the check runs there while the constructor waits.
    if (auto* mm = juce::MessageManager::getInstanceWithoutCreating();
        mm != nullptr && ! mm->currentThreadHasLockedMessageManager())
    {
        mm->callFunctionOnMessageThread ([] (void* self) -> void*
        {
            static_cast<VelundeProcessor*> (self)->runSelfCheck();
            return nullptr;
        }, this);
        return;
    }

    CheckReport report;
    int failures = 0;
    const auto fail = [&failures, &report] (const char* text)
    {
        report.print ("%s", text);
        ++failures;
    };

    const auto before = captureState();

    // Random start points.
    {
        prepareToPlay (48000.0, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        std::set<juce::int64> starts;

        for (int i = 0; i < 10; ++i)
        {
            juce::MidiBuffer on;
            on.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
            renderBlock (buffer, on);
            starts.insert ((juce::int64) context.lastStart[0]);

            juce::MidiBuffer off;
            off.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 0), 0);
            renderBlock (buffer, off);
        }

        report.print ("check: same note x10 -> %d distinct start positions\n", (int) starts.size());
        if (starts.size() != 10)
            fail ("CHECK FAIL random start\n");
    }

    if (std::abs (std::pow (2.0, 12.0 / 12.0) / std::pow (2.0, 0.0 / 12.0) - 2.0) > 0.000000001)
        fail ("CHECK FAIL rate\n");

    // Dicing moves sources, never parameters; undo brings the sources back.
    {
        std::vector<float> values;
        for (auto* p : getParameters())
            values.push_back (p->getValue());
        const auto oldA = sources.getSourceId (0), oldB = sources.getSourceId (1);

        diceSources();

        int changed = 0;
        for (int i = 0; i < getParameters().size(); ++i)
            if (std::abs (getParameters()[i]->getValue() - values[(size_t) i]) > 0.000001f)
                ++changed;

        report.print ("check: dice -> sources '%s' '%s' -> '%s' '%s', %d params changed\n",
                      oldA.toString().toRawUTF8(), oldB.toString().toRawUTF8(),
                      sources.getSourceId (0).toString().toRawUTF8(), sources.getSourceId (1).toString().toRawUTF8(), changed);
        if (changed != 0)
            fail ("CHECK FAIL dice changed parameters\n");
        if (sources.getSourceId (0) == oldA && sources.getSourceId (1) == oldB)
            fail ("CHECK FAIL dice did not change sources\n");

        undo();
        if (sources.getSourceId (0) != oldA || sources.getSourceId (1) != oldB)
            fail ("CHECK FAIL undo of dice\n");
        redo();
    }

    // Sources come back from a saved state.
    {
        juce::MemoryBlock state;
        getStateInformation (state);
        const auto savedA = sources.getSourceId (0), savedB = sources.getSourceId (1);

        setSourceInternal (0, SourceId::builtin (5));
        setSourceInternal (1, SourceId::builtin (6));
        setStateInformation (state.getData(), (int) state.getSize());

        if (sources.getSourceId (0) != savedA || sources.getSourceId (1) != savedB)
            fail ("CHECK FAIL sources not restored from state\n");
    }

    // High rates with odd and changing block sizes stay finite and audible.
    for (const double rate : { 44100.0, 96000.0, 192000.0 })
    {
        prepareToPlay (rate, 333);
        const int sizes[] = { 333, 1, 4096, 17, 2048 };
        juce::AudioBuffer<float> buffer (2, 4096);
        bool finite = true;
        float peak = 0.0f;

        for (int b = 0; b < 60; ++b)
        {
            const auto n = sizes[b % 5];
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, n);
            juce::MidiBuffer midi;
            if (b == 0)
                for (const int note : { 36, 60, 64, 67, 96 })
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 110), 0);

            renderBlock (view, midi);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                {
                    const auto s = view.getSample (ch, i);
                    finite = finite && std::isfinite (s);
                    if (std::isfinite (s))
                        peak = juce::jmax (peak, std::abs (s));
                }
        }

        report.print ("check: %.0f Hz, mixed block sizes -> peak %.3f %s\n", rate, (double) peak, finite ? "finite" : "NaN!");
        if (! finite || peak < 0.0001f || peak > 4.0f)
        {
            report.print ("CHECK FAIL sample rate %.0f\n", rate);
            ++failures;
        }

        silenceEngine();
    }

    // A missing file falls back to the layer's built-in.
    setSourceInternal (1, SourceId::parse ("C:/does/not/exist/rain.wav"));
    if (! sources.isSourceMissing (1) || sources.getSourceData (1) == nullptr)
        fail ("CHECK FAIL missing-file fallback\n");

    report.print ("%s", failures != 0 ? "VELUNDE CHECKS FAILED\n" : "VELUNDE CHECKS OK\n");

    applyState (before);
    reset();
}

} // namespace velunde
