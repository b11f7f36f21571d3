// The product window with the real instrument behind it: placements, the source strip and its
// menu, drops, the ripple view, the layer boxes and the curves.

#include "editor/SourceMenu.h"
#include "editor/VelundeEditor.h"
#include "engine/BuiltinLibrary.h"
#include "engine/BuiltinSets.h"
#include "framework/PresetLibrary.h"
#include "kit/Properties.h"
#include "../support/Pictures.h"
#include "../support/ProcessorTestAccess.h"
#include "../support/SpecialFiles.h"
#include "../support/TemporaryHome.h"
#include "../support/TestHelpers.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <gtest/gtest.h>
#include <thread>

using namespace testing_support;
using velunde::ProcessorTestAccess;

namespace
{

// Writes 9600 mono samples, which is 0.2 s at 48 kHz. The frequency is in radians per sample, so
// the default of 0.05 gives 0.05 * 48000 / 6.283, about 382 Hz.
void writeTone (const juce::File& file, float frequency = 0.05f)
{
    file.getParentDirectory().createDirectory();
    juce::AudioBuffer<float> buffer (1, 9600);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        buffer.setSample (0, i, 0.5f * std::sin ((float) i * frequency));
    juce::WavAudioFormat format;
    // The writer takes over the stream, and its destructor completes the WAV header and closes the
    // file. The file is therefore ready to load once this function has returned, not before.
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::FileOutputStream (file), 48000.0, 1, 16, {}, 0));
    // A failed assertion leaves this helper, not the test that called it; the test goes on and is
    // reported as failed.
    ASSERT_NE (writer, nullptr);
    writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}

// Fixture with a real processor and its editor, but without a desktop window. Tests change the
// processor, let time pass with waitForLoad(), render() or a view's step(), and then read what the
// views show.
class Editor : public ::testing::Test
{
protected:
    Editor()
    {
        // The library is pointed at the temporary folder before the editor is built, so the menu
        // tests list just the files they write themselves.
        ProcessorTestAccess::setLibraryFolder (processor, library.get());
        processor.prepareToPlay (48000.0, 128);
        editor = std::make_unique<velunde::VelundeEditor> (processor);
    }

    ~Editor() override
    {
        // A test may leave a source menu open, so menus are closed before the editor that opened
        // them is destroyed.
        juce::PopupMenu::dismissAllActiveMenus();
        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }

    // Runs the processor for the given number of blocks of 128 samples, about 2.7 ms each at 48
    // kHz. The events arrive at the first sample of the first block.
    void render (int blocks, std::initializer_list<juce::MidiMessage> events = {})
    {
        juce::AudioBuffer<float> buffer (2, 128);
        juce::MidiBuffer midi;
        for (const auto& e : events)
            midi.addEvent (e, 0);
        for (int i = 0; i < blocks; ++i)
        {
            processor.processBlock (buffer, midi);
            // Without clearing, the same events would be sent again with the next block, and one
            // note would become several.
            midi.clear();
        }
    }

    /** Pumps messages until the layer has finished loading, or two seconds have passed. */
    void waitForLoad (int layer)
    {
        for (int i = 0; i < 100 && processor.getSources().isSourceLoading (layer); ++i)
            pumpMessages (20);
        // The end of loading is not yet the end of the update: the editor still has to hear of it
        // through messages, so some more are pumped before names and boxes are read.
        pumpMessages (300);
    }

    juce::Button& stripButton (const char* id)
    {
        // The id must name a button of the strip, since the result of the cast is dereferenced
        // unchecked.
        return *dynamic_cast<juce::Button*> (editor->sourceBar.component (id));
    }

    /** Pumps messages until the knob's ring reads the range, or two seconds have passed. */
    static bool ringReads (ambient::Knob& knob, double range)
    {
        // A range that was never written reads as 0, so waiting for 0 succeeds at once on a knob
        // without depth. The small tolerance covers a depth kept as a float and compared as a
        // double.
        const auto reads = [&] { return std::abs ((double) knob.slider.getProperties().getWithDefault (zt::props::varyRange, 0.0) - range) < 1.0e-6; };
        for (int i = 0; i < 100 && ! reads(); ++i)
            pumpMessages (20);
        return reads();
    }

