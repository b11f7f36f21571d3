// The editor shell with the real instrument behind it, driven as a user would.

#include "editor/VelundeEditor.h"
#include "framework/GenericEditor.h"
#include "framework/PresetLibrary.h"
#include "framework/ParamChoice.h"
#include "../kit/KitTestSupport.h"
#include "../support/TemporaryHome.h"
#include "../support/TestHelpers.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <optional>
#include <thread>

using namespace testing_support;

namespace
{

// Tests the instrument's editor without putting it on the desktop: the tests call its components
// directly and read the effect from the processor, or change the processor and read the
// components. The Shell fixture prepares the processor, builds an editor on it and takes the
// editor down in its destructor. Button clicks and news of changes travel as messages, so tests
// pump the loop or wait for a result before they check. The tests after the Shell ones do without
// the fixture and cover single controls, the generic grid editor, and editors opened and closed
// while another thread renders audio.
class Shell : public ::testing::Test
{
protected:
    Shell()
    {
        processor.prepareToPlay (48000.0, 256);
        editor = std::make_unique<velunde::VelundeEditor> (processor);
    }

    // Takes the editor down by hand, because the processor must be told while the pointer is still
    // valid; leaving it to the unique_ptr alone would skip that call.
    ~Shell() override
    {
        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }

    // A snapshot of the parameters in plain units, keyed by ID, so two moments can be compared as
    // a whole or one parameter at a time. Parameters that are not RangedAudioParameter are left
    // out.
    std::map<juce::String, float> plainValues()
    {
        std::map<juce::String, float> values;
        for (auto* p : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
                values[ranged->getParameterID()] = getPlain (processor, ranged->getParameterID());
        return values;
    }

    ScopedTemporaryHome home;
    velunde::VelundeProcessor processor;
    std::unique_ptr<velunde::VelundeEditor> editor;
};

//==============================================================================
TEST_F (Shell, OpensAtTheDesignSizeAndResizesWithinLimitsKeepingItsAspect)
{
    EXPECT_EQ (editor->getWidth(), 872);
    EXPECT_EQ (editor->getHeight(), 592);
    EXPECT_TRUE (editor->isResizable());

    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    // The limits are 0.6 and 2.5 times the design size, in whole pixels: 872 * 0.6 = 523.2 gives
    // 523, 592 * 0.6 = 355.2 gives 355, and 872 * 2.5 = 2180.
    EXPECT_EQ (constrainer->getMinimumWidth(), 523);
    EXPECT_EQ (constrainer->getMinimumHeight(), 355);
    EXPECT_EQ (constrainer->getMaximumWidth(), 2180);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1480);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 872.0 / 592.0);

    struct Case { int w, h; };
    // One size below the minimum, one above the maximum, one far too wide for the aspect (1300 /
    // 600 is about 2.17 against 1.47), and one that already fits it (1000 / 679 is about 1.473).
    for (auto c : { Case { 100, 100 }, Case { 5000, 3000 }, Case { 1300, 600 }, Case { 1000, 679 } })
    {
        editor->setBoundsConstrained ({ 0, 0, c.w, c.h });
        EXPECT_GE (editor->getWidth(), 523) << c.w;
        EXPECT_LE (editor->getWidth(), 2180) << c.w;
        // Whole pixels cannot hold the ratio exactly, hence the tolerance: 523 / 355 is 1.4732
        // where 872 / 592 is 1.4730.
        EXPECT_NEAR ((double) editor->getWidth() / editor->getHeight(), 872.0 / 592.0, 0.01) << c.w;
    }
}

