// Sources of the two layers: file loading on the loader thread, failures and fallbacks, stale
// results, the library scan, dicing, stepping, the EXTRA state and the factory programs' sources.

#include "engine/BuiltinLibrary.h"
#include "engine/SampleLoader.h"
#include "engine/VelundeProcessor.h"
#include "tests/support/ProcessorTestAccess.h"
#include "tests/support/Requirements.h"
#include "tests/support/SpecialFiles.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/TestHelpers.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <numeric>
#include <set>
#include <thread>

using namespace testing_support;
using velunde::SourceId;
using velunde::ProcessorTestAccess;
using velunde::VelundeProcessor;

namespace
{
    // These are the sets a fresh processor plays: set 0 on layer 0 and set 2 on layer 1. The same
    // two serve as fallbacks in expectFallback, so tests of a failure first put some other set on
    // the layer to tell a fallback from a layer that never changed.
    const SourceId builtin0 = SourceId::builtin (0);
    const SourceId builtin2 = SourceId::builtin (2);

    //==============================================================================
    // Fixture files, written with JUCE's own writers.

    /** A different tone on each channel, so a swapped or doubled channel shows. */
    float testSignal (int channel, int i, double rate)
    {
        // Time comes from the rate, so the pitch is the same at any sample rate. Other checks lean
        // on the peaks of 0.5 and 0.3: the MP3 test, for one, expects 0.5 / sqrt(2) = 0.354 and
        // 0.3 / sqrt(2) = 0.212 as loudness.
        const auto t = (double) i / rate;
        return channel == 0 ? (float) (0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 441.0 * t))
                            : (float) (0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 1003.0 * t + 1.0));
    }

    /** Damages a file where it lies: the change is handed the file's bytes. */
    template <typename Change>
    bool damage (const juce::File& file, Change&& change)
    {
        // The change gets a bare pointer without a size, so callers must know their offsets lie
        // inside the file. The length cannot change, and false means the file could not be read or
        // written back.
        juce::MemoryBlock data;
        if (! file.loadFileAsData (data))
            return false;
        change (static_cast<juce::uint8*> (data.getData()));
        return file.replaceWithData (data.getData(), data.getSize());
    }

    // Writes testSignal through the given format and returns false if the stream, the writer or
    // the samples fail. The writer finishes the file when it is destroyed on return, so the file
    // must not be read from within this function.
    bool writeAudio (juce::AudioFormat& format, const juce::File& file, double rate, int channels, int bits,
                     int numSamples, int quality = 0)
    {
        // A juce::FileOutputStream continues at the end of an existing file. Without the delete, a
        // second run over the same name would append a new file to the old one.
        file.deleteFile();
        file.getParentDirectory().createDirectory();
        auto stream = std::make_unique<juce::FileOutputStream> (file);
        if (! stream->openedOk())
            return false;

        // The writer takes over the stream only when it is created. On a null writer the
        // unique_ptr still owns the stream and closes it; on success it must let go, or the stream
        // would be deleted twice.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (stream.get(), rate, (unsigned int) channels, bits, {}, quality));
        if (writer == nullptr)
            return false;
        stream.release();

        // The buffer keeps at least one sample of room even for a file of zero samples. In that
        // case the loop fills nothing and the write is skipped, which leaves a header with no
        // audio.
        juce::AudioBuffer<float> buffer (channels, juce::jmax (1, numSamples));
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (ch, i, testSignal (ch, i, rate));

        return numSamples == 0 || writer->writeFromAudioSampleBuffer (buffer, 0, numSamples);
    }

    bool writeWav (const juce::File& file, int numSamples, double rate = 44100.0, int channels = 2, int bits = 16)
    {
        juce::WavAudioFormat wav;
        return writeAudio (wav, file, rate, channels, bits, numSamples);
    }

    void writeGarbage (const juce::File& file)
    {
        // The text is 37 characters repeated 60 times, 2220 bytes, so a decoder has plenty to read
        // and must turn it down for its content, not for being short.
        file.getParentDirectory().createDirectory();
        file.replaceWithText (juce::String::repeatedString ("this is no audio at all, only words. ", 60));
    }

    /** The first bytes of a file, the rest cut off. */
    void truncate (const juce::File& file, double keep)
    {
        // The function returns void because ASSERT_TRUE needs that, and a failure here only leaves
        // this function, not the test that called it. The second argument is a fraction: 0.01 of a
        // WAV of about 4000 bytes keeps some 40 bytes, less than its header.
        juce::MemoryBlock data;
        ASSERT_TRUE (file.loadFileAsData (data));
        file.replaceWithData (data.getData(), (size_t) ((double) data.getSize() * keep));
    }

    juce::File findOnPath (const juce::String& program)
    {
        // The search path is split at colons, as on Unix systems. Empty or relative entries become
        // an empty File, since juce::File must be given an absolute path, and an empty File never
        // counts as existing. The first match wins, and no match gives an empty File.
        for (const auto& dir : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", {}))
            if (const auto candidate = juce::File::isAbsolutePath (dir) ? juce::File (dir).getChildFile (program) : juce::File();
                candidate.existsAsFile())
                return candidate;
        return {};
    }

    /** Holds the loader thread until opened, so that the order of completions can be arranged. */
    class LoaderGate
    {
    public:
        // The gate is a job like any other: it takes the loader's turn and waits without limit, so
        // jobs queued after it cannot start until open() is called. It holds back only what comes
        // later in the queue, so it has to be made before the requests it should delay.
        LoaderGate()
        {
            // The job copies the shared pointer, not this object. The loader may still be inside
            // wait() when the gate object is destroyed, and the copy keeps the event alive until
            // the job has returned.
            ambient::SampleLoader::instance().enqueue ([event = gate] { event->wait (-1); });
        }

        // Opening in the destructor means that a failed ASSERT, which leaves the scope early,
        // cannot leave the shared loader blocked for the tests that follow.
        ~LoaderGate() { open(); }
        void open()   { gate->signal(); }

    private:
        // The event is of the manual-reset kind: once signalled it stays signalled. Opening before
        // the job has begun to wait therefore works, and so does opening twice, by hand and again
        // in the destructor.
        std::shared_ptr<juce::WaitableEvent> gate = std::make_shared<juce::WaitableEvent> (true);
    };

    /** Lets queued loads finish and delivers their completions. */
    void settle()
    {
        // The order matters. The loader first has to finish its work, because only then are the
        // completions posted; pumping the message queue afterwards delivers them to the processor.
        // Never call this while a LoaderGate is closed, as the wait would not end.
        ambient::SampleLoader::instance().waitUntilIdle();
        pumpMessages (30);
    }

    juce::MemoryBlock stateOf (juce::AudioProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    /** A saved state with its EXTRA node edited (or removed when the editor returns false). */
    juce::MemoryBlock editedState (juce::AudioProcessor& p, const std::function<bool (juce::XmlElement&)>& edit)
    {
        // The edit works on a copy: the state is turned into XML, changed and packed again, and
        // the processor it came from stays as it is. When the editor returns false, the EXTRA node
        // is taken out and deleted, which gives a state that has no sources at all.
        const auto saved = stateOf (p);
        auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
        auto* extra = xml->getChildByName ("EXTRA");
        if (! edit (*extra))
            xml->removeChildElement (extra, true);
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*xml, block);
        return block;
    }

    void restore (juce::AudioProcessor& p, const juce::MemoryBlock& block)
    {
        p.setStateInformation (block.getData(), (int) block.getSize());
    }

    // A juce::ChangeBroadcaster delivers its messages later on the message thread and may merge
    // several changes into one. The count is therefore of deliveries, not of changes, and tests
    // ask for at least one or for exactly none.
    struct ChangeCounter : juce::ChangeListener
    {
        int count = 0;
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    };

    //==============================================================================
    /** A processor in a home of its own (so the library scan sees an empty folder), with a folder
        for the files a test writes. */
    class SourcesFixture : public ::testing::Test
    {
    protected:
        // Members are built in this order and the processor comes later still, in SetUp, so the
        // replaced home is in place before the processor looks for its library folder.
        ScopedTemporaryHome home;
        TemporaryFolder files { "quorvelle-sources" };
        std::unique_ptr<VelundeProcessor> p;
        ChangeCounter changes;

        void SetUp() override
        {
            p = std::make_unique<VelundeProcessor>();
            p->addChangeListener (&changes);
        }

        void TearDown() override
        {
            // Loads still running are finished and delivered while the processor exists. The
            // listener is then removed before the processor goes, and the temporary folder is
            // deleted only after that, when nothing reads from it any more.
            settle();
            p->removeChangeListener (&changes);
            p.reset();
        }

        juce::File file (const juce::String& name) const { return files.get().getChildFile (name); }

        // Returns the messages delivered since the last call and starts again at zero. Tests also
        // call it just to throw away messages from their preparations, so that the next count
        // belongs to the step being checked.
        int changeMessages()
        {
            pumpMessages();
            const auto n = changes.count;
            changes.count = 0;
            return n;
        }

        // Checks the whole picture of a source that could not be used: marked missing, no longer
        // loading, still carrying the requested ID, and playing set 0 on layer 0 or set 2 on layer
        // 1. The last check compares pointers, so makeBuiltin has to hand out the same object for
        // the same set each time.
        void expectFallback (int layer, const SourceId& requested)
        {
            EXPECT_TRUE (p->getSources().isSourceMissing (layer));
            EXPECT_FALSE (p->getSources().isSourceLoading (layer));
            EXPECT_EQ (p->getSources().getSourceId (layer), requested) << "the requested path is kept";
            EXPECT_EQ (p->getSources().getSourceData (layer), velunde::makeBuiltin (layer == 0 ? 0 : 2)) << "plays its fallback";
        }
    };

    //==============================================================================
    using SampleLoaderThread = SourcesFixture;

    TEST_F (SampleLoaderThread, OneNamedThreadRunsJobsInOrderOfRequest)
    {
        std::vector<int> order;
        std::set<juce::String> threadNames;
        bool onMessageThread = false;
        juce::CriticalSection lock;

        {
            // The closed gate makes sure that all 20 jobs are queued before the first one runs. A
            // loader that started jobs side by side or out of order would then have the full
            // choice of them and be far more likely to show it.
            LoaderGate gate;
            for (int i = 0; i < 20; ++i)
                ambient::SampleLoader::instance().enqueue ([&, i]
                {
                    // The jobs write to locals of the test by reference. The lock covers jobs that
                    // might run on several threads at once, and waitUntilIdle below keeps the
                    // locals alive until the last job is done.
                    const juce::ScopedLock sl (lock);
                    order.push_back (i);
                    threadNames.insert (juce::Thread::getCurrentThread() != nullptr ? juce::Thread::getCurrentThread()->getThreadName()
                                                                                    : juce::String ("?"));
                    onMessageThread = onMessageThread || juce::MessageManager::existsAndIsCurrentThread();
                });
        }

        ambient::SampleLoader::instance().waitUntilIdle();
        const juce::ScopedLock sl (lock);
        ASSERT_EQ (order.size(), 20u);
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ (order[(size_t) i], i);
        // Comparing the whole set checks two things at once: the thread has the right name, and no
        // job ran on a thread with another name.
        EXPECT_EQ (threadNames, std::set<juce::String> { "Lumetra Sounds sample loader" });
        EXPECT_FALSE (onMessageThread);
    }

    TEST_F (SampleLoaderThread, WaitingTwiceWithNothingQueuedReturnsBothTimes)
    {
        // Run on a helper thread so that a wait that never returns shows as a failure, not a hang.
        auto returned = std::make_shared<juce::WaitableEvent> (true);
        std::thread waiter ([returned]
        {
            ambient::SampleLoader::instance().waitUntilIdle();
            ambient::SampleLoader::instance().waitUntilIdle();
            ambient::SampleLoader::instance().waitUntilIdle();
            returned->signal();
        });

        // The verdict is stored before the loop below starts adding jobs, since those could free a
        // wait that is stuck and hide the failure. The event is manual-reset, so this wait does
        // not use up the signal that the loop looks for.
        const bool ok = returned->wait (20000);
        EXPECT_TRUE (ok) << "waitUntilIdle blocked although the loader was idle";

        while (! returned->wait (50))
            ambient::SampleLoader::instance().enqueue ([] {}); // unblocks a broken wait
        // A std::thread must be joined before it is destroyed, or the program is terminated. The
        // loop above has seen the signal by now, so the join ends soon.
        waiter.join();
    }

    /** Gives the shared loader a short stall limit for the scope. */
    struct ScopedStallLimit
    {
        // The limit belongs to the one shared loader, so it applies to every job until the scope
        // ends. The destructor puts back the default and not the value before, which means that
        // these scopes do not nest.
        explicit ScopedStallLimit (int milliseconds) { ambient::SampleLoader::instance().setStallLimit (milliseconds); }
        ~ScopedStallLimit() { ambient::SampleLoader::instance().setStallLimit (ambient::SampleLoader::defaultStallLimit); }
    };

    /** What a job that gets stuck, and the test that watches it, signal to each other. Shared,
        since the job's thread may outlive the test's scope. */
    struct StuckJob
    {
        // These events reset themselves: each signal lets one wait through, and a signal given
        // before the wait begins is kept for it. One thread may therefore signal before the other
        // has arrived.
        juce::WaitableEvent started, release, returned, abandoned, after;
        std::atomic<int> abandonments { 0 };
    };

    // The first job never reports progress and blocks, so after 200 ms without a sign of life the
    // loader has to give it up, call its second function and move on to the next job. Only then is
    // the stuck job released, to show that its thread was still there.
    TEST_F (SampleLoaderThread, WorkThatStopsGettingAnywhereIsAbandonedAndTheQueueGoesOnWithoutIt)
    {
        const ScopedStallLimit limit (200);
        auto job = std::make_shared<StuckJob>();
        auto& loader = ambient::SampleLoader::instance();

        // This form of enqueue takes two functions: the work, which is handed a progress callback,
        // and what to do if the work is abandoned. Both hold the shared StuckJob, as the work may
        // go on after the loader has forgotten it.
        loader.enqueue ([job] (const ambient::SampleLoader::Progress&)
                        {
                            job->release.wait (-1);
                            job->returned.signal();
                        },
                        [job]
                        {
                            ++job->abandonments;
                            job->abandoned.signal();
                        });
        loader.enqueue ([job] { job->after.signal(); });

        EXPECT_TRUE (job->abandoned.wait (20000));
        EXPECT_TRUE (job->after.wait (20000)) << "the queue went on";
        // The loader must count as idle although the abandoned job's thread is still blocked; the
        // job is released only further down, so a wait that included it would hang here.
        loader.waitUntilIdle();

        job->release.signal();
        EXPECT_TRUE (job->returned.wait (20000)) << "the abandoned work's thread was left to finish";
        // The count is read after the late work has returned. It must still be one: finishing late
        // neither abandons the job again nor takes the first abandonment back.
        EXPECT_EQ (job->abandonments.load(), 1);
    }

    TEST_F (SampleLoaderThread, SlowWorkThatKeepsGettingSomewhereIsNotAbandoned)
    {
        // The margin is wide on purpose: a step takes about 100 ms against a limit of 1000 ms, so
        // a busy machine may delay a step several times over before the job counts as stalled. All
        // 20 steps take about 2000 ms, so a limit on the total time would fail here.
        const ScopedStallLimit limit (1000);
        std::atomic<bool> abandoned { false };
        std::atomic<int> steps { 0 };

        ambient::SampleLoader::instance().enqueue ([&] (const ambient::SampleLoader::Progress& progress)
                                                   {
                                                       // Twice the stall limit in all, a tenth of it at a time.
                                                       for (; steps < 20; ++steps)
                                                       {
                                                           juce::Thread::sleep (100);
                                                           progress();
                                                       }
                                                   },
                                                   [&] { abandoned = true; });
        // The job refers to locals of the test, so the test has to wait for it before it reads the
        // results and leaves.
        ambient::SampleLoader::instance().waitUntilIdle();

        EXPECT_EQ (steps.load(), 20);
        EXPECT_FALSE (abandoned.load());
    }

    TEST (SampleLoaderShutdown, WorkStillRunningIsLeftToItsThreadNeitherKilledNorAwaited)
    {
        auto job = std::make_shared<StuckJob>();
        // A loader of its own is used because the test destroys it; the shared instance must live
        // on for the other tests.
        auto loader = std::make_unique<ambient::SampleLoader>();
        loader->enqueue ([job]
                         {
                             job->started.signal();
                             job->release.wait (-1);
                             job->returned.signal();
                         });
        // The loader may be destroyed only once the job is running. A job that was still queued
        // would test something else, namely what happens to work that never began.
        ASSERT_TRUE (job->started.wait (20000));

        juce::WaitableEvent closed;
        // The loader is destroyed on a helper thread, so a destructor that waits for the stuck job
        // shows as a failed check after 20 seconds and not as a test that hangs.
        std::thread unload ([&] { loader.reset(); closed.signal(); });
        EXPECT_TRUE (closed.wait (20000)) << "the loader's end waited for the stuck work";

        // The release has to come before the join. If the destructor does wait for the job, it can
        // end now, and the join returns even in the failing case.
        job->release.signal();
        unload.join();
        EXPECT_TRUE (job->returned.wait (20000)) << "the work's thread ran on after the loader had gone";
    }

    //==============================================================================
    struct FormatCase
    {
        // One row for the format test: the file to write, a factory for its JUCE format, and the
        // properties the loaded data must show. The lossy flag both selects an encoder quality and
        // switches the comparison from single samples to loudness.
        const char* fileName;
        std::function<std::unique_ptr<juce::AudioFormat>()> format;
        double rate;
        int channels;
        int bits;
        bool lossy;
    };

    template <typename Format>
    std::function<std::unique_ptr<juce::AudioFormat>()> make() { return [] { return std::make_unique<Format>(); }; }

    // Expects two channels in the data whatever the file had: a mono file must appear the same on
    // both, a stereo file must keep left and right apart.
    void expectMatchesTestSignal (const ambient::SampleData& data, int channels, double rate, bool lossy, int numSamples)
    {
        const auto* left = data.buffer.getReadPointer (0);
        const auto* right = data.buffer.getReadPointer (1);

        if (channels == 1)
        {
            for (int i = 0; i < numSamples; ++i)
                ASSERT_EQ (left[i], right[i]) << "a mono file plays on both channels, sample " << i;
        }

        // For a mono file the right channel is compared with the tone of channel 0, because that
        // is the only one that was written.
        const auto rightChannel = channels == 1 ? 0 : 1;

        if (lossy)
        {
            // The codec changes samples, not levels: compare loudness per channel.
            std::vector<float> l (left, left + numSamples), r (right, right + numSamples), el, er;
            for (int i = 0; i < numSamples; ++i)
            {
                el.push_back (testSignal (0, i, rate));
                er.push_back (testSignal (rightChannel, i, rate));
            }
            // The loudness may differ by 10 percent. The two tones are far enough apart in level,
            // 0.354 against 0.212, that swapped channels still fail.
            EXPECT_NEAR (rms (l), rms (el), rms (el) * 0.1);
            EXPECT_NEAR (rms (r), rms (er), rms (er) * 0.1);
            return;
        }

        // The largest error over both channels must stay below 0.0001. That leaves room for the
        // rounding to 16 bits, where one step is 1 / 32768, about 0.00003, but not for a wrong
        // channel, a shift by one sample or a wrong scale.
        float worst = 0.0f;
        for (int i = 0; i < numSamples; ++i)
        {
            worst = std::max (worst, std::abs (left[i] - testSignal (0, i, rate)));
            worst = std::max (worst, std::abs (right[i] - testSignal (rightChannel, i, rate)));
        }
        EXPECT_LT (worst, 1.0e-4f) << "left and right are the file's first two channels";
    }

    using SourceFiles = SourcesFixture;

    TEST_F (SourceFiles, EveryFormatLoadsOnTheLoaderThreadAndKeepsPlayingTheOldDataMeanwhile)
    {
        const FormatCase cases[] = {
            { "tone.wav", make<juce::WavAudioFormat>(), 44100.0, 2, 16, false },
            { "mono24.wav", make<juce::WavAudioFormat>(), 48000.0, 1, 24, false },
            { "float.wav", make<juce::WavAudioFormat>(), 96000.0, 2, 32, false },
            { "SHOUTING.WAV", make<juce::WavAudioFormat>(), 44100.0, 2, 16, false },
            { "tone.aiff", make<juce::AiffAudioFormat>(), 44100.0, 2, 16, false },
            { "mono.aif", make<juce::AiffAudioFormat>(), 22050.0, 1, 24, false },
            { "tone.flac", make<juce::FlacAudioFormat>(), 48000.0, 2, 24, false },
            { "mono.flac", make<juce::FlacAudioFormat>(), 44100.0, 1, 16, false },
            { "tone.ogg", make<juce::OggVorbisAudioFormat>(), 44100.0, 2, 16, true },
            { "mono.ogg", make<juce::OggVorbisAudioFormat>(), 32000.0, 1, 16, true },
        };

        constexpr int numSamples = 12345;

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.fileName);
            const auto f = file (c.fileName);
            auto format = c.format();
            ASSERT_TRUE (writeAudio (*format, f, c.rate, c.channels, c.bits, numSamples, c.lossy ? 6 : 0));

            // Each case starts from the same built-in set, so the data seen during the load is
            // known and is not what the previous file left behind.
            p->setSourceInternal (1, builtin2);
            const auto before = p->getSources().getSourceData (1);
            changeMessages();

            {
                LoaderGate gate; // the decode waits until the checks of the meantime are done

                // The state changes at once, before any decoding: the ID is the new one and the
                // layer is marked as loading, while the data stays the old one. The gate keeps the
                // load from finishing between these checks.
                p->setSource (1, SourceId::file (f));

                EXPECT_TRUE (p->getSources().isSourceLoading (1));
                EXPECT_FALSE (p->getSources().isSourceMissing (1));
                EXPECT_EQ (p->getSources().getSourceId (1).toString(), f.getFullPathName());
                EXPECT_GE (changeMessages(), 1);
                EXPECT_EQ (p->getSources().getSourceData (1), before) << "the layer plays its previous data until the load completes";
            }

            settle();

            EXPECT_FALSE (p->getSources().isSourceLoading (1));
            EXPECT_FALSE (p->getSources().isSourceMissing (1));
            // A second message must follow for the end of the load. The one for the request was
            // already counted and cleared while the gate was closed.
            EXPECT_GE (changeMessages(), 1);
            const auto data = p->getSources().getSourceData (1);
            ASSERT_NE (data, nullptr);
            EXPECT_EQ (data->buffer.getNumChannels(), 2);
            EXPECT_EQ (data->length(), numSamples);
            EXPECT_DOUBLE_EQ (data->sourceRate, c.rate);
            EXPECT_EQ (data->path, f.getFullPathName());
            EXPECT_EQ (data->name, f.getFileNameWithoutExtension());
            EXPECT_EQ (p->getSourceName (1), f.getFileNameWithoutExtension());
            ASSERT_EQ (data->overview.size(), (size_t) ambient::SampleData::overviewBins);
            // Folds the bins, each a pair of lowest and highest value, into the extremes of the
            // whole overview. The fold starts from zero for both, so an overview that was sized
            // but never filled fails the two checks below.
            const auto [lowest, highest] = std::accumulate (data->overview.begin(), data->overview.end(), std::pair<float, float> {},
                                                            [] (auto acc, auto bin) { return std::pair<float, float> { std::min (acc.first, bin.first),
                                                                                                                        std::max (acc.second, bin.second) }; });
            EXPECT_GT (highest, 0.3f) << "the overview was computed";
            EXPECT_LT (lowest, -0.3f);
            expectMatchesTestSignal (*data, c.channels, c.rate, c.lossy, numSamples);
            EXPECT_EQ (p->getSources().getSourceData (0), velunde::makeBuiltin (0)) << "the other layer is untouched";
        }
    }

    TEST_F (SourceFiles, ReplacedDataIsLetGoAfterItsGraceWithoutAnotherChange)
    {
        const auto f = file ("tone.wav");
        ASSERT_TRUE (writeWav (f, 4000));
        p->setSource (1, SourceId::file (f));
        settle();
        // A weak pointer watches the data without keeping it alive. The shared pointer that
        // getSourceData returns is gone at the end of this statement, so from here on only the
        // processor's side holds the data.
        const std::weak_ptr<ambient::SampleData> replaced = p->getSources().getSourceData (1);
        ASSERT_FALSE (replaced.expired());

        p->setSource (1, builtin2);
        p->prepareToPlay (48000.0, 128);
        juce::AudioBuffer<float> audio (2, 128);
        juce::MidiBuffer midi;
        for (int block = 0; block < 2; ++block)
            p->processBlock (audio, midi);   // the blocks that prove the audio thread let go

        pumpMessages (500);
        EXPECT_FALSE (replaced.expired()) << "kept through its grace period";

        // The wait is a poll with a deadline: it ends as soon as the data is released and gives up
        // after six seconds. The processor is not touched in the loop, so only its own
        // housekeeping on the message thread can bring about the release.
        const auto deadline = juce::Time::getMillisecondCounter() + 6000;
        while (! replaced.expired() && juce::Time::getMillisecondCounter() < deadline)
            pumpMessages (100);
        EXPECT_TRUE (replaced.expired()) << "released by the bank itself, though nothing changed since";
    }

    TEST_F (SourceFiles, Mp3EncodedByLame)
    {
        const auto lame = findOnPath ("lame");
        if (! lame.existsAsFile())
        {
            TAVRIN_CANNOT_RUN ("no MP3 fixture: JUCE cannot write MP3 and the Debian package 'lame' is not installed");
        }

        const auto wav = file ("source.wav"), mp3 = file ("encoded.mp3");
        ASSERT_TRUE (writeWav (wav, 44100));
        juce::ChildProcess encoder;
        // The encoder runs as a program of its own with a constant 192 kbit/s. Start, end and exit
        // code are all checked, so that an encoder that fails is not mistaken for a decoder that
        // fails.
        ASSERT_TRUE (encoder.start (juce::StringArray { lame.getFullPathName(), "--quiet", "-b", "192",
                                                        wav.getFullPathName(), mp3.getFullPathName() }));
        ASSERT_TRUE (encoder.waitForProcessToFinish (60000));
        ASSERT_EQ (encoder.getExitCode(), 0u);

        p->setSource (0, SourceId::file (mp3));
        EXPECT_TRUE (p->getSources().isSourceLoading (0));
        settle();

        EXPECT_FALSE (p->getSources().isSourceMissing (0));
        const auto data = p->getSources().getSourceData (0);
        ASSERT_NE (data, nullptr);
        EXPECT_EQ (data->path, mp3.getFullPathName());
        EXPECT_DOUBLE_EQ (data->sourceRate, 44100.0);
        // MP3 adds encoder delay and padding: the length is the second plus at most a few frames.
        EXPECT_GE (data->length(), 44100);
        // An MP3 frame holds 1152 samples here, so four frames of slack allow up to 44100 + 4608 =
        // 48708 samples.
        EXPECT_LE (data->length(), 44100 + 4 * 1152);

        std::vector<float> left (data->buffer.getReadPointer (0), data->buffer.getReadPointer (0) + data->length());
        std::vector<float> right (data->buffer.getReadPointer (1), data->buffer.getReadPointer (1) + data->length());
        // Measuring begins at sample 4000, past the encoder's delay and the codec's settling. A
        // sine with peak 0.5 has a loudness of about 0.354 and one with peak 0.3 about 0.212, and
        // the tolerance of 0.03 is too small for the two channels to be swapped.
        EXPECT_NEAR (rms (left, 4000, 40000), 0.5 / std::sqrt (2.0), 0.03);
        EXPECT_NEAR (rms (right, 4000, 40000), 0.3 / std::sqrt (2.0), 0.03);
    }

    TEST_F (SourceFiles, TenMinutesAtMost)
    {
        // A low rate keeps the fixture small: 601 s of 8-bit mono at 1 kHz.
        const auto longFile = file ("long.wav"), exact = file ("exact.wav");
        // At 1000 samples a second the limit of 600 seconds is 600000 samples. This file has
        // 601000 and must lose the last 1000, while the other one, a single sample below the
        // limit, must come through whole.
        ASSERT_TRUE (writeWav (longFile, 601000, 1000.0, 1, 8));
        ASSERT_TRUE (writeWav (exact, 599999, 1000.0, 1, 8));

        // The decoder is called directly, on the test's own thread, so neither the loader nor a
        // layer plays a part in the result.
        const auto cut = ambient::decodeSampleFile (longFile).data;
        ASSERT_NE (cut, nullptr);
        EXPECT_EQ (cut->length(), 600000);

        const auto whole = ambient::decodeSampleFile (exact).data;
        ASSERT_NE (whole, nullptr);
        EXPECT_EQ (whole->length(), 599999);
    }

    //==============================================================================
    // Files that cannot be used.

    /** The path of a fixture that must exist for its case to mean anything. */
    juce::String existing (const juce::File& file)
    {
        // An EXPECT is used since ASSERT cannot stand in a function that returns a value. The path
        // is returned either way; the recorded failure tells that the case proved nothing.
        EXPECT_TRUE (file.exists()) << file.getFullPathName() << " could not be made";
        return file.getFullPathName();
    }

    /** The path of a special file that had to be made for its case to mean anything. */
    juce::String made (const juce::File& file)
    {
        EXPECT_NE (file, juce::File()) << "could not be made";
        return file.getFullPathName();
    }

    // The function both prepares the case in the given folder and returns the path to request. It
    // is called once for each layer, so it has to cope with finding its files already there.
    struct ImmediateCase { const char* what; std::function<juce::String (const juce::File& folder)> path; };

    using SourceFailures = SourcesFixture;

    TEST_F (SourceFailures, UnusablePathsFallBackAtOnceAndKeepThePath)
    {
        // The cases below keep a reference to this object, so it is declared before them and
        // outlives them.
        testing_support::SpecialFiles special (files.get());
        std::vector<ImmediateCase> cases {
            { "empty path", [] (const juce::File&) { return juce::String(); } },
            { "missing file", [] (const juce::File& f) { return f.getChildFile ("gone/rain.wav").getFullPathName(); } },
            { "Windows path", [] (const juce::File&) { return juce::String ("C:/does/not/exist/rain.wav"); } },
            { "relative path", [] (const juce::File&) { return juce::String ("rain.wav"); } },
            { "directory named like audio", [] (const juce::File& f)
              {
                  f.getChildFile ("folder.wav").createDirectory();
                  return f.getChildFile ("folder.wav").getFullPathName();
              } },
            { "good audio, wrong extension", [] (const juce::File& f)
              {
                  writeWav (f.getChildFile ("tone.txt"), 1000);
                  return f.getChildFile ("tone.txt").getFullPathName();
              } },
            { "good audio, no extension", [] (const juce::File& f)
              {
                  writeWav (f.getChildFile ("tone"), 1000);
                  return f.getChildFile ("tone").getFullPathName();
              } },
            { "extension only in the folder name", [] (const juce::File& f)
              {
                  writeWav (f.getChildFile ("set.wav/tone"), 1000);
                  return f.getChildFile ("set.wav/tone").getFullPathName();
              } },
            // Each of these would hold the loader for good, or read forever.
            { "named pipe named like audio", [&special] (const juce::File&)
              {
                  return made (special.namedPipe ("pipe.wav"));
              } },
            { "endless device named like audio", [&special] (const juce::File&)
              {
                  return made (special.endlessDevice ("zero.wav"));
              } },
            { "empty device named like audio", [&special] (const juce::File&)
              {
                  return made (special.emptyDevice ("null.flac"));
              } },
        };
        // This case is added only where an ordinary user may create links; elsewhere it could not
        // be set up and would fail for the wrong reason.
        if (systemLetsUsersMakeLinks)
        {
            cases.push_back ({ "link to a folder named like audio", [] (const juce::File& f)
                               {
                                   f.getChildFile ("linked").createDirectory();
                                   return existing (makeLink (f.getChildFile ("linked.aiff"), f.getChildFile ("linked")));
                               } });
        }

        for (const auto& c : cases)
        {
            for (const int layer : { 0, 1 })
            {
                SCOPED_TRACE (juce::String (c.what) + ", layer " + juce::String (layer));
                const auto path = SourceId::parse (c.path (files.get()));
                // Set 5 is the fallback of neither layer. If the request were ignored, the layer
                // would go on playing set 5 and the fallback check would notice.
                p->setSourceInternal (layer, SourceId::builtin (5));
                changeMessages();

                // Nothing is pumped or awaited between the request and the check. These paths must
                // be judged inside setSource itself and never reach the loader, where a pipe or an
                // endless device could hold up everything behind it.
                p->setSource (layer, path);

                expectFallback (layer, path);
                EXPECT_GE (changeMessages(), 1);

                const auto state = stateOf (*p);
                // A second processor restores the state saved while the source was missing. It
                // shows that the requested path is what gets saved, not the fallback that is
                // playing.
                VelundeProcessor restored;
                restore (restored, state);
                EXPECT_EQ (restored.getSources().getSourceId (layer), path) << "a restore asks for the same path again";
                EXPECT_TRUE (restored.getSources().isSourceMissing (layer));

                // The same picture must hold after the loader and the message queue have run dry,
                // so that no late completion changes the outcome.
                settle();
                expectFallback (layer, path);

                p->undo();
                EXPECT_EQ (p->getSources().getSourceId (layer), SourceId::builtin (5)) << "the change was one undoable step";
                EXPECT_FALSE (p->getSources().isSourceMissing (layer));
            }
        }
    }

    // The function writes the file and returns it. Each name has an audio extension, because the
    // request must get past the check of the name and fail only in the decoder.
    struct BadFileCase { const char* what; std::function<juce::File (const juce::File& folder)> make; };

    std::vector<BadFileCase> badFiles()
    {
        // Makes a maker: the outer function takes a name and returns the function that writes that
        // file. The inner one keeps only the pointer, which works because the names are string
        // literals and exist for the whole run.
        const auto garbage = [] (const char* name)
        {
            return [name] (const juce::File& f) { writeGarbage (f.getChildFile (name)); return f.getChildFile (name); };
        };

        return {
            { "garbage .wav", garbage ("garbage.wav") },
            { "garbage .aiff", garbage ("garbage.aiff") },
            { "garbage .flac", garbage ("garbage.flac") },
            { "garbage .ogg", garbage ("garbage.ogg") },
            { "garbage .mp3", garbage ("garbage.mp3") },
            { "empty .wav", [] (const juce::File& f) { f.getChildFile ("empty.wav").create(); return f.getChildFile ("empty.wav"); } },
            { "empty .flac", [] (const juce::File& f) { f.getChildFile ("empty.flac").create(); return f.getChildFile ("empty.flac"); } },
            { "WAV header without samples", [] (const juce::File& f) { writeWav (f.getChildFile ("none.wav"), 0); return f.getChildFile ("none.wav"); } },
            { "1-sample WAV", [] (const juce::File& f) { writeWav (f.getChildFile ("one.wav"), 1); return f.getChildFile ("one.wav"); } },
            { "3-sample WAV", [] (const juce::File& f) { writeWav (f.getChildFile ("three.wav"), 3); return f.getChildFile ("three.wav"); } },
            { "3-sample AIFF", [] (const juce::File& f)
              {
                  juce::AiffAudioFormat aiff;
                  writeAudio (aiff, f.getChildFile ("three.aiff"), 44100.0, 2, 16, 3);
                  return f.getChildFile ("three.aiff");
              } },
            { "WAV cut inside its header", [] (const juce::File& f)
              {
                  // About 4000 bytes of samples plus the header, times 0.01, leaves roughly 40
                  // bytes: too few for a WAV header that also describes its data.
                  const auto cut = f.getChildFile ("cut-header.wav");
                  writeWav (cut, 1000);
                  truncate (cut, 0.01);
                  return cut;
              } },
            { "FLAC cut inside its header", [] (const juce::File& f)
              {
                  // The fraction is much smaller here because the file is longer. Even
                  // uncompressed, 44100 stereo frames of 16 bits are 176400 bytes, and 0.0005 of
                  // that is 88.
                  juce::FlacAudioFormat flac;
                  const auto cut = f.getChildFile ("cut-header.flac");
                  writeAudio (flac, cut, 44100.0, 2, 16, 44100);
                  truncate (cut, 0.0005);
                  return cut;
              } },
            { "Ogg cut inside its headers", [] (const juce::File& f)
              {
                  juce::OggVorbisAudioFormat ogg;
                  const auto cut = f.getChildFile ("cut-header.ogg");
                  writeAudio (ogg, cut, 44100.0, 2, 16, 44100, 4);
                  truncate (cut, 0.01);
                  return cut;
              } },
            { "WAV with zero channels", [] (const juce::File& f)
              {
                  const auto bad = f.getChildFile ("zero-channels.wav");
                  writeWav (bad, 1000);
                  juce::MemoryBlock data;
                  bad.loadFileAsData (data);
                  auto* bytes = static_cast<char*> (data.getData());
                  const std::string fmt = "fmt ";
                  // Finds the format chunk by its tag and does not rely on a fixed place. The
                  // channel count lies 10 bytes after the start of the tag: 4 for the tag, 4 for
                  // the size and 2 for the format code. If the tag is not found, the position is
                  // the end of the data and the test below keeps the patch from writing outside
                  // it.
                  const auto at = std::search (bytes, bytes + data.getSize(), fmt.begin(), fmt.end()) - bytes;
                  if (at + 12 < (long) data.getSize())
                      bytes[at + 10] = bytes[at + 11] = 0; // the channel count of the fmt chunk
                  bad.replaceWithData (data.getData(), data.getSize());
                  return bad;
              } },
        };
    }

    TEST_F (SourceFailures, UndecodableFilesAreMarkedMissingWhenTheirLoadCompletes)
    {
        for (const auto& c : badFiles())
        {
            for (const int layer : { 0, 1 })
            {
                SCOPED_TRACE (juce::String (c.what) + ", layer " + juce::String (layer));
                // The file is made anew for each layer. The direct decode that follows shows that
                // the decoder itself refuses it, before the processor's handling of the refusal is
                // tested.
                const auto f = c.make (files.get());
                EXPECT_EQ (ambient::decodeSampleFile (f).data, nullptr);

                p->setSourceInternal (layer, SourceId::builtin (4));
                const auto before = p->getSources().getSourceData (layer);

                // Unlike the unusable paths, these files can be judged only by reading them. The
                // layer therefore passes through the loading state with its old data and turns to
                // the fallback only when the failed load is delivered.
                p->setSource (layer, SourceId::file (f));
                EXPECT_TRUE (p->getSources().isSourceLoading (layer)) << "the extension is right, so a load is tried";
                EXPECT_FALSE (p->getSources().isSourceMissing (layer));
                EXPECT_EQ (p->getSources().getSourceData (layer), before);

                settle();
                expectFallback (layer, SourceId::file (f));
            }
        }
    }

    TEST_F (SourceFailures, FourSamplesAreEnough)
    {
        const auto four = file ("four.wav");
        // Four samples is the shortest length that loads. The 3-sample WAV and AIFF among the bad
        // files mark the other side of the limit.
        ASSERT_TRUE (writeWav (four, 4));

        p->setSource (0, SourceId::file (four));
        settle();

        EXPECT_FALSE (p->getSources().isSourceMissing (0));
        ASSERT_NE (p->getSources().getSourceData (0), nullptr);
        EXPECT_EQ (p->getSources().getSourceData (0)->length(), 4);
    }

    TEST_F (SourceFailures, ATruncatedWavKeepsOnlyWhatSurvived)
    {
        // The header still promises every sample; only what the file holds is believed.
        const auto cut = file ("cut.wav");
        // 10000 frames of 4 bytes are 40000 bytes plus the header. Half of the file holds a little
        // over 20000 bytes, header included, so just under 5000 frames survive, and the bounds
        // below lie close around that number.
        ASSERT_TRUE (writeWav (cut, 10000, 44100.0, 2, 16));
        truncate (cut, 0.5);

        p->setSource (0, SourceId::file (cut));
        settle();

        EXPECT_FALSE (p->getSources().isSourceMissing (0));
        const auto data = p->getSources().getSourceData (0);
        ASSERT_NE (data, nullptr);
        EXPECT_GE (data->length(), 4900);
        EXPECT_LE (data->length(), 5020) << "no room is made for samples the file cannot hold";
        // Only the first 4000 frames are compared, well short of the cut near 5000, so the exact
        // place of the cut does not matter.
        for (int i = 0; i < 4000; ++i)
            ASSERT_NEAR (data->buffer.getSample (0, i), testSignal (0, i, 44100.0), 1.0e-4f) << i;
    }

    TEST_F (SourceFailures, FloatSamplesStayWithinFullScale)
    {
        // A damaged floating-point file: huge values and NaN would run through the voices, the
        // filter and the reverb into the host's mix.
        const auto inf = std::numeric_limits<float>::infinity();
        // Each pair holds a value as written and the value expected after loading. Finite values
        // are held to -1..1, so 3.0 becomes 1.0 and -1.0e16 becomes -1.0; NaN and both infinities
        // become 0, not full scale.
        const std::vector<std::pair<float, float>> samples {
            { 0.5f, 0.5f }, { -0.25f, -0.25f }, { 3.0f, 1.0f }, { -1.0e16f, -1.0f },
            { std::nanf (""), 0.0f }, { inf, 0.0f }, { -inf, 0.0f }, { 1.0f, 1.0f },
        };

        juce::AudioBuffer<float> audio (2, (int) samples.size());
        for (size_t i = 0; i < samples.size(); ++i)
        {
            audio.setSample (0, (int) i, samples[i].first);
            // The right channel carries the negated values, so each limit is tried from both sides
            // and the two channels cannot be mixed up unnoticed.
            audio.setSample (1, (int) i, -samples[i].first);
        }

        const auto f = file ("damaged.wav");
        {
            // The inner scope destroys the writer, which completes the file, before the processor
            // is asked to load it. JUCE writes 32-bit WAV as floating point, so the odd values
            // reach the file as they are.
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (f), 44100.0, 2, 32, {}, 0));
            ASSERT_NE (writer, nullptr);
            ASSERT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()));
        }

        p->setSource (0, SourceId::file (f));
        settle();

        EXPECT_FALSE (p->getSources().isSourceMissing (0));
        const auto data = p->getSources().getSourceData (0);
        ASSERT_NE (data, nullptr);
        ASSERT_EQ (data->length(), (int) samples.size());
        for (size_t i = 0; i < samples.size(); ++i)
        {
            EXPECT_EQ (data->buffer.getSample (0, (int) i), samples[i].second) << i;
            // Where the expected value is 0 the negation gives -0.0, which compares equal to 0.0,
            // so either sign of zero passes.
            EXPECT_EQ (data->buffer.getSample (1, (int) i), -samples[i].second) << i;
        }

        // Plays the loaded source for one block at full velocity. The output has to be finite and
        // below 8, a loose ceiling that a value such as 1.0e16 getting through would break by far.
        p->prepareToPlay (44100.0, 512);
        const auto block = renderBlock (*p, 512, { { 0, noteOn (60, 127) } });
        EXPECT_TRUE (std::isfinite (block.getMagnitude (0, 512)));
        EXPECT_LT (block.getMagnitude (0, 512), 8.0f);
    }

    TEST_F (SourceFailures, HeadersClaimingTheImpossibleAreNotBelieved)
    {
        // Writes a valid WAV of 1000 frames and overwrites one 32-bit field. An offset of zero or
        // more counts from the start of the "fmt " tag, so 12 is the sample rate (4 tag, 4 size, 2
        // format, 2 channels). A negative offset selects the size of the data chunk, 4 bytes after
        // its tag.
        const auto patched = [this] (const char* name, int offsetInFmt, juce::uint32 value)
        {
            const auto f = file (name);
            EXPECT_TRUE (writeWav (f, 1000));
            juce::MemoryBlock data;
            f.loadFileAsData (data);
            auto* bytes = static_cast<char*> (data.getData());
            const std::string tag = offsetInFmt >= 0 ? "fmt " : "data";
            const auto at = std::search (bytes, bytes + data.getSize(), tag.begin(), tag.end()) - bytes;
            auto* field = reinterpret_cast<juce::uint8*> (bytes + at + (offsetInFmt >= 0 ? offsetInFmt : 4));
            // WAV numbers are stored with the lowest byte first: 0xFFFFFFF0 is written as F0 FF FF
            // FF.
            for (int b = 0; b < 4; ++b)
                field[b] = (juce::uint8) (value >> (8 * b));
            f.replaceWithData (data.getData(), data.getSize());
            return f;
        };

        // A sample rate of four billion would otherwise allow a ten-minute buffer of trillions of frames.
        EXPECT_EQ (ambient::decodeSampleFile (patched ("rate.wav", 12, 0xFFFFFFF0u)).data, nullptr);

        // A data chunk claiming four gigabytes in a four-kilobyte file.
        const auto huge = ambient::decodeSampleFile (patched ("size.wav", -1, 0xFFFFFFF0u)).data;
        // Both outcomes are accepted: the file may be refused, or read for what it really holds.
        // That is 1000 frames, and the bound of 1100 allows a little slack but nothing near the
        // claimed size.
        if (huge != nullptr)
        {
            EXPECT_LE (huge->length(), 1100);
        }
    }

    TEST_F (SourceFailures, AnAiffClaimingThousandsOfChannelsIsRefusedNotHung)
    {
        // Found by the audio-file fuzz target: 58369 channels of 24 bits. JUCE's AIFF reader
        // never gets past the first frame once a frame is wider than its 5760-byte piece.
        static const unsigned char bytes[] = {
            0x46, 0x4f, 0x52, 0x4d, 0x00, 0x00, 0x03, 0xb2, 0x41, 0x49, 0x46, 0x46, 0x43, 0x4f, 0x4d,
            0x4d, 0x00, 0x00, 0x00, 0x12, 0xe4, 0x01, 0x00, 0x00, 0x01, 0x2c, 0x00, 0x18, 0x40, 0x0d, 0xac,
            0x44, 0x00, 0x00, 0x96, 0xe0, 0x00, 0x04, 0x00, 0x00, 0x53, 0x53, 0x4e, 0x44, 0x00, 0x00, 0x03,
            0x8c, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x32, 0xdb, 0x06,
            0x63, 0xab, 0x09, 0x90, 0x65, 0x0c, 0xb6, 0xff, 0x0f, 0xd5, 0x77, 0x12, 0xe9, 0xcd, 0x15, 0xf2,
            0x09, 0x18, 0xec, 0x3a, 0x1b, 0xd6, 0x79, 0x1e, 0xae, 0xe8, 0x21, 0x73, 0xb5, 0x24, 0x23, 0x1a,
            0x26, 0xbb, 0x60, 0x29, 0x3a, 0xdc, 0x2b, 0x9f, 0xf8, 0x2d, 0xe9, 0x29, 0x30, 0x14, 0xfa, 0x32,
            0x22, 0x07, 0x34, 0x0f, 0x00, 0x35, 0xda, 0xa9, 0x37, 0x83, 0xdc, 0x39, 0x09, 0x8a, 0x3a, 0x6a,
            0xb9, 0x3b, 0xa6, 0x87, 0x3c, 0xbc, 0x2a, 0x3d, 0xaa, 0xf0, 0x3e, 0x72, 0x40, 0x3f, 0x11, 0x9b,
            0x3f, 0x88, 0x9c, 0x3f, 0xd6, 0xf5, 0x3f, 0xfc, 0x75, 0x3f, 0xf9, 0x03, 0x3f, 0xcc, 0xa3, 0x3f,
            0x77, 0x6f, 0x3e, 0xf9, 0xa0, 0x3e, 0x53, 0x85, 0x3d, 0x85, 0x88, 0x3c, 0x90, 0x2e, 0x3b, 0x74,
            0x13, 0x3a, 0x31, 0xed, 0x38, 0xca, 0x8b, 0x37, 0x3e, 0xd2, 0x35, 0x8f, 0xbf, 0x33, 0xbe, 0x67,
            0x31, 0xcb, 0xf3, 0x2f, 0xb9, 0xa2, 0x2d, 0x88, 0xc7, 0x2b, 0x3a, 0xc9, 0x28, 0xd1, 0x23, 0x26,
            0x4d, 0x5e, 0x23, 0xb1, 0x17, 0x20, 0xfd, 0xf9, 0x1e, 0x35, 0xbf, 0x1b, 0x5a, 0x31, 0x18, 0x6d,
            0x22, 0x15, 0x70, 0x72, 0x12, 0x66, 0x09, 0x0f, 0x4f, 0xdc, 0x0c, 0x2f, 0xe2, 0x09, 0x08, 0x1c,
            0x05, 0xda, 0x8e, 0x02, 0xa9, 0x41, 0xff, 0x76, 0x41, 0xfc, 0x43, 0x98, 0xf9, 0x13, 0x54, 0xf5,
            0xe7, 0x7e, 0xf2, 0xc2, 0x1d, 0xef, 0xa5, 0x36, 0xec, 0x92, 0xc6, 0xe9, 0x8c, 0xc4, 0xe6, 0x95,
            0x20, 0xe3, 0xad, 0xbe, 0xe0, 0xd8, 0x7c, 0xde, 0x17, 0x2a, 0xdb, 0x6b, 0x8a, 0xd8, 0xd7, 0x52,
            0xd6, 0x5c, 0x28, 0xd3, 0xfb, 0xa3, 0xd1, 0xb7, 0x49, 0xcf, 0x90, 0x8c, 0xcd, 0x88, 0xcd, 0xcb,
            0xa1, 0x59, 0xc9, 0xdb, 0x67, 0xc8, 0x38, 0x19, 0xc6, 0xb8, 0x7e, 0xc5, 0x5d, 0x89, 0xc4, 0x28,
            0x19, 0xc3, 0x18, 0xf3, 0xc2, 0x30, 0xc6, 0xc1, 0x70, 0x25, 0xc0, 0xd7, 0x8c, 0xc0, 0x67, 0x5e,
            0xc0, 0x1f, 0xe0, 0xc0, 0x01, 0x41, 0xc0, 0x0b, 0x96, 0xc0, 0x3e, 0xd6, 0xc0, 0x9a, 0xe2, 0xc1,
            0x1f, 0x7f, 0xc1, 0xcc, 0x57, 0xc2, 0xa0, 0xfc, 0xc3, 0x9c, 0xe6, 0xc4, 0xbf, 0x73, 0xc6, 0x07,
            0xeb, 0xc7, 0x75, 0x7b, 0xc9, 0x07, 0x37, 0xca, 0xbc, 0x21, 0xcc, 0x93, 0x20, 0xce, 0x8b, 0x07,
            0xd0, 0xa2, 0x93, 0xd2, 0xd8, 0x6d, 0xd5, 0x2b, 0x2d, 0xd7, 0x99, 0x53, 0xda, 0x21, 0x55, 0xdc,
            0xc1, 0x92, 0xdf, 0x78, 0x5b, 0xe2, 0x43, 0xf5, 0xe5, 0x22, 0x95, 0xe8, 0x12, 0x68, 0xeb, 0x11,
            0x89, 0xee, 0x1e, 0x0e, 0xf1, 0x36, 0x06, 0xf4, 0x57, 0x72, 0xf7, 0x80, 0x56, 0x03, 0xae, 0xaa,
            0xfd, 0xe0, 0x64, 0x01, 0x13, 0x7b, 0x04, 0x45, 0xe0, 0x07, 0x75, 0x8b, 0x0a, 0xa0, 0x70, 0x0d,
            0xc4, 0x86, 0x10, 0xdf, 0xcf, 0x13, 0xf0, 0x4a, 0x16, 0xf4, 0x05, 0x19, 0xe9, 0x10, 0x1c, 0xcd,
            0x85, 0x1f, 0x9f, 0x8e, 0x22, 0x5d, 0x59, 0x25, 0x05, 0x28, 0x27, 0x95, 0x47, 0x2a, 0x0c, 0x11,
            0x2c, 0x67, 0xf5, 0x2e, 0xa7, 0x6d, 0x30, 0xc9, 0x0d, 0x32, 0xcb, 0x75, 0x34, 0xad, 0x5b, 0x36,
            0x6d, 0x8e, 0x38, 0x0a, 0xec, 0x39, 0x84, 0x6f, 0x3a, 0xd9, 0x24, 0x3c, 0x08, 0x31, 0x3d, 0x10,
            0xd5, 0x3d, 0xf2, 0x65, 0x3e, 0xac, 0x52, 0x3f, 0x3e, 0x26, 0x3f, 0xa7, 0x81, 0x3f, 0xe8, 0x22,
            0x3f, 0xff, 0xde, 0x3f, 0xee, 0xa7, 0x3f, 0xb4, 0x88, 0x3f, 0x51, 0xa5, 0x3e, 0xc6, 0x3e, 0x3e,
            0x12, 0xac, 0x3d, 0x37, 0x62, 0x3c, 0x34, 0xee, 0x3b, 0x0b, 0xf2, 0x39, 0xbd, 0x2e, 0x38, 0x49,
            0x78, 0x36, 0xb1, 0xbe, 0x34, 0xf7, 0x07, 0x33, 0x1a, 0x69, 0x31, 0x1d, 0x19, 0x2f, 0x00, 0x5b,
            0x2c, 0xc5, 0x8a, 0x2a, 0x6e, 0x17, 0x27, 0xfb, 0x7a, 0x25, 0x6f, 0x47, 0x22, 0xcb, 0x21, 0x20,
            0x10, 0xb7, 0x1d, 0x41, 0xcd, 0x1a, 0x60, 0x26, 0x17, 0x6d, 0x9f, 0x14, 0x6c, 0x1a, 0x11, 0x5d,
            0x83, 0x0e, 0x43, 0xd4, 0x0b, 0x21, 0x01, 0x07, 0xf7, 0x0e, 0x04, 0xc8, 0x03, 0x01, 0x95, 0xe9,
            0xfe, 0x3f, 0xc1, 0xcb, 0x3f, 0xf4, 0xaf, 0x3f, 0xfe, 0xa6, 0x3f, 0xdf, 0xab, 0x3f, 0x97, 0xd0,
            0x3f, 0x27, 0x45, 0x3e, 0x8e, 0x51, 0x3d, 0xcd, 0x55, 0x3c, 0xe4, 0xcf, 0x3b, 0xd5, 0x52, 0x3a,
            0x9f, 0x8b, 0x39, 0x44, 0x41, 0x37, 0xc4, 0x53, 0x36, 0x20, 0xb7, 0x34, 0x5a, 0x78, 0x32, 0x72,
            0xb8, 0x30, 0x6a, 0xb1, 0x2e, 0x43, 0xae, 0x2b, 0xff, 0x14,
        };
        const auto f = file ("channels.aiff");
        ASSERT_TRUE (f.replaceWithData (bytes, sizeof (bytes)));

        // The decoder runs on the test's own thread here, without the loader and its stall limit.
        // It has to refuse the header by itself; a read that goes nowhere would hang the test.
        EXPECT_EQ (ambient::decodeSampleFile (f).data, nullptr);
    }

    TEST_F (SourceFailures, AnAiffClaimingSamplesWiderThanAnyRecordingIsRefused)
    {
        // A damaged header, found by the fuzzer, claiming samples of 6208 bits: JUCE's AIFF
        // reader then asked for nothing, over and over, for good.
        const auto f = file ("wide.aiff");
        juce::AiffAudioFormat aiff;
        ASSERT_TRUE (writeAudio (aiff, f, 44100.0, 1, 16, 2000));
        ASSERT_TRUE (damage (f, [] (juce::uint8* bytes)
        {
            // The fixed offsets hold only if the writer puts this chunk first. Counted from its
            // tag at byte 12, they are 4 for the tag, 4 for the size, 2 for the channels and 4 for
            // the frames, which gives 26. If the check fails, only this function ends, and the
            // file goes back unchanged.
            ASSERT_EQ (juce::String::fromUTF8 ((const char*) bytes + 12, 4), juce::String ("COMM"));
            // After "COMM", its size, the channel count and the frame count: the sample width.
            bytes[26] = 0x18;
            // AIFF numbers are stored with the highest byte first, so 0x18 and 0x40 together are
            // 0x1840, which is 6208.
            bytes[27] = 0x40;
        }));

        EXPECT_EQ (ambient::decodeSampleFile (f).data, nullptr);
    }

    TEST_F (SourceFailures, AnAiffWhoseFramesTakeNoBytesIsRefused)
    {
        // Found by the audio-file fuzz target in an hour's campaign: one channel of samples of
        // no bits, after a chunk of junk. JUCE's AIFF reader steps through the data a whole
        // number of frames at a time, dividing by the frame's size in bytes: here zero, which
        // ends the process hosting the instrument.
        static const unsigned char bytes[] = {
            0x46, 0x4f, 0x52, 0x4d, 0x00, 0x00, 0x03, 0xb2, 0x41, 0x49, 0x46, 0x46, 0x43, 0x4f,
            0x4d, 0x4d, 0x00, 0x00, 0x00, 0x12, 0x00, 0x01, 0x2c, 0x00, 0x18, 0x01, 0x00, 0x00, 0x40,
            0x0d, 0xac, 0x44, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xbc, 0xbc, 0xbc, 0xbc, 0xbc, 0xbc,
            0xbc, 0xbc, 0xbc, 0xbc, 0xbc, 0xbc, 0xbc, 0xbc, 0xbc, 0xbc, 0xbc, 0xbc, 0xbc, 0xbc, 0xbc,
            0xbc, 0xbc, 0xbc, 0xbc, 0xbc, 0xbc, 0xbc, 0xbc, 0xbc, 0xbc, 0xbc, 0xbc, 0xbc, 0xbc, 0xbc,
            0xbc, 0xbc, 0xbc, 0xbc, 0xbc, 0xbc, 0xbc, 0xbc, 0x53, 0x53, 0x4e, 0x44, 0x00, 0x00, 0x03,
            0x8c, 0x00, 0x00, 0x7c, 0x20, 0x8d, 0xea, 0x23, 0x44, 0x83, 0x25, 0xe4, 0x87, 0x28, 0x57,
            0x6c, 0x50, 0x2a, 0xda, 0x3b, 0x2d, 0x2c, 0xbb, 0x2f, 0x62, 0x53, 0x31, 0x79, 0x96, 0x33,
            0x71, 0x34, 0x35, 0x47, 0xe7, 0x36, 0xfc, 0x82, 0x38, 0x8d, 0xee, 0x39, 0xfb, 0x29, 0x3b,
            0x43, 0x4b, 0x3c, 0x65, 0x82, 0x3d, 0x61, 0x14, 0x3f, 0x87, 0xd0, 0x3f, 0x9f, 0x8b, 0x39,
            0x44, 0x41, 0x37, 0xc4, 0x53, 0x36, 0x20, 0xb7, 0x34, 0x5a, 0x78, 0x32, 0x72, 0xb8, 0x30,
            0x6a, 0xb1, 0x2e, 0x43, 0xae, 0x2b, 0xff, 0x14,
        };
        const auto f = file ("empty-frames.aiff");
        ASSERT_TRUE (f.replaceWithData (bytes, sizeof (bytes)));

        EXPECT_EQ (ambient::decodeSampleFile (f).data, nullptr);
    }

    TEST_F (SourceFailures, ACompressedFileClaimingHoursDecodesToWhatItsBytesCanHold)
    {
        // FLAC's stream header says how many frames follow: here the 36-bit maximum, four days at
        // 192 kHz, in a file of about a kilobyte. Ten minutes of it would take a gigabyte.
        const auto f = file ("endless.flac");
        juce::FlacAudioFormat flac;
        // A real file of only 300 frames is written first, so there is something to decode after
        // the header has been changed.
        ASSERT_TRUE (writeAudio (flac, f, 192000.0, 2, 16, 300));
        ASSERT_TRUE (damage (f, [] (juce::uint8* bytes)
        {
            ASSERT_EQ (juce::String::fromUTF8 ((const char*) bytes, 4), juce::String ("fLaC"));
            // The stream information follows "fLaC" and its 4-byte block header; the frame count
            // is the low 4 bits of its 14th byte and the 4 bytes after it.
            bytes[8 + 13] |= 0x0F;
            // The 4 bits set above and these 32 make the full 36. The step above uses OR since the
            // upper half of that byte belongs to the sample width and must stay. The count becomes
            // 68719476735 frames, which at 192000 a second is a little over four days.
            for (int i = 14; i < 18; ++i)
                bytes[8 + i] = 0xFF;
        }));

        p->setSource (0, SourceId::file (f));
        settle();

        const auto source = p->getSources().getSourceData (0);
        ASSERT_NE (source, nullptr);
        EXPECT_FALSE (p->getSources().isSourceMissing (0));
        // For a file of about 1000 bytes the bound is roughly 4 million frames. Believing the
        // header up to the ten-minute limit would give 600 * 192000 = 115.2 million and fail.
        EXPECT_LE ((juce::int64) source->length(), f.getSize() * 4096) << "no more than a few thousand frames per byte";
    }

    TEST_F (SourceFailures, SettingTheSameIdIsANoOpUnlessTheLayerIsMissing)
    {
        p->setSource (0, SourceId::builtin (3));
        const auto history = p->getUndoHistory().size();
        changeMessages();

        // Repeating the current ID must leave no trace: no new undo entry and no change message.
        // The messages of the first request were cleared above, so the expected count is exactly
        // zero.
        p->setSource (0, SourceId::builtin (3));
        EXPECT_EQ (p->getUndoHistory().size(), history);
        EXPECT_EQ (changeMessages(), 0);

        // A missing file is tried again: here it has appeared in the meantime.
        const auto late = file ("late.wav");
        p->setSource (1, SourceId::file (late));
        ASSERT_TRUE (p->getSources().isSourceMissing (1));
        ASSERT_TRUE (writeWav (late, 500));

        // The same ID as before, but the layer is missing, so this request counts and starts a
        // load. Without that exception a file that has come back could not be chosen again until
        // something else had been picked.
        p->setSource (1, SourceId::file (late));
        EXPECT_TRUE (p->getSources().isSourceLoading (1));
        EXPECT_FALSE (p->getSources().isSourceMissing (1));
        settle();
        EXPECT_FALSE (p->getSources().isSourceMissing (1));
        ASSERT_NE (p->getSources().getSourceData (1), nullptr);
        EXPECT_EQ (p->getSources().getSourceData (1)->path, late.getFullPathName());
    }

    //==============================================================================
    // Results that arrive after a newer request.

    struct StaleCase
    {
        // The second request is a plain function pointer, so the functions in the table cannot
        // capture anything and get the folder as an argument. The expected name is that of the
        // data after both requests; "Glass Drops" stands for set 0, the fallback of layer 0.
        const char* what;
        bool firstDecodes;             // the slow first request is a good file
        SourceId (*second) (const juce::File& folder);
        juce::String expectedName;     // of the layer's data afterwards; empty for none
    };

    using StaleLoads = SourcesFixture;

    TEST_F (StaleLoads, AFirstLoadThatFinishesAfterASecondRequestIsIgnored)
    {
        const StaleCase cases[] = {
            { "good file, then a built-in", true, [] (const juce::File&) { return SourceId::builtin (5); }, "Music Box" },
            { "bad file, then a built-in", false, [] (const juce::File&) { return SourceId::builtin (6); }, "Deep Chimes" },
            { "good file, then none", true, [] (const juce::File&) { return SourceId::none(); }, {} },
            { "good file, then a missing file", true, [] (const juce::File& f) { return SourceId::file (f.getChildFile ("gone.wav")); }, "Glass Drops" },
            { "bad file, then a good file", false, [] (const juce::File& f) { return SourceId::file (f.getChildFile ("second.wav")); }, "second" },
            { "good file, then another good file", true, [] (const juce::File& f) { return SourceId::file (f.getChildFile ("second.wav")); }, "second" },
        };

        ASSERT_TRUE (writeWav (file ("first.wav"), 3000));
        writeGarbage (file ("first-bad.wav"));
        ASSERT_TRUE (writeWav (file ("second.wav"), 2000));

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            p->setSourceInternal (0, builtin0);
            const auto second = c.second (files.get());

            {
                LoaderGate gate; // the first load cannot finish before the second request
                // The first request is queued behind the closed gate, so its result can only
                // arrive once the second request has taken its place. Whether that result is good
                // data or a failure, it must neither replace the data nor mark the layer as
                // missing.
                p->setSource (0, SourceId::file (file (c.firstDecodes ? "first.wav" : "first-bad.wav")));
                ASSERT_TRUE (p->getSources().isSourceLoading (0));
                p->setSource (0, second);
            }

            settle();

            EXPECT_EQ (p->getSources().getSourceId (0), second);
            EXPECT_FALSE (p->getSources().isSourceLoading (0));
            // The layer may be missing only in the one case whose second request names a file that
            // does not exist. In particular, a failure of the first file must not count against
            // the second request.
            EXPECT_EQ (p->getSources().isSourceMissing (0), second.toString().endsWith ("gone.wav"));
            const auto data = p->getSources().getSourceData (0);

            if (c.expectedName.isEmpty())
                EXPECT_EQ (data, nullptr);
            else
                ASSERT_NE (data, nullptr) << "expected " << c.expectedName;

            if (data != nullptr)
            {
                EXPECT_EQ (data->name, c.expectedName);
            }
        }

        EXPECT_EQ (p->getSourceName (1), juce::String ("Soft Plucks")) << "layer B never took part";
    }

    TEST_F (StaleLoads, TheLoadingMarkStaysUntilTheCurrentRequestCompletes)
    {
        ASSERT_TRUE (writeWav (file ("first.wav"), 3000));
        ASSERT_TRUE (writeWav (file ("second.wav"), 3000));

        {
            LoaderGate gate;
            // Both loads are queued before either can run. The result of the first is delivered
            // while the second is the current request, so it has to be dropped and the second one
            // alone ends the loading state.
            p->setSource (0, SourceId::file (file ("first.wav")));
            p->setSource (0, SourceId::file (file ("second.wav")));
            ambient::SampleLoader::instance().enqueue ([] {}); // a marker behind both loads
        }

        settle();
        EXPECT_FALSE (p->getSources().isSourceLoading (0));
        EXPECT_EQ (p->getSources().getSourceData (0)->name, juce::String ("second"));
    }

    /** Two processors built one after the other in the same memory: a late completion meant for
        the first finds an object at the same address, and must still do nothing. */
    class ReusedStorage : public SourcesFixture
    {
    protected:
        using Storage = std::aligned_storage_t<sizeof (VelundeProcessor), alignof (VelundeProcessor)>;
        // This is raw memory of the right size and alignment. Freeing it runs no destructor, so
        // each test has to destroy the processors it builds by an explicit call, and the first
        // before the second is built.
        std::unique_ptr<Storage> storage = std::make_unique<Storage>();

        VelundeProcessor* construct() { return new (storage.get()) VelundeProcessor(); }
    };

    TEST_F (ReusedStorage, AProcessorDestroyedWhileALoadIsInFlightIgnoresItsCompletion)
    {
        const auto wav = file ("late.wav");
        ASSERT_TRUE (writeWav (wav, 3000));

        // Declared outside the block so that it outlives the gate: the second processor must exist
        // at the old address before the gate opens and the late result arrives.
        auto* second = static_cast<VelundeProcessor*> (nullptr);
        {
            LoaderGate gate;
            auto* first = construct();
            first->setSource (0, SourceId::file (wav));    // request 2 of layer A
            ASSERT_TRUE (first->getSources().isSourceLoading (0));
            first->~VelundeProcessor();

            second = construct();
            // The second processor now has the same address, the same layer and the same number of
            // requests as the first had. A completion that compared only these would take it for
            // its own target and put the file in place of set 5.
            second->setSourceInternal (0, SourceId::builtin (5)); // also request 2 of layer A
        }

        settle();

        EXPECT_EQ (second->getSources().getSourceId (0), SourceId::builtin (5));
        EXPECT_EQ (second->getSources().getSourceData (0), velunde::makeBuiltin (5)) << "the dead processor's result was dropped";
        EXPECT_FALSE (second->getSources().isSourceLoading (0));
        second->~VelundeProcessor();
    }

    TEST_F (ReusedStorage, AStateRestoredOffTheMessageThreadIsDroppedWhenTheProcessorIsGone)
    {
        VelundeProcessor source;
        source.setSourceInternal (0, SourceId::builtin (6));
        source.setSourceInternal (1, SourceId::builtin (7));
        const auto state = stateOf (source);

        auto* first = construct();
        // The restore runs on another thread, and joining does not pump messages. The part of it
        // that is meant for the message thread is therefore still waiting when the first processor
        // is destroyed.
        std::thread host ([first, &state] { restore (*first, state); });
        host.join();
        first->~VelundeProcessor();

        auto* second = construct();
        // Now the waiting message is delivered, with another processor at the old address. That
        // one must keep the sources it started with, sets 0 and 2, and not take sets 6 and 7 from
        // the state.
        pumpMessages();

        EXPECT_EQ (second->getSources().getSourceId (0), builtin0);
        EXPECT_EQ (second->getSources().getSourceId (1), builtin2);
        EXPECT_EQ (second->getUndoHistory().size(), 0) << "the history reset was dropped too";
        second->~VelundeProcessor();
    }

    TEST_F (StaleLoads, AProcessorDestroyedWhileLoadingDoesNotCrash)
    {
        const auto wav = file ("late.wav");
        ASSERT_TRUE (writeWav (wav, 3000));

        {
            LoaderGate gate;
            for (int i = 0; i < 3; ++i)
            {
                // Each processor is destroyed at the end of its round with its load still behind
                // the gate, and the remainder of i makes the requests cover both layers. Their
                // completions arrive in settle(), after all three are gone.
                VelundeProcessor doomed;
                doomed.setSource (i % 2, SourceId::file (wav));
            }
        }

        settle();
        EXPECT_EQ (p->getSources().getSourceId (0), builtin0);
    }

    //==============================================================================
    using ExtraState = SourcesFixture;

    TEST_F (ExtraState, SourcesTravelWithTheStateAndReloadInAFreshProcessor)
    {
        const auto wav = file ("kept.wav");
        ASSERT_TRUE (writeWav (wav, 2000));
        p->setSource (0, SourceId::file (wav));
        p->setSource (1, SourceId::builtin (5));
        // The load is finished first, so the state is saved from a layer that really plays its
        // file.
        settle();

        const auto state = stateOf (*p);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        ASSERT_NE (xml->getChildByName ("EXTRA"), nullptr);
        EXPECT_EQ (xml->getChildByName ("EXTRA")->getStringAttribute ("layerA"), wav.getFullPathName());
        EXPECT_EQ (xml->getChildByName ("EXTRA")->getStringAttribute ("layerB"), juce::String ("builtin:5"));

        VelundeProcessor fresh;
        restore (fresh, state);
        EXPECT_EQ (fresh.getSources().getSourceId (0).toString(), wav.getFullPathName());
        // The state holds only the path, not the audio. The fresh processor has to read the file
        // again and is loading until that is done, while the built-in set on the other layer is
        // there at once.
        EXPECT_TRUE (fresh.getSources().isSourceLoading (0));
        EXPECT_EQ (fresh.getSources().getSourceId (1), SourceId::builtin (5));
        EXPECT_EQ (fresh.getSources().getSourceData (1), velunde::makeBuiltin (5));

        settle();
        ASSERT_NE (fresh.getSources().getSourceData (0), nullptr);
        EXPECT_EQ (fresh.getSources().getSourceData (0)->path, wav.getFullPathName());
        EXPECT_EQ (fresh.getSourceName (0), juce::String ("kept"));

        restore (fresh, state);
        EXPECT_FALSE (fresh.getSources().isSourceLoading (0)) << "an unchanged, playing source is not loaded again";
    }

    struct ExtraCase
    {
        // The edit returns true to keep the changed EXTRA node and false to have editedState
        // remove it altogether.
        const char* what;
        std::function<bool (juce::XmlElement&)> edit;
        juce::String expectedA, expectedB;
    };

    TEST_F (ExtraState, MissingEntriesFallBackToTheDefaultSets)
    {
        // Three pairs of sets tell the origin of each result: 6 and 7 come from the saved state, 3
        // and 4 are what the processor had before, and 0 and 2 are the defaults. A single absent
        // entry gives that layer's default, while an absent node leaves both layers alone.
        const ExtraCase cases[] = {
            { "no layerB", [] (juce::XmlElement& e) { e.removeAttribute ("layerB"); return true; }, "builtin:6", "builtin:2" },
            { "no layerA", [] (juce::XmlElement& e) { e.removeAttribute ("layerA"); return true; }, "builtin:0", "builtin:7" },
            { "empty EXTRA", [] (juce::XmlElement& e) { e.removeAllAttributes(); return true; }, "builtin:0", "builtin:2" },
            { "no EXTRA at all: sources stay", [] (juce::XmlElement&) { return false; }, "builtin:3", "builtin:4" },
            { "none", [] (juce::XmlElement& e) { e.setAttribute ("layerA", "none"); return true; }, "none", "builtin:7" },
            { "out-of-range built-ins are clamped", [] (juce::XmlElement& e)
              {
                  // Clamping concerns only what is played. The ID keeps its number as written, so
                  // "builtin:-4" is still the ID after the restore, and the checks after the loop
                  // show which sets are heard.
                  e.setAttribute ("layerA", "builtin:-4");
                  e.setAttribute ("layerB", "builtin:99");
                  return true;
              }, "builtin:-4", "builtin:99" },
        };

        VelundeProcessor saved;
        saved.setSourceInternal (0, SourceId::builtin (6));
        saved.setSourceInternal (1, SourceId::builtin (7));

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            p->setSourceInternal (0, SourceId::builtin (3));
            p->setSourceInternal (1, SourceId::builtin (4));

            restore (*p, editedState (saved, c.edit));

            EXPECT_EQ (p->getSources().getSourceId (0).toString(), c.expectedA);
            EXPECT_EQ (p->getSources().getSourceId (1).toString(), c.expectedB);
            EXPECT_FALSE (p->getSources().isSourceMissing (0));
            EXPECT_FALSE (p->getSources().isSourceMissing (1));
        }

        // These checks rely on the last row of the table, whose restored state is still in place.
        // New cases belong above that row.
        EXPECT_EQ (p->getSources().getSourceData (0), velunde::makeBuiltin (0)) << "builtin:-4 plays set 0";
        EXPECT_EQ (p->getSourceName (0), juce::String ("Glass Drops"));
        EXPECT_EQ (p->getSources().getSourceData (1), velunde::makeBuiltin (7)) << "builtin:99 plays the last set";
        EXPECT_EQ (p->getSourceName (1), juce::String ("Prism"));

        restore (*p, editedState (saved, [] (juce::XmlElement& e) { e.setAttribute ("layerA", "none"); return true; }));
        EXPECT_EQ (p->getSources().getSourceData (0), nullptr);
        EXPECT_EQ (p->getSourceName (0), juce::String ("Empty"));
    }

    TEST_F (ExtraState, AMissingSourceIsRetriedByARestoreOfTheSamePath)
    {
        const auto wav = file ("appears.wav");
        p->setSource (0, SourceId::file (wav));
        ASSERT_TRUE (p->getSources().isSourceMissing (0));
        // The state is saved while the file is absent. The restore below therefore asks for the
        // very ID the layer already has, and it must try again because the layer is marked
        // missing.
        const auto state = stateOf (*p);

        ASSERT_TRUE (writeWav (wav, 700));
        restore (*p, state);
        EXPECT_TRUE (p->getSources().isSourceLoading (0));
        settle();
        EXPECT_FALSE (p->getSources().isSourceMissing (0));
        ASSERT_NE (p->getSources().getSourceData (0), nullptr);
        EXPECT_EQ (p->getSources().getSourceData (0)->length(), 700);
    }

    TEST_F (ExtraState, AStateArrivingOffTheMessageThreadSetsTheSourcesLater)
    {
        VelundeProcessor saved;
        saved.setSourceInternal (0, SourceId::builtin (6));
        saved.setSourceInternal (1, SourceId::builtin (7));
        setPlain (saved, "cutoff", 3000.0f);
        const auto state = stateOf (saved);

        // A host may restore a state from a thread of its own. Joining it without pumping messages
        // freezes the moment between the two halves of the restore, so the checks below can tell
        // what happens at once from what happens later.
        std::thread host ([this, &state] { restore (*p, state); });
        host.join();

        EXPECT_NEAR (getPlain (*p, "cutoff"), 3000.0f, 0.5f) << "parameters are set at once";
        EXPECT_EQ (p->getSources().getSourceId (0), SourceId::builtin (6)) << "a state saved now already has the new IDs";
        EXPECT_EQ (p->getSources().getSourceId (1), SourceId::builtin (7));
        // Set 2 is what layer 1 played before the restore. The ID and the data disagree until the
        // message thread has caught up.
        EXPECT_EQ (p->getSources().getSourceData (1), velunde::makeBuiltin (2)) << "the data waits for the message thread";

        pumpMessages();

        EXPECT_EQ (p->getSources().getSourceId (0), SourceId::builtin (6));
        EXPECT_EQ (p->getSources().getSourceId (1), SourceId::builtin (7));
        EXPECT_EQ (p->getSources().getSourceData (1), velunde::makeBuiltin (7));
        EXPECT_EQ (p->getUndoHistory().size(), 1) << "the restored sound is the history's only entry";
        // With a single entry in the history there is nothing to go back to, so undo must leave
        // the restored sources in place and not bring back those from before the restore.
        p->undo();
        EXPECT_EQ (p->getSources().getSourceId (0), SourceId::builtin (6));
    }

    //==============================================================================
    class Library : public SourcesFixture
    {
    protected:
        TemporaryFolder library { "quorvelle-library" };

        // Creates a file at a path relative to the library, folders included, and returns its full
        // path. Only names ending in wav get real audio, so other names serve for scan tests but
        // cannot be played.
        juce::String addToLibrary (const juce::String& relativePath, int numSamples = 256)
        {
            const auto f = library.get().getChildFile (relativePath);
            if (f.hasFileExtension ("wav"))
                writeWav (f, numSamples);
            else
                writeGarbage (f); // the scan looks at names only
            return f.getFullPathName();
        }

        juce::StringArray useLibrary (const juce::StringArray& relativePaths)
        {
            juce::StringArray paths;
            // The files are written before the folder is set, because setting the folder is what
            // starts the scan; a file added later is not seen until the next scan. The paths come
            // back in the order given, which matches the library's order only if the names are
            // given sorted.
            for (const auto& r : relativePaths)
                paths.add (addToLibrary (r));
            ProcessorTestAccess::setLibraryFolder (*p, library.get());
            return paths;
        }

        juce::StringArray candidateTexts() const
        {
            juce::StringArray texts;
            for (const auto& id : p->getSources().sourceCandidates())
                texts.add (id.toString());
            return texts;
        }
    };

    TEST_F (Library, ScanIsRecursiveFiltersByExtensionAndSortsNaturally)
    {
        for (const auto* name : { "b.wav", "a10.wav", "a2.wav", "Sub/deep/x.flac", "notes.txt", "UPPER.WAV", "c.ogg",
                                  "d.aif", "e.aiff", "g.mp3", "folder.wav/inner.wav", "readme", "x.wav.bak", "Mixed.Flac" })
            addToLibrary (name);
        // A folder that is itself named like an audio file must not be listed, while
        // "folder.wav/inner.wav" in the table shows that such a folder is still searched.
        library.get().getChildFile ("empty.wav").createDirectory();

        ProcessorTestAccess::setLibraryFolder (*p, library.get());

        juce::StringArray relative;
        for (const auto& path : p->getSources().getLibraryFiles())
            relative.add (juce::File (path).getRelativePathFrom (library.get()).replaceCharacter ('\\', '/'));

        // The order compares numbers by value and ignores case: "a2" comes before "a10", and
        // "Mixed.Flac" stands between "g.mp3" and "Sub". The text files, the name without an
        // extension and "x.wav.bak" are left out.
        EXPECT_EQ (relative.joinIntoString (", "),
                   juce::String ("a2.wav, a10.wav, b.wav, c.ogg, d.aif, e.aiff, folder.wav/inner.wav, g.mp3, Mixed.Flac, "
                                 "Sub/deep/x.flac, UPPER.WAV"));
        for (const auto& path : p->getSources().getLibraryFiles())
            EXPECT_TRUE (juce::File::isAbsolutePath (path)) << "full paths";

        // The list is a snapshot. A new file stays invisible until rescanLibrary() is called, so
        // nothing watches the folder in between.
        addToLibrary ("h.wav");
        EXPECT_FALSE (p->getSources().getLibraryFiles().contains (library.get().getChildFile ("h.wav").getFullPathName()));
        p->rescanLibrary();
        EXPECT_TRUE (p->getSources().getLibraryFiles().contains (library.get().getChildFile ("h.wav").getFullPathName()));
    }

    TEST_F (Library, LinkedFoldersAreNotEntered)
    {
        addToLibrary ("Sub/one.wav");
        // The link lies inside the library and points back to its root. A scan that followed it
        // would find the same file again under ever longer paths.
        ASSERT_TRUE (library.get().createSymbolicLink (library.get().getChildFile ("Sub/up"), true));
        ProcessorTestAccess::setLibraryFolder (*p, library.get());

        EXPECT_EQ (p->getSources().getLibraryFiles().joinIntoString (", "),
                   library.get().getChildFile ("Sub/one.wav").getFullPathName()) << "a link back up is not followed";
    }

    TEST_F (Library, NoFolderMeansNoFilesAndTheBuiltinsAsCandidates)
    {
        ProcessorTestAccess::setLibraryFolder (*p, library.get().getChildFile ("nowhere"));
        EXPECT_TRUE (p->getSources().getLibraryFiles().isEmpty());

        // A library path that names a file is treated like a folder that does not exist, even when
        // that file is audio and could be played itself.
        const auto notAFolder = library.get().getChildFile ("file.wav");
        writeWav (notAFolder, 100);
        ProcessorTestAccess::setLibraryFolder (*p, notAFolder);
        EXPECT_TRUE (p->getSources().getLibraryFiles().isEmpty());

        EXPECT_EQ (candidateTexts().joinIntoString (" "),
                   juce::String ("builtin:0 builtin:1 builtin:2 builtin:3 builtin:4 builtin:5 builtin:6 builtin:7"));
    }

    TEST_F (Library, TheDefaultFolderIsTheDocumentsLibrary)
    {
        // The expected path lies under the temporary home, so the test also shows that the
        // processor does not look in the real home folder.
        EXPECT_EQ (p->getSources().getLibraryFolderPath().getFullPathName(),
                   home.get().getChildFile ("Documents/Lumetra Sounds/Library/Velunde").getFullPathName());
    }

    //==============================================================================
    // Dicing. Each loop repeats a random pick often enough that a wrong rule shows; the
    // re-pick rules make the checked outcomes certain up to odds below 1e-9.

    // Seeded, so each run makes the same picks: the re-pick rules only make an outcome
    // likely, and an unlucky seed must not turn a run red.
    class Dicing : public Library
    {
    protected:
        void SetUp() override
        {
            // The base has to come first, since it creates the processor that takes the seed.
            Library::SetUp();
            p->setSeed (20261214u);
        }
    };

    TEST_F (Dicing, WithAnEmptyLibraryOnlyBuiltinsNeverTheCurrentOrTheOtherNewOne)
    {
        ProcessorTestAccess::setLibraryFolder (*p, library.get());
        const auto candidates = candidateTexts();
        std::set<juce::String> seenA, seenB;
        // Takes a snapshot of all parameter values as the host sees them. Comparing the whole list
        // before and after covers each parameter without naming it.
        const auto values = [this] { std::vector<float> v; for (auto* x : p->getParameters()) v.push_back (x->getValue()); return v; };
        const auto parameters = values();

        for (int i = 0; i < 150; ++i)
        {
            const auto oldA = p->getSources().getSourceId (0), oldB = p->getSources().getSourceId (1);
            const auto history = p->getUndoHistory().size();
            p->diceSources();
            const auto a = p->getSources().getSourceId (0), b = p->getSources().getSourceId (1);

            ASSERT_TRUE (candidates.contains (a.toString())) << a.toString();
            ASSERT_TRUE (candidates.contains (b.toString())) << b.toString();
            EXPECT_NE (a, oldA);
            EXPECT_NE (b, oldB);
            EXPECT_NE (b, a);
            // The first throw adds two entries, the state before it and the one after, and each
            // later throw adds one, until the history is full at 100. The sizes run 0, 2, 3 and so
            // on; 150 rounds are enough to reach the limit and to check that it holds.
            EXPECT_EQ (p->getUndoHistory().size(), juce::jmin (100, history + (history == 0 ? 2 : 1))) << "one undoable step";
            seenA.insert (a.toString());
            seenB.insert (b.toString());
        }

        EXPECT_EQ (seenA.size(), 8u) << "every set can come up";
        EXPECT_EQ (seenB.size(), 8u);
        EXPECT_EQ (values(), parameters) << "dicing never touches parameters";
    }

    TEST_F (Dicing, WithOneFileBothLayersGetIt)
    {
        const auto paths = useLibrary ({ "only.wav" });

        for (int i = 0; i < 5; ++i)
        {
            // With a single candidate the rules against repeating a source cannot be met. The
            // throw still has to end and give both layers that file, again and again.
            p->diceSources();
            EXPECT_EQ (p->getSources().getSourceId (0).toString(), paths[0]);
            EXPECT_EQ (p->getSources().getSourceId (1).toString(), paths[0]);
        }

        settle();
        EXPECT_EQ (p->getSources().getSourceData (0)->path, paths[0]);
        EXPECT_EQ (p->getSources().getSourceData (1)->path, paths[0]);
    }

    TEST_F (Dicing, WithTwoFilesThereAreNoRePicks)
    {
        const auto paths = useLibrary ({ "one.wav", "two.wav" });
        // Counts the outcomes that are forbidden with more candidates. With only two files each
        // pick is taken as it falls, so over 120 rounds all three must turn up at least once.
        int aStayed = 0, bStayed = 0, same = 0;

        for (int i = 0; i < 120; ++i)
        {
            const auto oldA = p->getSources().getSourceId (0), oldB = p->getSources().getSourceId (1);
            p->diceSources();
            const auto a = p->getSources().getSourceId (0), b = p->getSources().getSourceId (1);

            ASSERT_TRUE (paths.contains (a.toString())) << "files and built-ins are never mixed";
            ASSERT_TRUE (paths.contains (b.toString()));
            aStayed += a == oldA ? 1 : 0;
            bStayed += b == oldB ? 1 : 0;
            same += a == b ? 1 : 0;
        }

        EXPECT_GT (aStayed, 0) << "a layer may keep its source";
        EXPECT_GT (bStayed, 0);
        EXPECT_GT (same, 0) << "B may get A's new pick";
        settle();
    }

    TEST_F (Dicing, WithManyFilesNeverTheCurrentOrTheOtherNewOne)
    {
        const auto paths = useLibrary ({ "1.wav", "2.wav", "3.wav", "4.wav", "5.wav" });
        std::set<juce::String> seenA;

        for (int i = 0; i < 120; ++i)
        {
            const auto oldA = p->getSources().getSourceId (0), oldB = p->getSources().getSourceId (1);
            p->diceSources();
            const auto a = p->getSources().getSourceId (0), b = p->getSources().getSourceId (1);

            ASSERT_TRUE (paths.contains (a.toString())) << a.toString();
            ASSERT_TRUE (paths.contains (b.toString())) << b.toString();
            // Each layer must get something other than what it had, and the two must differ from
            // each other. Layer B may still receive what A held before the throw; only A's new
            // source is barred to it.
            EXPECT_NE (a, oldA);
            EXPECT_NE (b, oldB);
            EXPECT_NE (b, a);
            seenA.insert (a.toString());
        }

        EXPECT_EQ (seenA.size(), 5u);
        // The throws queue many loads, and most are out of date before they finish. After
        // settling, only the last pick of each layer counts, and neither may have ended as
        // missing.
        settle();
        EXPECT_FALSE (p->getSources().isSourceMissing (0));
        EXPECT_FALSE (p->getSources().isSourceMissing (1));
    }

    struct OneLayerCase { const char* what; juce::StringArray library; bool rePicks; };

    TEST_F (Dicing, OneLayerAvoidsBothCurrentSourcesOnlyWithMoreThanTwoCandidates)
    {
        const OneLayerCase cases[] = {
            { "built-ins", {}, true },
            { "three files", { "x.wav", "y.wav", "z.wav" }, true },
            { "two files", { "x.wav", "y.wav" }, false },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            // The folder is emptied for each case, or the files of the case before would still be
            // candidates. An empty list leaves an empty folder, which makes the built-in sets the
            // candidates.
            library.get().deleteRecursively();
            library.get().createDirectory();
            const auto paths = useLibrary (c.library);
            const auto candidates = candidateTexts();
            int keptOwn = 0, tookOther = 0;

            for (int i = 0; i < 120; ++i)
            {
                // The layers take turns, so the rule is tested from both sides while the sources
                // of both keep changing.
                const int layer = i % 2;
                const auto own = p->getSources().getSourceId (layer), other = p->getSources().getSourceId (1 - layer);
                p->diceSource (layer);
                const auto pick = p->getSources().getSourceId (layer);

                ASSERT_TRUE (candidates.contains (pick.toString())) << pick.toString();
                EXPECT_EQ (p->getSources().getSourceId (1 - layer), other);
                keptOwn += pick == own ? 1 : 0;
                tookOther += pick == other ? 1 : 0;
            }

            if (c.rePicks)
            {
                EXPECT_EQ (keptOwn, 0);
                EXPECT_EQ (tookOther, 0);
            }
            else
            {
                // With two files the pick may be the layer's own source or the other layer's.
                // Either is enough to show that no second pick is made to avoid them.
                EXPECT_GT (keptOwn + tookOther, 0);
            }
            // The loads of this case are finished before the next case deletes the files they
            // read.
            settle();
        }
    }

    //==============================================================================
    struct StepCase { const char* start; int delta; const char* expected; };

    using Stepping = Library;

    TEST_F (Stepping, ThroughTheBuiltinsAndInFromOutside)
    {
        ProcessorTestAccess::setLibraryFolder (*p, library.get());
        const auto missing = file ("gone.wav").getFullPathName();

        // Steps wrap around at both ends: 7 plus 1 gives 0, and 0 minus 1 gives 7. From a source
        // outside the list, such as none or a missing file, a step forward enters at the first set
        // and a step back at the last.
        const StepCase cases[] = {
            { "builtin:3", +1, "builtin:4" }, { "builtin:3", -1, "builtin:2" },
            { "builtin:7", +1, "builtin:0" }, { "builtin:0", -1, "builtin:7" },
            { "none", +1, "builtin:0" },      { "none", -1, "builtin:7" },
            { "missing", +1, "builtin:0" },   { "missing", -1, "builtin:7" },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.start) + " " + juce::String (c.delta));
            // The table cannot hold the path of the temporary folder, so the word "missing" stands
            // in it and is replaced here.
            const auto start = juce::String (c.start) == "missing" ? missing : juce::String (c.start);
            p->setSourceInternal (1, SourceId::parse (start));
            // Puts the starting source into the history, so that the undo after the step has this
            // very state to return to.
            p->pushUndoState();

            p->stepSource (1, c.delta);

            EXPECT_EQ (p->getSources().getSourceId (1).toString(), juce::String (c.expected));
            EXPECT_FALSE (p->getSources().isSourceMissing (1));
            p->undo();
            EXPECT_EQ (p->getSources().getSourceId (1).toString(), start) << "a step is undoable";
        }
    }

    TEST_F (Stepping, ThroughTheLibraryAndInFromABuiltin)
    {
        const auto paths = useLibrary ({ "f1.wav", "f2.wav", "f3.wav" });

        struct FileStep { juce::String start; int delta; juce::String expected; };
        // As soon as the library has files, they alone are the list. A built-in set then lies
        // outside it, so a step from one enters at the first or last file. The indices fit because
        // the names were given in sorted order.
        const FileStep cases[] = {
            { "builtin:3", +1, paths[0] }, { "builtin:3", -1, paths[2] },
            { paths[0], +1, paths[1] },    { paths[0], -1, paths[2] },
            { paths[2], +1, paths[0] },    { paths[1], -1, paths[0] },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.start + " " + juce::String (c.delta));
            p->setSourceInternal (0, SourceId::parse (c.start));
            p->stepSource (0, c.delta);
            EXPECT_EQ (p->getSources().getSourceId (0).toString(), c.expected);
        }

        settle();
        // The last case ended on the first file. The loads of the earlier steps are out of date by
        // now and must not have replaced it.
        EXPECT_EQ (p->getSources().getSourceData (0)->path, paths[0]);
    }

    //==============================================================================
    // The sources and values the factory programs apply.

    struct ProgramSources { int program; const char* a; const char* b; };

    using FactorySources = SourcesFixture;

    TEST_F (FactorySources, EachProgramSetsItsTwoBuiltins)
    {
        const ProgramSources cases[] = {
            { 0, "Glass Drops", "Soft Plucks" }, { 1, "Glass Drops", "Bright Bells" }, { 2, "Kalimba Rain", "Soft Plucks" },
            { 3, "Deep Chimes", "Glass Drops" }, { 4, "Wood Taps", "Music Box" },      { 5, "Soft Plucks", "Prism" },
            { 6, "Music Box", "Glass Drops" },   { 7, "Prism", "Bright Bells" },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.program);
            // Layer A starts out missing and layer B empty, so a program has to clear the missing
            // mark as well as fill a silent layer. Neither name can be right merely because it was
            // left over.
            p->setSource (0, SourceId::file (file ("gone.wav")));
            p->setSourceInternal (1, SourceId::none());

            p->setCurrentProgram (c.program);

            EXPECT_EQ (p->getSourceName (0), juce::String (c.a));
            EXPECT_EQ (p->getSourceName (1), juce::String (c.b));
            EXPECT_FALSE (p->getSources().isSourceMissing (0));
            EXPECT_TRUE (p->getSources().getSourceId (0).isBuiltin());
            EXPECT_EQ (p->getSources().getSourceData (0)->name, juce::String (c.a));
            EXPECT_EQ (p->getSources().getSourceData (1)->name, juce::String (c.b));
        }
    }

    TEST_F (FactorySources, ProgramBeyondTheTableChangesNoSourceNorParameter)
    {
        p->setSourceInternal (0, SourceId::builtin (5));
        p->setSourceInternal (1, SourceId::none());
        setPlain (*p, "attack", 2.0f);
        const auto program = p->getCurrentProgram();

        // The table has the programs 0 to 7, so 8 is the first index past its end and -1 lies
        // before its start. The source, the parameter and the current program were set to
        // recognisable values above and must all stay as they are.
        for (const int index : { 8, 9, 100, -1 })
        {
            p->setCurrentProgram (index);
            EXPECT_EQ (p->getSources().getSourceId (0), SourceId::builtin (5)) << index;
            EXPECT_EQ (p->getSources().getSourceId (1), SourceId::none()) << index;
            EXPECT_NEAR (getPlain (*p, "attack"), 2.0f, 1.0e-4f) << index;
            EXPECT_EQ (p->getCurrentProgram(), program);
        }
    }

    TEST_F (FactorySources, WoodenEavesSetsItsValuesAndEverythingElseToDefaults)
    {
        // Moves parameters of both kinds before the program is applied: cutoff, ftype and volume
        // are among the values it sets, the other five are not. The latter show that the program
        // returns what it does not list to the defaults and does not merely leave it alone.
        for (const auto& [id, value] : std::vector<std::pair<const char*, float>> {
                 { "attack", 3.0f }, { "l1vol", 20.0f }, { "width", 180.0f }, { "tune", -5.0f }, { "sustain", 10.0f },
                 { "cutoff", 150.0f }, { "ftype", 2.0f }, { "volume", -20.0f } })
            setPlain (*p, id, value);

        p->setCurrentProgram (4);

        // Plain values as a user reads them, not the range from 0 to 1 that a host uses. The loop
        // converts each parameter back before comparing.
        const std::map<juce::String, float> listed {
            { "ftype", 1.0f }, { "cutoff", 900.0f }, { "reso", 22.0f }, { "volume", 5.0f },
            { "abyss", 30.0f }, { "mix", 30.0f }, { "l2vol", 55.0f }, { "release", 1.5f },
        };

        int unlisted = 0;
        for (auto* parameter : p->getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            const auto id = ranged->getParameterID();

            if (const auto it = listed.find (id); it != listed.end())
            {
                // The tolerance grows with the value to allow for the rounding of the conversion:
                // about 0.009 for a cutoff of 900, but only 0.00002 for a filter type of 1.
                EXPECT_NEAR (ranged->convertFrom0to1 (ranged->getValue()), it->second, it->second * 1.0e-5f + 1.0e-5f) << id;
            }
            else
            {
                ++unlisted;
                EXPECT_NEAR (ranged->getValue(), ranged->getDefaultValue(), 1.0e-6f) << id << " returns to its default";
            }
        }

        // Eight listed and ten unlisted parameters make 18 in all. The count fails when a
        // parameter is added or removed, and also when an ID in the list is misspelled, since the
        // real parameter would then be counted as unlisted.
        EXPECT_EQ (unlisted, 10);
        // These two lines also fix the positions: looking parameters up by index fails if their
        // order changes, which the comparison by ID above would not notice.
        EXPECT_EQ (p->getParameters()[8]->getCurrentValueAsText(), juce::String ("BP"));
        EXPECT_EQ (p->getParameters()[14]->getCurrentValueAsText(), juce::String ("5.00 dB"));
        EXPECT_EQ (p->getPresetName(), juce::String ("Wooden Eaves"));
        EXPECT_EQ (p->getVaryModel().activeCount(), 0);
    }
}