    // Destruction runs in reverse order, so the processor is gone before the folders it loads from
    // and the home it was built in.
    ScopedTemporaryHome home;
    TemporaryFolder library, files;
    velunde::VelundeProcessor processor;
    std::unique_ptr<velunde::VelundeEditor> editor;
};

//==============================================================================
TEST_F (Editor, EveryViewSitsOnItsCellAtAnyScale)
{
    const auto& layout = editor->layoutResult();
    // Positions at scale 1. The boxes are 420 wide with a gap of 8, from 12 to 432 and from 440 to
    // 860, and the strip spans the same 12 to 860.
    struct Fixed { const char* id; juce::Rectangle<int> bounds; };
    for (auto f : { Fixed { "$source", { 12, 48, 848, 40 } }, Fixed { "box-a", { 12, 96, 420, 100 } },
                    Fixed { "box-b", { 440, 96, 420, 100 } } })
        EXPECT_EQ (layout.pixelBounds (f.id, 1.0f), f.bounds) << f.id;

    for (auto scale : { 1.0f, 1.37f })
    {
        editor->setSize (juce::roundToInt (872 * scale), juce::roundToInt (592 * scale));
        // The size is rounded to whole pixels, 1195 by 811 at 1.37, so the editor's own scale can
        // differ slightly from the one asked for. The layout must be compared at the editor's.
        const auto s = editor->getScale();
        const std::pair<const char*, juce::Component*> views[] {
            { "$source", &editor->sourceBar }, { "box-a", &editor->box (0) }, { "box-b", &editor->box (1) },
            { "activity", &editor->ripple }, { "filter-curve", &editor->filterCurve },
            { "envelope-curve", &editor->envelopeCurve }, { "ftype", &editor->filterType },
        };
        for (auto [id, view] : views)
        {
            // Two empty rectangles would compare equal, so a view that was given no place has to
            // be caught first.
            EXPECT_FALSE (view->getBounds().isEmpty()) << id;
            EXPECT_EQ (view->getBounds(), layout.pixelBounds (id, s)) << id << " at " << scale;
        }
        for (auto* id : { "abyss", "size", "mix", "cutoff", "reso", "l1vol", "l1pan", "l2vol", "l2pan",
                          "attack", "decay", "sustain", "release", "velsens", "tune", "width", "volume" })
            EXPECT_EQ (editor->knob (id)->getBounds(), layout.pixelBounds (id, s)) << id << " at " << scale;
        // These views keep their own copy of the scale for painting, and a resize has to update it
        // along with the bounds.
        EXPECT_FLOAT_EQ (editor->box (1).scale, s);
        EXPECT_FLOAT_EQ (editor->ripple.scale, s);
    }
}

//==============================================================================
struct MenuLine
{
    // The fields are copied out of the menu item, so the lines stay valid after the temporary menu
    // they came from has gone.
    juce::String text;
    bool enabled, ticked, header, submenu;
};

std::vector<MenuLine> linesOf (const juce::PopupMenu& menu, bool intoSubmenus = false)
{
    std::vector<MenuLine> lines;
    // With intoSubmenus set, the entries of a submenu follow directly after the line that opens
    // it, so a nested menu can be compared as one flat list.
    for (juce::PopupMenu::MenuItemIterator it (menu, intoSubmenus); it.next();)
    {
        const auto& item = it.getItem();
        // Separators are left out, so the indexes the tests use count the lines that carry text or
        // open a submenu.
        if (! item.isSeparator)
            lines.push_back ({ item.text, item.isEnabled, item.isTicked, item.isSectionHeader, item.subMenu != nullptr });
    }
    return lines;
}

