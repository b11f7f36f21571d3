/*
 * Turns a command line into one run of the instrument and an exit code. runRenderCommand parses
 * the arguments and hands the options to Command, whose run() goes through its stages in a fixed
 * order: read the notes, check the output targets, build the processor, answer list requests, set
 * up the sound, save the state, play the notes and save the picture. A stage that fails puts its
 * message on the console's warn channel and ends the run.
 */
#include "tools/render/RenderCommand.h"
#include "editor/VelundeEditor.h"
#include "tools/render/EditorSnapshot.h"
#include "tools/render/FileCommit.h"
#include "tools/render/SoundSetup.h"
#include "tools/render/Summary.h"
#include "tools/render/WavOutput.h"

namespace tavrin
{

namespace
{
    // Keeps references to the options and the console, so both must outlive it; runRenderCommand
    // holds the parsed options in a local for the whole call to run().
    class Command
    {
    public:
        Command (const RenderOptions& o, const Console& c) : options (o), console (c) {}

        int run()
        {
            if (options.help)
            {
                console.print (usageText());
                return exitCode::ok;
            }

            // The notes are read before the processor is built, so a MIDI file that cannot be used
            // ends the run early. readInput has already printed the error, hence the bare exit
            // code.
            Timeline timeline;
            if (options.hasInput() && ! readInput (timeline))
                return exitCode::failed;

            if (const auto writable = checkOutputs(); writable.failed())
                return fail (writable);

            velunde::VelundeProcessor processor { velunde::VelundeEditor::create };

            if (options.listPrograms || options.listParameters)
            {
                console.print (options.listPrograms ? programList (processor) : parameterList (processor));
                // When both lists are requested, the conditional above chose the programs, so the
                // parameters still have to follow.
                if (options.listPrograms && options.listParameters)
                    console.print (parameterList (processor));
                return exitCode::ok;
            }

            if (const auto ready = prepareSound (processor); ready.failed())
                return fail (ready);

            // Saved before any note is played, so the file holds the sound as prepareSound left
            // it.
            if (options.saveState != juce::File())
                if (const auto saved = saveState (processor, options.saveState); saved.failed())
                    return fail (saved);

            // The editor opens before the notes play, so it sees them go by.
            std::optional<EditorSnapshot> snapshot;
            if (options.snapshot != juce::File())
                snapshot.emplace (processor);

            if (options.hasInput())
                if (const auto rendered = render (processor, timeline, snapshot); rendered.failed())
                    return fail (rendered);

            if (snapshot.has_value())
                if (const auto saved = snapshot->save (options.snapshot, options.snapshotScale); saved.failed())
                    return fail (saved);

            return exitCode::ok;
        }

    private:
        int fail (const juce::Result& result) const
        {
            console.warn ("tavrin-render: " + result.getErrorMessage());
            return exitCode::failed;
        }

        // On an error, prints it, leaves the timeline as it was and returns false.
        bool readInput (Timeline& timeline) const
        {
            if (options.demo)
            {
                timeline = demoPhrase();
                return true;
            }

            auto read = readMidiFile (options.midiFile);
            if (auto* error = std::get_if<MidiReadError> (&read))
            {
                fail (juce::Result::fail (error->message));
                return false;
            }

            timeline = std::get<Timeline> (std::move (read));
            return true;
        }

        juce::Result checkOutputs() const
        {
            // A default File means the option was not given and is skipped; the first unusable
            // target ends the check.
            for (const auto* file : { &options.out, &options.snapshot, &options.saveState })
                if (*file != juce::File())
                    if (const auto usable = checkTarget (*file); usable.failed())
                        return usable;

            return juce::Result::ok();
        }

        juce::Result prepareSound (velunde::VelundeProcessor& processor) const
        {
            if (const auto set = setUpSound (processor, options); set.failed())
                return set;

            juce::StringArray warnings;
            if (const auto loaded = waitForSources (processor, warnings); loaded.failed())
                return loaded;

            // Warnings do not stop the run. They are printed once the wait has succeeded; a failed
            // wait returns without them.
            for (const auto& w : warnings)
                console.warn ("tavrin-render: warning: " + w);

            if (options.seed.has_value())
                processor.setSeed (*options.seed);

            return juce::Result::ok();
        }

        juce::Result render (juce::AudioProcessor& processor, const Timeline& timeline,
                             std::optional<EditorSnapshot>& snapshot) const
        {
            WavOutput wav (options.out, options.sampleRate, options.floatOutput);
            if (const auto opened = wav.open(); opened.failed())
                return opened;

            ProgressBar bar (console.progressTerminal);
            RenderHooks hooks;
            hooks.write = [&wav] (const juce::AudioBuffer<float>& b, int n) { return wav.write (b, n); };
            // Called by renderTimeline after each block it has written, on the same thread, which
            // gives an open editor its turn between blocks. Returning false makes the render fail
            // with "interrupted".
            hooks.progress = [&] (juce::int64 done, juce::int64 atMost)
            {
                bar.update (done, atMost);
                if (snapshot.has_value())
                    snapshot->letItCatchUp();
                return ! console.interrupted();
            };

            const RenderSettings settings { options.sampleRate, options.blockSize, options.tailSeconds };
            LevelMeter levels;
            // Times renderTimeline alone; setting up the sound and opening the file are not
            // counted.
            const auto started = juce::Time::getMillisecondCounterHiRes();
            const auto rendered = renderTimeline (processor, timeline, settings, hooks, levels);
            const auto seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
            // Ends the bar before the result is looked at, so this happens after a failed render
            // too.
            bar.finish();

            if (rendered.failed())
                return rendered;

            // The peak cannot stand in for this test: std::max in LevelMeter::add keeps the old
            // peak when a sample is NaN. Returning here skips wav.finish().
            if (! levels.allFinite())
                return juce::Result::fail ("the instrument produced samples that are not numbers; nothing was written");

            if (const auto written = wav.finish(); written.failed())
                return written;

            // A peak of exactly 1.0 gives no warning, 1.2 does. Float output is exempt because it
            // can hold values beyond full scale.
            if (! options.floatOutput && levels.peak() > 1.0f)
                console.warn ("tavrin-render: warning: peaks above 0 dBFS were clipped in the 24-bit file "
                              "(lower --set volume=... or use --float)");

            console.print (summaryLine (options.out, levels, options.sampleRate, seconds));
            return juce::Result::ok();
        }

        const RenderOptions& options;
        const Console& console;
    };
}

int runRenderCommand (const juce::StringArray& args, const Console& console)
{
    const auto parsed = parseArguments (args);

    if (const auto* problem = std::get_if<UsageError> (&parsed))
    {
        console.warn ("tavrin-render: " + problem->message);
        return exitCode::usage;
    }

    return Command (std::get<RenderOptions> (parsed), console).run();
}

} // namespace tavrin
