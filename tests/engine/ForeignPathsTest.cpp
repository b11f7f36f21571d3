// Paths as another system writes them, and paths beyond ASCII: a state saved on Windows opens on
// Linux and the other way round, and users whose names are not ASCII keep their presets, their
// library and their sources.

#include "engine/BuiltinLibrary.h"
#include "engine/SampleLoader.h"
#include "engine/VelundeProcessor.h"
#include "framework/PresetLibrary.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/TestHelpers.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <gtest/gtest.h>

using namespace testing_support;
using velunde::SourceId;
using velunde::VelundeProcessor;

namespace
{
    // Takes processor state through save, restore and save again with source paths from other
    // systems or beyond ASCII, then does the like for presets and library files. stateWithSources
    // swaps paths into a real state, savedSource reads them out of a fresh save, and writeWav
    // makes a file that can truly load. Sources arrive asynchronously, so the restoring tests call
    // settle before they look at a slot. The fixture's folders carry the same non-ASCII name as
    // the files.
    const juce::String zoe = juce::CharPointer_UTF8 ("Zo\xc3\xab \xc3\x98rsted \xe2\x98\x82");   // "Zoë Ørsted ☂"

    // The loader is drained before messages are pumped, because what a finished load leaves for
    // the message thread can only be delivered once the load is done.
    void settle()
    {
        ambient::SampleLoader::instance().waitUntilIdle();
        pumpMessages (30);
    }