TEST_F (Editor, SourceMenuWithAnEmptyLibraryStillOffersEverythingElse)
{
    // The click arrives as a message, hence the pumping. Opening the menu also records which layer
    // it is for, and sourceMenu() and sourceMenuChosen() work on that layer afterwards.
    stripButton ("b-name").triggerClick();
    pumpMessages (50);
    EXPECT_EQ (editor->getMenuLayer(), 1);

    const auto lines = linesOf (editor->sourceMenu ({}));
    ASSERT_EQ (lines.size(), 7u);
    EXPECT_EQ (lines[0].text, "Layer B source");
    EXPECT_TRUE (lines[0].header);
    EXPECT_EQ (lines[1].text, "Library empty: add files to Documents/Lumetra Sounds/Library/Velunde");
    EXPECT_FALSE (lines[1].enabled);
    EXPECT_EQ (lines[2].text, "Built-in");
    EXPECT_TRUE (lines[2].submenu);
    const juce::StringArray tail { "Load file...", "Empty", "Open library folder", "Rescan library" };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (lines[(size_t) i + 3].text, tail[i]);
    EXPECT_TRUE (lines[4].enabled);

    processor.setSource (1, velunde::SourceId::none());
    EXPECT_FALSE (linesOf (editor->sourceMenu ({}))[4].enabled) << "Empty while already empty";
}

TEST_F (Editor, SourceMenuListsTheLibraryByCategoryAndActsOnItsLayer)
{
    writeTone (library.get().getChildFile ("Pads/Warm pad.wav"));
    writeTone (library.get().getChildFile ("Bells/bell.one.wav"));
    writeTone (library.get().getChildFile ("loose.wav"));
    processor.rescanLibrary();
    const auto list = processor.getSources().getLibraryFiles();
    ASSERT_EQ (list.size(), 3);

    stripButton ("a-name").triggerClick();
    pumpMessages (50);
    ASSERT_EQ (editor->getMenuLayer(), 0);
    // Kept to show at the end that choices made in layer A's menu left layer B alone.
    const auto bId = processor.getSources().getSourceId (1);

    // A library entry's result is libraryBase plus its index in the list, so the list passed to
    // sourceMenuChosen() has to be the one the index was taken from.
    const auto pad = list.indexOf (library.get().getChildFile ("Pads/Warm pad.wav").getFullPathName());
    editor->sourceMenuChosen (velunde::SourceMenu::libraryBase + pad, list);
    EXPECT_EQ (processor.getSources().getSourceId (0).toString(), list[pad]);

    const auto lines = linesOf (editor->sourceMenu (list), true);
    juce::StringArray texts;
    for (const auto& line : lines)
        texts.add (line.text + (line.ticked ? " *" : ""));
    // categories sorted, then the files inside them; the current source is ticked
    EXPECT_EQ (texts.joinIntoString ("|").upToFirstOccurrenceOf ("|Built-in", false, false),
               "Layer A source|Bells|bell.one|Pads|Warm pad *|Uncategorised|loose");
    EXPECT_TRUE (texts.contains (juce::String (velunde::builtinSets()[2].name) + "  (" + velunde::builtinSets()[2].category + ")"));

    struct Case { int result; juce::String expectedA; };
    // Built-in results count from one, so 3 picks built-in 2. The list has three files with
    // indexes 0 to 2, which puts libraryBase + 3 past its end. JUCE returns 0 for a dismissed
    // menu. From the second row on the layer is empty, and the last three results must leave it
    // so.
    for (const auto& c : { Case { 3, "builtin:2" }, Case { velunde::SourceMenu::empty, "none" },
                           Case { velunde::SourceMenu::libraryBase + 3, "none" }, Case { 0, "none" }, Case { 4242, "none" } })
    {
        editor->sourceMenuChosen (c.result, list);
        EXPECT_EQ (processor.getSources().getSourceId (0).toString(), c.expectedA) << c.result;
    }
    EXPECT_EQ (processor.getSources().getSourceId (1), bId);

    // The arrows step their own layer.
    stripButton ("b-next").triggerClick();
    pumpMessages (50);
    EXPECT_NE (processor.getSources().getSourceId (1), bId);
    EXPECT_EQ (processor.getSources().getSourceId (0), velunde::SourceId::none());
}