TEST_F (Shell, ChildrenFollowTheScale)
{
    // Both ends of the allowed size range, the design size, and one scale between.
    for (auto scale : { 0.6f, 1.0f, 1.5f, 2.5f })
    {
        editor->setSize (juce::roundToInt (872 * scale), juce::roundToInt (592 * scale));
        const auto& layout = editor->layoutResult();

        // The expected bounds come from the editor's own layout at its own scale, so this checks
        // that components were placed where the layout says, not that the layout itself is right.
        for (auto* id : { "abyss", "l2pan", "volume" })
            EXPECT_EQ (editor->knob (id)->getBounds(), layout.pixelBounds (id, editor->getScale())) << id << " " << scale;
        EXPECT_EQ (editor->filterType.getBounds(), layout.pixelBounds ("ftype", editor->getScale()));

        const auto* dice = editor->getSectionDice().button ("envelope$dice");
        ASSERT_NE (dice, nullptr);
        EXPECT_EQ (dice->getBounds(), layout.pixelBounds ("envelope$dice", editor->getScale()));

        EXPECT_EQ (editor->helpBar.getBottom(), editor->getHeight());
        EXPECT_LE (editor->presetBar.getRight(), editor->randomBar.getX()) << scale;
        // The cast drops the fraction: near scale 0.6 the product is about 21.6 and the content
        // starts at 21.
        EXPECT_EQ (editor->getContentArea().getY(), (int) (36 * editor->getScale()));
    }
}

//==============================================================================
TEST_F (Shell, APartOfTheWindowPaintsAsTheWholeWindowPaintsThere)
{
    // Each case is a scale and a clip in design units. The last clip hangs over the corner of the
    // 872 by 592 window, and the 1.5 case has edges that fall between pixels.
    const std::pair<float, juce::Rectangle<int>> cases[] {
        { 1.0f, { 30, 230, 330, 50 } }, { 1.0f, { 0, 0, 7, 5 } }, { 2.0f, { 431, 97, 200, 121 } },
        { 1.5f, { 101, 303, 77, 55 } }, { 1.0f, { 860, 580, 40, 40 } },
    };
    for (const auto& [scale, clip] : cases)
    {
        // Paints the editor's own background, without its children, into a fresh image, either
        // whole or through a clip. The capture names scale explicitly because a C++17 lambda
        // cannot capture a structured binding by default.
        const auto paint = [&, scale = scale] (std::optional<juce::Rectangle<int>> only)
        {
            return kit_testing::render (juce::roundToInt (872.0f * scale), juce::roundToInt (592.0f * scale), [&] (juce::Graphics& g)
            {
                // The transform goes on before the clip, so the clip is read in design units like
                // the painting. The other way round it would cut out a different area at any scale
                // but 1.
                g.addTransform (juce::AffineTransform::scale (scale));
                if (only.has_value())
                    g.reduceClipRegion (*only);
                editor->paint (g);
            });
        };
        const auto whole = paint (std::nullopt);
        const auto part = paint (clip);
        // The clip in image pixels, rounded outwards and kept inside the image. For the 1.5 case,
        // x = 101 * 1.5 = 151.5 becomes column 151; for the last case only 12 by 12 pixels remain.
        const auto device = (clip.toFloat() * scale).getSmallestIntegerContainer().getIntersection (whole.getBounds());
        int differing = 0;
        for (int y = device.getY(); y < device.getBottom(); ++y)
            for (int x = device.getX(); x < device.getRight(); ++x)
                differing += part.getPixelAt (x, y) != whole.getPixelAt (x, y) ? 1 : 0;
        EXPECT_EQ (differing, 0) << scale << " " << clip.toString();
        // With no pixels to compare, the count above would be 0 and the case would pass without
        // testing anything.
        EXPECT_FALSE (device.isEmpty());
    }
}

TEST_F (Shell, PresetBarStepsAndOpensItsMenuAndDialog)
{
    EXPECT_EQ (editor->presetBar.name.getButtonText(), "Init");

    // A click and the bar's news of the change both come by message, which a busy machine
    // may deliver late.
    editor->presetBar.next.triggerClick();
    waitUntil ([&] { return editor->presetBar.name.getButtonText() == processor.getProgramName (1); });
    EXPECT_EQ (processor.getPresetName(), processor.getProgramName (1));
    EXPECT_EQ (editor->presetBar.name.getButtonText(), processor.getProgramName (1));

    // The first step goes back from program 1 to program 0, the second wraps to the end. The
    // temporary home holds no user presets, so the end of the list is the last program.
    editor->presetBar.previous.triggerClick();
    editor->presetBar.previous.triggerClick();
    const auto last = processor.getProgramName (processor.getNumPrograms() - 1);
    waitUntil ([&] { return processor.getPresetName() == last; });
    EXPECT_EQ (processor.getPresetName(), last);

    int menus = 0, dialogs = 0;
    // Swapping the callbacks before the clicks keeps a real menu and dialog from opening; the
    // counters show that each button reaches its own callback once.
    editor->presetBar.showMenu = [&] { ++menus; };
    editor->presetBar.showSaveDialog = [&] { ++dialogs; };
    editor->presetBar.name.triggerClick();
    editor->presetBar.save.triggerClick();
    waitUntil ([&] { return menus == 1 && dialogs == 1; });
    EXPECT_EQ (menus, 1);
    EXPECT_EQ (dialogs, 1);
}