    // Writes 2000 stereo samples, about 45 ms at 44.1 kHz; false means the file could not be
    // opened, given a writer or written.
    bool writeWav (const juce::File& file)
    {
        file.getParentDirectory().createDirectory();
        juce::AudioBuffer<float> tone (2, 2000);
        for (int i = 0; i < tone.getNumSamples(); ++i)
            for (int ch = 0; ch < 2; ++ch)
                tone.setSample (ch, i, 0.5f * std::sin (0.05f * (float) i));

        auto stream = std::make_unique<juce::FileOutputStream> (file);
        if (! stream->openedOk())
            return false;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            juce::WavAudioFormat().createWriterFor (stream.get(), 44100.0, 2, 16, {}, 0));
        if (writer == nullptr)
            return false;
        // A writer that was created owns the stream, so the unique_ptr gives it up only now:
        // released earlier, a failed createWriterFor would leak it, and kept, it would be deleted
        // twice. The writer's destructor completes the file on return.
        stream.release();
        return writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples());
    }

    /** The state of a processor whose layers were saved, on some system, with these texts. */
    juce::MemoryBlock stateWithSources (const juce::String& layerA, const juce::String& layerB)
    {
        // Starting from a default processor's own save leaves the two layer texts as the only
        // change to a real state.
        VelundeProcessor saved;
        juce::MemoryBlock block;
        saved.getStateInformation (block);
        auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
        xml->getChildByName ("EXTRA")->setAttribute ("layerA", layerA);
        xml->getChildByName ("EXTRA")->setAttribute ("layerB", layerB);
        juce::AudioProcessor::copyXmlToBinary (*xml, block);
        return block;
    }

    juce::String savedSource (VelundeProcessor& p, const char* layer)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
        return xml->getChildByName ("EXTRA")->getStringAttribute (layer);
    }

    class ForeignPaths : public ::testing::Test
    {
    protected:
        ScopedTemporaryHome home { "quorvelle-" + zoe };
        TemporaryFolder files { "quorvelle-" + zoe };

        // Runs while home and files still exist, so pending loads and messages are over before
        // those members are destroyed.
        void TearDown() override { settle(); }
    };

    //==============================================================================
    TEST_F (ForeignPaths, FilesOfAnotherSystemRestoreAsMissingWithTheirFallbacksAndAreSavedAgainAsTheyWere)
    {
        // Drive letters with either slash, a network share and two kinds of Unix home folder.
        const juce::String paths[] = {
            "C:\\Users\\" + zoe + "\\Music\\rain.wav",
            "C:/Users/" + zoe + "/Music/rain.wav",
            "D:\\Samples\\rain.wav",
            "\\\\studio\\samples\\" + zoe + "\\rain.wav",
            "/home/" + zoe + "/Music/rain.wav",
            "/Users/" + zoe + "/Music/rain.flac",
        };

        for (const auto& path : paths)
        {
            SCOPED_TRACE (path);
            VelundeProcessor p;
            const auto state = stateWithSources (path, path);
            p.setStateInformation (state.getData(), (int) state.getSize());
            settle();

            for (const int layer : { 0, 1 })
            {
                EXPECT_EQ (p.getSources().getSourceId (layer).toString(), path) << "the path is kept, layer " << layer;
                EXPECT_TRUE (p.getSources().isSourceMissing (layer)) << "layer " << layer;
                EXPECT_FALSE (p.getSources().isSourceLoading (layer)) << "layer " << layer;
                // Pointers are compared, not audio: makeBuiltin returns the one cached rendering,
                // set 0 for layer 0 and set 2 for layer 1.
                EXPECT_EQ (p.getSources().getSourceData (layer), velunde::makeBuiltin (layer == 0 ? 0 : 2)) << "plays its fallback, layer " << layer;
            }

            EXPECT_EQ (savedSource (p, "layerA"), path) << "back on its own system the file is found again";
            EXPECT_EQ (savedSource (p, "layerB"), path);
        }
    }

    TEST_F (ForeignPaths, FilesInFoldersBeyondAsciiLoadKeepTheirNamesAndComeBackWithTheState)
    {
        const auto wav = files.get().getChildFile (zoe).getChildFile (juce::CharPointer_UTF8 ("regn \xe2\x98\x82.wav"));
        ASSERT_TRUE (writeWav (wav));

        VelundeProcessor p;
        p.setSource (0, SourceId::file (wav));
        settle();
        ASSERT_FALSE (p.getSources().isSourceMissing (0));
        ASSERT_NE (p.getSources().getSourceData (0), nullptr);
        EXPECT_EQ (p.getSources().getSourceData (0)->path, wav.getFullPathName());
        EXPECT_EQ (p.getSourceName (0), juce::String (juce::CharPointer_UTF8 ("regn \xe2\x98\x82")));

        juce::MemoryBlock state;
        p.getStateInformation (state);
        // A second processor has only the saved block to go by, so the path must survive the trip
        // through the state.
        VelundeProcessor restored;
        restored.setStateInformation (state.getData(), (int) state.getSize());
        settle();
        EXPECT_FALSE (restored.getSources().isSourceMissing (0));
        ASSERT_NE (restored.getSources().getSourceData (0), nullptr);
        EXPECT_EQ (restored.getSources().getSourceData (0)->path, wav.getFullPathName());
    }

    TEST_F (ForeignPaths, AUserWhoseNameIsNotAsciiKeepsPresetsAndLibraryInTheDocumentsFolder)
    {
        VelundeProcessor p;
        const auto documents = home.get().getChildFile ("Documents");
        // Asserted rather than expected, since the test goes on to write into both folders and
        // must not do so outside the temporary home.
        ASSERT_TRUE (p.getPresetFolder().isAChildOf (documents)) << p.getPresetFolder().getFullPathName();
        ASSERT_TRUE (p.getSources().getLibraryFolderPath().isAChildOf (documents)) << p.getSources().getLibraryFolderPath().getFullPathName();

        const auto name = juce::String (juce::CharPointer_UTF8 ("Fl\xc3\xbcstern ")) + zoe;
        const auto saved = ambient::savePreset (p, name, "User").file;
        ASSERT_TRUE (saved.existsAsFile()) << saved.getFullPathName();
        // Scanning the folder makes the name come back from disk rather than from savePreset's
        // result.
        const auto presets = ambient::findUserPresets (p.getPresetFolder());
        ASSERT_EQ (presets.size(), 1u);
        EXPECT_EQ (presets[0].name, name);
        EXPECT_TRUE (p.loadUserPreset (presets[0].file));

        const auto sample = p.getSources().getLibraryFolderPath().getChildFile (zoe).getChildFile ("drop.wav");
        ASSERT_TRUE (writeWav (sample));
        p.rescanLibrary();
        // Joining gives the bare path only when exactly one file was found; a second would add a
        // bar and its own path. The file lies in a subfolder, so the scan has to descend.
        EXPECT_EQ (p.getSources().getLibraryFiles().joinIntoString ("|"), sample.getFullPathName());
    }
}