//==============================================================================
TEST_F (Editor, DropsOnTheStripAndTheBoxesGoToTheirLayerAndRefuseTheRest)
{
    const auto wav = files.get().getChildFile ("tone.wav");
    writeTone (wav);
    const auto text = files.get().getChildFile ("notes.txt");
    text.replaceWithText ("not audio");
    // A folder whose name ends like an audio file, so that looking at the extension alone is not
    // enough to accept a drop.
    const auto folder = files.get().getChildFile ("sounds.wav");
    folder.createDirectory();

    const auto a = processor.getSources().getSourceId (0), b = processor.getSources().getSourceId (1);
    const juce::StringArray refused { text.getFullPathName(), folder.getFullPathName() };
    EXPECT_FALSE (editor->sourceBar.isInterestedInFileDrag (refused));
    EXPECT_FALSE (editor->box (0).isInterestedInFileDrag (refused));
    // The drop handlers are called although the views showed no interest, so they have to refuse
    // these files themselves.
    editor->sourceBar.onFilesDropped (refused, "a-name");
    editor->box (1).filesDropped (refused, 10, 10);
    EXPECT_EQ (processor.getSources().getSourceId (0), a);
    EXPECT_EQ (processor.getSources().getSourceId (1), b);

    // The text file comes first, so taking the first path of the drop would fail; the first usable
    // one has to be found.
    const juce::StringArray mixed { text.getFullPathName(), wav.getFullPathName() };
    // Dropping on the layer's arrow counts for layer B just as dropping on its name would.
    editor->sourceBar.onFilesDropped (mixed, "b-prev");
    EXPECT_EQ (processor.getSources().getSourceId (1).toString(), wav.getFullPathName());
    EXPECT_EQ (processor.getSources().getSourceId (0), a);

    editor->box (0).filesDropped (mixed, 10, 10);
    EXPECT_EQ (processor.getSources().getSourceId (0).toString(), wav.getFullPathName());
}

//==============================================================================
TEST_F (Editor, NamesFollowASourceLoadedOnTheLoaderThread)
{
    const auto wav = files.get().getChildFile ("Night rain.wav");
    writeTone (wav);
    processor.setSource (1, velunde::SourceId::file (wav));
    waitForLoad (1);

    EXPECT_EQ (stripButton ("b-name").getButtonText(), "Night rain");
    // The box picks up the new name when it is stepped, so the name is read after a step, whereas
    // the strip's text is already up to date.
    editor->box (1).step (1.0 / 60.0);
    EXPECT_EQ (editor->box (1).getShownName(), "B  Night rain");

    processor.setSource (1, velunde::SourceId::file (files.get().getChildFile ("gone.wav")));
    waitForLoad (1);
    EXPECT_TRUE (stripButton ("b-name").getButtonText().endsWith (" (missing)"));
}

TEST_F (Editor, ARestoredStateNamingAPipeAndADeviceShowsThemMissingAndLeavesTheLoaderFree)
{
    testing_support::SpecialFiles special (files.get());
    const auto pipe = special.namedPipe ("live.wav");
    const auto device = special.endlessDevice ("endless.flac");
    ASSERT_NE (pipe, juce::File());
    ASSERT_NE (device, juce::File());

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    auto* extra = xml->getChildByName ("EXTRA");
    ASSERT_NE (extra, nullptr);
    // A real saved state is edited, so the restore differs from an ordinary one just in the two
    // source names.
    extra->setAttribute ("layerA", pipe.getFullPathName());
    extra->setAttribute ("layerB", device.getFullPathName());
    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary (*xml, state);

    for (const bool fromHostThread : { false, true })
    {
        SCOPED_TRACE (fromHostThread ? "restored on a host's thread" : "restored on the message thread");
        // Both layers are put on other built-in sources first, so the second round cannot pass on
        // what the first one left behind.
        processor.setSourceInternal (0, velunde::SourceId::builtin (5));
        processor.setSourceInternal (1, velunde::SourceId::builtin (6));

        // The message thread waits in join() while the state is restored, so a restore that needed
        // the message thread to answer would hang here.
        if (fromHostThread)
            std::thread ([&] { processor.setStateInformation (state.getData(), (int) state.getSize()); }).join();
        else
            processor.setStateInformation (state.getData(), (int) state.getSize());

        waitForLoad (0);
        waitForLoad (1);
        EXPECT_EQ (stripButton ("a-name").getButtonText(), pipe.getFileNameWithoutExtension() + " (missing)");
        EXPECT_EQ (stripButton ("b-name").getButtonText(), device.getFileNameWithoutExtension() + " (missing)");
        // The fallbacks differ by layer: built-in 0 for A and built-in 2 for B. Neither is the
        // source set above, so the old sound cannot be mistaken for them.
        EXPECT_EQ (processor.getSources().getSourceData (0), velunde::makeBuiltin (0)) << "layer A plays its fallback";
        EXPECT_EQ (processor.getSources().getSourceData (1), velunde::makeBuiltin (2)) << "layer B plays its fallback";
    }

    const auto wav = files.get().getChildFile ("after.wav");
    writeTone (wav);
    processor.setSource (0, velunde::SourceId::file (wav));
    waitForLoad (0);
    EXPECT_EQ (stripButton ("a-name").getButtonText(), "after") << "a later load is not stuck behind them";
}