TEST_F (Shell, PresetMenuChoiceLoadsTheProgram)
{
    const auto entries = ambient::combinedPresetList (processor);
    const ambient::PresetMenuActions none;
    // Menu ids count from 1, so 3 stands for entries[2]. The empty actions do no harm, as an id
    // that picks an entry does not need them.
    ambient::handlePresetMenuResult (processor, 3, entries, none);
    waitUntil ([&] { return editor->presetBar.name.getButtonText() == entries[2].name; });
    EXPECT_EQ (editor->presetBar.name.getButtonText(), entries[2].name);
}

//==============================================================================
TEST_F (Shell, RandomBarEnablesUndoAtOnceAndAfterAKnobTurn)
{
    auto& bar = editor->randomBar;
    // Lets messages left from building the editor arrive first, so the buttons show their settled
    // state.
    pumpMessages();
    EXPECT_FALSE (bar.undo.isEnabled());
    EXPECT_FALSE (bar.redo.isEnabled());

    bar.random.triggerClick();
    pumpMessages();
    EXPECT_TRUE (bar.undo.isEnabled());

    bar.undo.triggerClick();
    pumpMessages();
    EXPECT_TRUE (bar.redo.isEnabled());
}

TEST_F (Shell, RandomAmountLabelTakesTypedPercentages)
{
    auto& label = editor->randomBar.amountLabel;
    EXPECT_TRUE (label.isVisible());
    EXPECT_FALSE (editor->randomBar.amount.isVisible());
    EXPECT_EQ (label.getText(), "30 %");

    // Typed text is a percentage, limited to 0 to 100, and text without a number counts as 0. The
    // amount keeps the fraction that the label rounds away: 12.4 % is stored as 0.124 and shown as
    // 12 %. The case with no number follows a nonzero amount, so its 0 must have been written and
    // is not just left over.
    struct Case { const char* typed; float amount; const char* shown; };
    const Case cases[] { { "45", 0.45f, "45 %" }, { "150", 1.0f, "100 %" }, { "-3", 0.0f, "0 %" },
                         { "12.4 %", 0.124f, "12 %" }, { "lots", 0.0f, "0 %" } };
    for (auto& c : cases)
    {
        // The synchronous notification runs the label's handler inside this call, so the checks
        // below need no message pumping.
        label.setText (c.typed, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (processor.getRandomAmount(), c.amount) << c.typed;
        EXPECT_EQ (label.getText(), c.shown) << c.typed;
    }
}

//==============================================================================
TEST_F (Shell, SectionDiceMoveOnlyTheirVisibleRandomisableParametersAsOneStep)
{
    const auto& dice = editor->getSectionDice();
    EXPECT_EQ (dice.collect ("envelope", true), juce::StringArray ({ "attack", "decay", "sustain", "release" }));
    // "mix" stays out of Random, so the Abyss dice leave it alone
    EXPECT_EQ (dice.collect ("abyss-section", true), juce::StringArray ({ "abyss", "size" }));
    EXPECT_EQ (dice.collect ("filter-section", true), juce::StringArray ({ "cutoff", "reso", "ftype" }));
    // every section with something to move has its button; output holds only "volume", which Random skips
    EXPECT_EQ (dice.button ("output-section$dice"), nullptr);
    EXPECT_NE (dice.button ("layers$dice"), nullptr);

    // A hidden knob drops out of its section's dice, so release must hold still below although
    // collect listed it above.
    editor->knob ("release")->setVisible (false);
    processor.setRandomAmount (1.0f);
    const auto before = plainValues();
    const auto undoIndex = processor.getUndoHistory().getIndex();

    dice.button ("envelope$dice")->triggerClick();
    pumpMessages();
    const auto after = plainValues();

    int moved = 0;
    for (auto& [id, value] : after)
    {
        // Release is missing here on purpose: it is hidden, so it has to keep its value like the
        // parameters of other sections.
        const auto inSection = id == "attack" || id == "decay" || id == "sustain";
        if (! inSection)
        {
            EXPECT_EQ (value, before.at (id)) << id;
        }
        moved += value != before.at (id) ? 1 : 0;
    }
    // Two of the three are enough, which leaves room for one draw that lands on the value it
    // started from.
    EXPECT_GE (moved, 2);

    processor.undo();
    // A single undo has to bring back every parameter exactly, which it could not do if each one
    // had been its own step.
    EXPECT_EQ (plainValues(), before);
    EXPECT_LE (processor.getUndoHistory().getIndex(), undoIndex + 1);
}

//==============================================================================
TEST_F (Shell, AltDragOfAKnobsVaryRangeIsUndoable)
{
    auto* knob = editor->knob ("cutoff");
    ASSERT_NE (knob, nullptr);
    ASSERT_TRUE (knob->hasVary());
    const auto index = processor.getVaryModel().indexOf ("cutoff");
    // Starts from no depth, so the values after the drag, the undo and the redo can be told apart.
    EXPECT_EQ (processor.getVaryModel().getDepth (index), 0.0f);

    auto& slider = knob->slider;
    const auto mods = juce::ModifierKeys (juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier);
    const juce::Point<float> down { 10.0f, 20.0f };
    slider.mouseDown (kit_testing::mouseEvent (slider, down, mods, down));
    // A drag of 100 pixels upwards with Alt held is worth a depth of 0.25, which the caption shows
    // as 25 % while the button is down.
    slider.mouseDrag (kit_testing::mouseEvent (slider, down.translated (0.0f, -100.0f), mods, down));
    pumpMessages (100);
    // The literal is in two pieces because a hex escape takes in all the hex digits after it and
    // would swallow the 2 and the 5.
    EXPECT_EQ (knob->getCaption(), juce::String (juce::CharPointer_UTF8 ("Vary \xc2\xb1" "25 %")));
    slider.mouseUp (kit_testing::mouseEvent (slider, down.translated (0.0f, -100.0f), mods, down));
    pumpMessages();

    // Read after mouseUp, when the caption has gone back to the knob's name and the whole drag
    // counts as one undoable step.
    EXPECT_FLOAT_EQ (processor.getVaryModel().getDepth (index), 0.25f);
    EXPECT_TRUE (editor->randomBar.undo.isEnabled());
    EXPECT_EQ (knob->getCaption(), "Cutoff");

    processor.undo();
    EXPECT_FLOAT_EQ (processor.getVaryModel().getDepth (index), 0.0f);
    processor.redo();
    EXPECT_FLOAT_EQ (processor.getVaryModel().getDepth (index), 0.25f);
}

//==============================================================================
TEST_F (Shell, DropsLoadAudioFilesByHalfAndRefuseEverythingElse)
{
    TemporaryFolder folder;
    // The upper-case extension checks that files are recognised whatever the case of their ending.
    const auto wav = folder.get().getChildFile ("tone.WAV");
    {
        juce::AudioBuffer<float> buffer (1, 4800);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (0, i, 0.5f * std::sin ((float) i * 0.05f));
        juce::WavAudioFormat format;
        // The writer owns the stream and completes the WAV header when it is destroyed, so the
        // enclosing block has to end before anything reads the file.
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::FileOutputStream (wav), 48000.0, 1, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    }
    const auto text = folder.get().getChildFile ("notes.txt");
    text.replaceWithText ("not audio");
    // A folder with an audio file's name, and below it a path with an audio extension but no file:
    // the extension alone must not be enough.
    const auto sub = folder.get().getChildFile ("sounds.wav");
    sub.createDirectory();
    const auto missing = folder.get().getChildFile ("gone.flac");

    const auto a = processor.getSources().getSourceId (0), b = processor.getSources().getSourceId (1);
    const juce::StringArray refused { text.getFullPathName(), sub.getFullPathName(), missing.getFullPathName() };
    EXPECT_FALSE (editor->isInterestedInFileDrag (refused));
    editor->filesDropped (refused, 10, 300);
    EXPECT_EQ (processor.getSources().getSourceId (0), a);
    EXPECT_EQ (processor.getSources().getSourceId (1), b);

    // One loadable file among others makes the drag welcome, and the drop then passes over the
    // text file.
    const juce::StringArray mixed { text.getFullPathName(), wav.getFullPathName() };
    EXPECT_TRUE (editor->isInterestedInFileDrag (mixed));

    // At the design width of 872, x = 800 lies in the right half and marks box-b, while x = 100
    // lies in the left half and marks box-a.
    editor->fileDragMove (mixed, 800, 300);
    EXPECT_EQ (editor->getDropHighlight(), editor->layoutResult().pixelBounds ("box-b", 1.0f));
    editor->fileDragMove (mixed, 100, 300);
    EXPECT_EQ (editor->getDropHighlight(), editor->layoutResult().pixelBounds ("box-a", 1.0f));
    editor->fileDragExit (mixed);
    EXPECT_TRUE (editor->getDropHighlight().isEmpty());

    editor->filesDropped (mixed, 800, 300);
    EXPECT_TRUE (editor->getDropHighlight().isEmpty());
    // The source's id is the full path of the dropped file. The other source has to keep the id it
    // had before.
    EXPECT_EQ (processor.getSources().getSourceId (1).toString(), wav.getFullPathName());
    EXPECT_EQ (processor.getSources().getSourceId (0), a);

    editor->filesDropped ({ wav.getFullPathName() }, 100, 300);
    EXPECT_EQ (processor.getSources().getSourceId (0).toString(), wav.getFullPathName());
}

//==============================================================================
TEST (ParameterControls, PlainKnobAndChoiceSizes)
{
    ScopedTemporaryHome home;
    velunde::VelundeProcessor processor;

    // With no name given, the knob takes its name from the parameter.
    ambient::Knob knob (processor, "decay", {});
    EXPECT_EQ (knob.getDisplayName(), "Decay");
    EXPECT_EQ (knob.label.getText(), "Decay");
    knob.setSize (100, 110);
    EXPECT_EQ (knob.label.getHeight(), 15);
    EXPECT_EQ (knob.slider.getWidth(), 66);
    EXPECT_EQ (knob.slider.getHeight(), 66);
    // The name takes 15 pixels at the bottom with a gap of 3 above it, so the dial ends at 92 and,
    // being 66 high, starts at 26.
    EXPECT_EQ (knob.slider.getBottom(), 110 - 15 - 3);

    // An ID that no parameter has still gives a usable knob: it shows the name passed in and has
    // no Vary.
    ambient::Knob unknown (processor, "nothing", "Ghost");
    EXPECT_FALSE (unknown.hasVary());
    EXPECT_EQ (unknown.getDisplayName(), "Ghost");

    ambient::ParamChoice choice (processor, "ftype");
    choice.setSize (80, 60);
    EXPECT_EQ (choice.label.getHeight(), 20);
    EXPECT_EQ (choice.box.getHeight(), 32);
    EXPECT_EQ (choice.box.getNumItems(), 3);
    EXPECT_EQ (choice.label.getText(), "Filter Type");
}

TEST (ParameterControls, PillRoundsOnlyValuesOfTenAndMore)
{
    struct Case { const char* text; bool rounds; };
    // The size of the number as shown decides, without its sign or unit: -15.0 rounds, and 20.00
    // kHz is judged as 20, not as 20000.
    for (auto c : { Case { "0.02 s", false }, Case { "1.50 s", false }, Case { "85.0 %", true },
                    Case { "20.00 kHz", true }, Case { "-15.0", true }, Case { "0.00 st", false } })
        EXPECT_EQ (ambient::Knob::roundsInPill (c.text), c.rounds) << c.text;
}

TEST (ParameterControls, NamesNarrowToTheirKnobOnly)
{
    // Too wide for 30 pixels at height 10.3, so the font has to shrink; half a pixel is allowed
    // over. The shorter name below fits its 60 pixels and keeps the full height.
    const auto wide = ambient::Knob::nameFont ("Release", 10.3f, 30.0f);
    EXPECT_LE (wide.getStringWidthFloat ("Release"), 30.5f);
    EXPECT_LT (wide.getHeight(), 10.3f);
    EXPECT_FLOAT_EQ (ambient::Knob::nameFont ("Mix", 10.3f, 60.0f).getHeight(), 10.3f);
}

TEST (GenericShell, GridOfEveryParameter)
{
    ScopedTemporaryHome home;
    velunde::VelundeProcessor processor;
    ambient::GenericEditor editor (processor);

    // eighteen controls: six columns, three rows
    EXPECT_EQ (editor.getControls().size(), 18);
    EXPECT_EQ (editor.getColumns(), 6);
    EXPECT_EQ (editor.getRows(), 3);
    EXPECT_EQ (editor.getDesignWidth(), 900);
    // Each of the three rows takes 122 and the rest of the window 102, which makes 468.
    EXPECT_EQ (editor.getDesignHeight(), 122 * 3 + 102);
    EXPECT_EQ (editor.getWidth(), 900);
    EXPECT_NE (dynamic_cast<ambient::ParamChoice*> (editor.getControls()[8]), nullptr);
    // The editor is a local declared after the processor, so it is destroyed first; the processor
    // is told while it still exists.
    processor.editorBeingDeleted (&editor);
}

//==============================================================================
TEST (EditorLifetime, OpenedAndClosedWhileAudioRenders)
{
    ScopedTemporaryHome home;
    // The factory passed in is what createEditorIfNeeded uses further down, so the editors are
    // made through the processor as a host would make them.
    velunde::VelundeProcessor processor { velunde::VelundeEditor::create };
    processor.prepareToPlay (48000.0, 128);

    // With Vary depths every note draws on the audio thread, and the open editor shows the draws.
    for (int i = 0; i < processor.getVaryModel().size(); i += 2)
        processor.getVaryModel().setDepth (i, 0.5f);

    // These two are shared with the audio thread, which is why they are atomic: one tells it to
    // stop, the other proves that it rendered.
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 128);
        juce::MidiBuffer midi;
        int n = 0;
        while (running)
        {
            midi.clear();
            // A new note every 40 blocks, about 107 ms of audio at 48 kHz, placed at sample 3. The
            // pitch climbs from 48 to 71 and starts over.
            if (n % 40 == 0)
                midi.addEvent (noteOn (48 + (n / 40) % 24), 3);
            processor.processBlock (buffer, midi);
            ++n;
            ++blocks;
        }
    });

    for (int i = 0; i < 12; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        // A new size each round: the scale goes from 0.6 to 1.35 in steps of 0.15 and then
        // repeats.
        editor->setSize (juce::roundToInt (872 * (0.6 + 0.15 * (i % 6))), juce::roundToInt (592 * (0.6 + 0.15 * (i % 6))));
        // The snapshot paints the whole editor now, while the other thread is rendering, without
        // needing a window.
        const auto image = editor->createComponentSnapshot (editor->getLocalBounds());
        EXPECT_TRUE (image.isValid());
        pumpMessages (30);
        // Without this call the processor would go on holding the old pointer, and the next
        // createEditorIfNeeded would return an editor already freed.
        processor.editorBeingDeleted (editor.get());
    }

    // The thread uses the processor and the locals above by reference, so it has to be joined
    // before any of them goes.
    running = false;
    audio.join();
    EXPECT_GT (blocks.load(), 0);
    EXPECT_EQ (processor.getActiveEditor(), nullptr);
}

} // namespace