TEST_F (Editor, LayerBoxesRepaintOnlyWhenTheirSourceChanges)
{
    auto& box = editor->box (0);
    // The first step uses up whatever repaint is pending from construction, so the count taken
    // after it is a fair baseline.
    box.step (1.0 / 60.0);
    const auto settled = box.getRepaintedPixels();
    for (int i = 0; i < 10; ++i)
        box.step (1.0 / 60.0);
    EXPECT_EQ (box.getRepaintedPixels(), settled);

    processor.setSource (0, velunde::SourceId::builtin (5));
    waitForLoad (0);
    box.step (1.0 / 60.0);
    // The count of repainted pixels is a running total, so any new repaint makes it larger than
    // the settled number.
    EXPECT_GT (box.getRepaintedPixels(), settled);
}

//==============================================================================
juce::Image snapshot (juce::Component& c)
{
    // The component is painted afresh into the image whether or not a repaint was asked for, so
    // this tests what it paints and not when.
    return c.createComponentSnapshot (c.getLocalBounds());
}

TEST_F (Editor, LayerBoxesShowEveryChangeOfSourceUnitAndSize)
{
    auto& box = editor->box (0);
    // The changes build on one another: the box is already empty when its unit and its size
    // change, so its frame and text alone have to show the difference.
    const std::pair<const char*, std::function<void()>> changes[] {
        { "another source", [&] { processor.setSource (0, velunde::SourceId::builtin (5)); waitForLoad (0); } },
        { "emptied", [&] { processor.setSource (0, velunde::SourceId::none()); waitForLoad (0); } },
        { "unit", [&] { box.scale *= 1.25f; } },
        { "size", [&] { box.setSize (box.getWidth() - 20, box.getHeight()); } },
    };
    for (const auto& [name, change] : changes)
    {
        const auto before = snapshot (box);
        change();
        EXPECT_FALSE (testing_support::samePixels (before, snapshot (box))) << name;
    }
}

TEST_F (Editor, CurvesFollowTheirParameters)
{
    struct Case { const char* id; float value; juce::Component* curve; };
    // Nothing is reset between the rows, so the filter type changes with the cutoff already at 300
    // and the resonance at 80. Each picture is compared with the one just before its own change.
    for (auto c : { Case { "cutoff", 300.0f, &editor->filterCurve }, Case { "reso", 80.0f, &editor->filterCurve },
                    Case { "ftype", 2.0f, &editor->filterCurve }, Case { "attack", 2.0f, &editor->envelopeCurve },
                    Case { "sustain", 10.0f, &editor->envelopeCurve } })
    {
        const auto before = snapshot (*c.curve);
        setPlain (processor, c.id, c.value);
        EXPECT_FALSE (testing_support::samePixels (before, snapshot (*c.curve))) << c.id;
    }
}

//==============================================================================
TEST_F (Editor, RippleDropsAreCappedAndAgeOnlyWhileTheOutputSounds)
{
    auto& ripple = editor->ripple;
    // Size 0 gives the shortest lifetime, 2 seconds, which keeps the number of steps below small.
    setPlain (processor, "size", 0.0f);
    render (1, { noteOn (60, 127) });
    ripple.step (0.05);
    ASSERT_EQ (ripple.getDrops().size(), 1u);
    EXPECT_FLOAT_EQ (ripple.getDrops()[0].strength, 1.0f);
    const auto age = ripple.getDrops()[0].age;

    for (int i = 0; i < 5; ++i)
        ripple.step (0.05);                   // nothing rendered: no peaks, no ageing
    EXPECT_FLOAT_EQ (ripple.getDrops()[0].age, age);

    // two seconds of sounding output at size 0, then the drop is gone
    for (int i = 0; i < 19; ++i)
    {
        // A drop ages by the time passed to step(), not by the length of the audio: these 256
        // samples last about 5 ms and merely show that the output sounds. Nineteen steps of 0.1 s
        // add 1.9 s, and the twentieth reaches the limit of 2 s.
        render (2);
        ripple.step (0.1);
    }
    ASSERT_EQ (ripple.getDrops().size(), 1u);
    render (2);
    ripple.step (0.1);
    EXPECT_TRUE (ripple.getDrops().empty());

    juce::MidiBuffer midi;
    // The 65 notes sit at samples 0 to 64 of a single block and so reach the view in one step.
    // Velocities alternate between 1 and 100.
    for (int i = 0; i < 65; ++i)
        midi.addEvent (noteOn (30 + i, i % 2 == 0 ? 1 : 100), i);
    juce::AudioBuffer<float> buffer (2, 128);
    processor.processBlock (buffer, midi);
    ripple.step (0.01);
    ASSERT_EQ (ripple.getDrops().size(), (size_t) velunde::RippleView::maxDrops);
    // Velocity 1 is less than 0.01 of the full range, so a strength of 0.15 is a floor and not a
    // proportion.
    EXPECT_FLOAT_EQ (ripple.getDrops()[0].strength, 0.15f);   // the softest notes still show
}

TEST_F (Editor, RippleLifetimeGlowAndGeometry)
{
    EXPECT_FLOAT_EQ (velunde::RippleView::lifetime (0.0f), 2.0f);
    EXPECT_FLOAT_EQ (velunde::RippleView::lifetime (100.0f), 16.0f);

    auto& ripple = editor->ripple;
    const auto area = ripple.innerArea();
    // On a straight line from note 10 to note 120 the middle would be 65. With 60 in the middle,
    // the view fits a narrower range of notes around 60, with the outer ones held at its edges.
    EXPECT_FLOAT_EQ (ripple.noteX (10), area.getX());
    EXPECT_FLOAT_EQ (ripple.noteX (120), area.getRight());
    EXPECT_FLOAT_EQ (ripple.noteX (60), area.getX() + area.getWidth() / 2.0f);

    render (4, { noteOn (60, 127) });
    ripple.step (0.016);
    const auto peak = ripple.getGlow();
    ASSERT_GT (peak, 0.0f);
    ripple.step (0.1);                       // silence taken: falls by 2.5 dt of the difference
    // The share lost is 2.5 * 0.1 = 0.25 of the distance to silence, which leaves 0.75 of the
    // peak.
    EXPECT_NEAR (ripple.getGlow(), peak * 0.75f, 1e-6f);
}

TEST_F (Editor, RippleRepaintsOnlyWhenSomethingMoves)
{
    auto& ripple = editor->ripple;
    ripple.step (0.016);
    const auto idle = ripple.getRepaintedPixels();
    for (int i = 0; i < 30; ++i)
        ripple.step (0.016);
    EXPECT_EQ (ripple.getRepaintedPixels(), idle) << "nothing plays";

    render (2, { noteOn (62) });
    ripple.step (0.016);
    EXPECT_GT (ripple.getRepaintedPixels(), idle);

    // No more audio: the glow dies away, then the held note and its resting drop cost nothing.
    auto settled = ripple.getRepaintedPixels();
    for (int i = 0; i < 200; ++i)
    {
        ripple.step (0.1);
        // The exchange stores the new total and returns the previous one, so the loop ends at the
        // first step that repainted nothing, and settled then holds the final total.
        if (std::exchange (settled, ripple.getRepaintedPixels()) == settled)
            break;
    }
    // At 0.75 per step of 0.1 s, a glow of 1 needs about 33 steps to fall below this, well within
    // the 200 allowed.
    EXPECT_LT (ripple.getGlow(), 1.0e-4f);
    for (int i = 0; i < 30; ++i)
        ripple.step (0.016);
    EXPECT_EQ (ripple.getRepaintedPixels(), settled);
    // The drop is still there because drops do not age without sounding output; it rests without
    // being repainted.
    EXPECT_EQ (ripple.getDrops().size(), 1u);
}


//==============================================================================
// A knob's ring shows the Vary model as it is, whatever changed it: an undo, a preset, a host's
// restore, a new editor; and its live dot shows each new note's draw.
TEST_F (Editor, VaryRingsFollowTheModelWhateverChangesIt)
{
    auto& vary = processor.getVaryModel();
    const auto index = vary.indexOf ("abyss");
    auto* knob = editor->knob ("abyss");
    ASSERT_NE (knob, nullptr);
    ASSERT_TRUE (ringReads (*knob, 0.0));

    // The depth is set directly on the model, so the test marks the undo points itself, one before
    // the change and one after it.
    processor.pushUndoState();
    vary.setDepth (index, 0.25f);
    processor.pushUndoState();
    EXPECT_TRUE (ringReads (*knob, 0.25));
    const auto withDepth = processor.captureState();

    processor.undo();
    EXPECT_TRUE (ringReads (*knob, 0.0)) << "undo";
    processor.redo();
    EXPECT_TRUE (ringReads (*knob, 0.25)) << "redo";

    processor.setCurrentProgram (1);
    EXPECT_TRUE (ringReads (*knob, 0.0)) << "program";

    // The program change has cleared the depth, so the captured state is put back before saving;
    // otherwise the preset would hold no depth to bring back.
    processor.applyState (withDepth);
    const auto preset = ambient::savePreset (processor, "Deep", "Pads").file;
    processor.setCurrentProgram (0);
    ASSERT_TRUE (ringReads (*knob, 0.0));
    EXPECT_TRUE (processor.loadUserPreset (preset)) << preset.getFullPathName();
    EXPECT_TRUE (ringReads (*knob, 0.25)) << "user preset";

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    // The state was taken with the depth at 0.25. Switching to a program without depth first makes
    // sure that the restore, and not the old value, fills the ring.
    processor.setCurrentProgram (0);
    ASSERT_TRUE (ringReads (*knob, 0.0));
    processor.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_TRUE (ringReads (*knob, 0.25)) << "restore";

    processor.editorBeingDeleted (editor.get());
    editor = std::make_unique<velunde::VelundeEditor> (processor);
    // The old pointer led into the editor that has just been destroyed, so the knob has to be
    // looked up again.
    knob = editor->knob ("abyss");
    // Read without pumping messages and with a fallback of -1, so a property that has not been
    // written yet fails here. The value 0.25 is exact in binary, which allows a strict comparison.
    EXPECT_DOUBLE_EQ ((double) knob->slider.getProperties().getWithDefault (zt::props::varyRange, -1.0), 0.25)
        << "a new editor shows the depth before its first tick";

    // Every note draws a new offset; the dot shows the last one.
    std::vector<double> shown;
    for (int note = 60; note < 66; ++note)
    {
        render (2, { testing_support::noteOn (note) });
        const auto drawn = (double) vary.getLastDraw (index);
        const auto& props = knob->slider.getProperties();
        // The dot follows with the editor's next updates, so messages are pumped for up to two
        // seconds. A property that was never written reads as 9 and cannot pass for a draw of 0.
        for (int i = 0; i < 100 && std::abs ((double) props.getWithDefault (zt::props::varyLive, 9.0) - drawn) > 1.0e-6; ++i)
            pumpMessages (20);
        EXPECT_NEAR ((double) props.getWithDefault (zt::props::varyLive, 9.0), drawn, 1.0e-6) << note;
        shown.push_back (drawn);
    }
    std::sort (shown.begin(), shown.end());
    // std::unique removes equal neighbours only, hence the sort before it. Of the six draws at
    // least four must differ, which leaves room for a chance repeat.
    EXPECT_GT (std::unique (shown.begin(), shown.end()) - shown.begin(), 3) << "the dot moves from note to note";
}

} // namespace
