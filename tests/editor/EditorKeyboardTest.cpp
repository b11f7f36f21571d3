// The editor without a mouse: keys on knobs and buttons, typed values, the Tab order, and what
// a screen reader is told, read through JUCE's own accessibility interfaces.

#include "editor/VelundeEditor.h"
#include "../support/TemporaryHome.h"
#include "../support/TestHelpers.h"

using namespace testing_support;

namespace
{

/** Counts a parameter's change gestures as a host sees them. */
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    // The listener is added here and removed in the destructor, and the parameter is held by
    // reference, so the parameter must outlive the counter. In the tests the counter is a local
    // and the parameter belongs to the fixture's processor.
    explicit GestureCounter (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~GestureCounter() override { parameter.removeListener (this); }
    void parameterValueChanged (int, float) override {}
    // The conditional yields a reference to one of the two counters, so the increment lands in the
    // member itself. JUCE passes true when a gesture begins and false when it ends.
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begun : ended); }

    juce::AudioProcessorParameter& parameter;
    int begun = 0, ended = 0;
};

// Fixture with a real processor and a real editor in a desktop window. The tests hand key presses
// straight to components and then read the outcome from the processor's parameters, so a change
// that stops at the widget does not pass.
class Keyboard : public ::testing::Test
{
protected:
    Keyboard()
    {
        processor.prepareToPlay (48000.0, 256);
        editor = std::make_unique<velunde::VelundeEditor> (processor);
        // Accessibility handlers exist only for components in a window.
        editor->addToDesktop (0);
        // Keyboard focus needs a component that is showing in a window, so the editor is made
        // visible, and the messages this causes are pumped before a test asks who has the focus.
        editor->setVisible (true);
        pumpMessages (50);
    }

    ~Keyboard() override
    {
        // The processor is told first, while the pointer is still valid, because JUCE expects it
        // to have let go of its active editor before that editor's destructor runs.
        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }

    // The result of the lookup is dereferenced unchecked, so the id must name a knob the editor
    // has.
    ambient::Knob& knob (const char* id) { return *editor->knob (id); }
    // The knob's position from 0 to 1 along its travel, after whatever skew the slider applies.
    // Steps can then be compared as distances on the dial rather than in the parameter's units.
    double travel (const char* id) { return knob (id).slider.valueToProportionOfLength (knob (id).slider.getValue()); }
    // The text character is left at 0, so a handler has to recognise these presses by key code and
    // modifiers alone.
    static juce::KeyPress press (int code, int modifiers = 0) { return juce::KeyPress (code, juce::ModifierKeys (modifiers), 0); }

    // Members are constructed in this order and destroyed in reverse, so the temporary home is in
    // place before the processor is built and stays until the processor has gone.
    ScopedTemporaryHome home;
    velunde::VelundeProcessor processor;
    std::unique_ptr<velunde::VelundeEditor> editor;
};

//==============================================================================
TEST_F (Keyboard, KeysStepAKnobAlongItsTravelEachStepUndoable)
{
    // Both from and to are proportions of the travel, not values in the parameter's units.
    struct Case { int key; int modifiers; double from, to; };
    // An arrow moves 0.01 of the travel and a page key 0.1; Shift divides either by ten, giving
    // 0.001 and 0.01. Home and End go to the ends, and the last row presses Up at the top, where
    // nothing is left to move.
    const Case cases[] = {
        { juce::KeyPress::upKey, 0, 0.5, 0.51 },
        { juce::KeyPress::rightKey, 0, 0.5, 0.51 },
        { juce::KeyPress::downKey, 0, 0.5, 0.49 },
        { juce::KeyPress::leftKey, 0, 0.5, 0.49 },
        { juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0.5, 0.501 },
        { juce::KeyPress::pageUpKey, 0, 0.5, 0.6 },
        { juce::KeyPress::pageDownKey, 0, 0.5, 0.4 },
        { juce::KeyPress::pageDownKey, juce::ModifierKeys::shiftModifier, 0.5, 0.49 },
        { juce::KeyPress::homeKey, 0, 0.5, 0.0 },
        { juce::KeyPress::endKey, 0, 0.5, 1.0 },
        { juce::KeyPress::upKey, 0, 1.0, 1.0 },
    };

    auto& cutoff = knob ("cutoff");
    auto* parameter = findParameter (processor, "cutoff");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (press (c.key, c.modifiers).getTextDescription());
        cutoff.slider.setValue (cutoff.slider.proportionOfLengthToValue (c.from));
        // The undo point is taken once the knob stands at this row's start, so the undo below has
        // to lead back there and not to where the previous row ended.
        processor.pushUndoState();
        const auto before = getPlain (processor, "cutoff");
        // Created after the starting value is set and anew for each row, so the counts begin at
        // zero and cover the key press without the set-up.
        GestureCounter gestures (*parameter);

        // The key counts as handled even in the last row, where the knob cannot move; otherwise it
        // would travel on to the editor.
        EXPECT_TRUE (cutoff.slider.keyPressed (press (c.key, c.modifiers)));
        EXPECT_NEAR (travel ("cutoff"), c.to, 1.0e-6);
        // A key that changes nothing must not open a gesture, or a host would record an empty
        // edit. The exact comparison works because the table writes both numbers as the same
        // literal.
        EXPECT_EQ (gestures.begun, c.from == c.to ? 0 : 1);
        EXPECT_EQ (gestures.ended, gestures.begun);

        processor.undo();
        EXPECT_FLOAT_EQ (getPlain (processor, "cutoff"), before) << "one undo step";
    }
}

TEST_F (Keyboard, DeleteReturnsAKnobToItsDefaultAndOtherKeysGoToTheEditor)
{
    auto& sustain = knob ("sustain");
    // The starting value must differ from the default of 85, or a Delete that did nothing would
    // pass.
    setPlain (processor, "sustain", 20.0f);
    EXPECT_TRUE (sustain.slider.keyPressed (press (juce::KeyPress::deleteKey)));
    EXPECT_FLOAT_EQ (getPlain (processor, "sustain"), 85.0f);

    // Return, space, letters and shortcuts are not the knob's: it leaves the value alone and
    // lets the key go on, so that Ctrl+Z reaches the editor.
    for (const auto& key : { press (juce::KeyPress::returnKey), press (juce::KeyPress::spaceKey), press ('a'),
                             press ('z', juce::ModifierKeys::commandModifier), press (juce::KeyPress::upKey, juce::ModifierKeys::altModifier) })
    {
        // Alt+Up is refused although Up alone steps the knob, so the key code by itself does not
        // decide; the modifiers count too.
        EXPECT_FALSE (sustain.slider.keyPressed (key)) << key.getTextDescription();
        EXPECT_FLOAT_EQ (getPlain (processor, "sustain"), 85.0f) << key.getTextDescription();
    }
}

TEST_F (Keyboard, CtrlZUndoesAndCtrlShiftZAndCtrlYRedo)
{
    processor.pushUndoState();
    const auto start = getPlain (processor, "cutoff");
    knob ("cutoff").slider.keyPressed (press (juce::KeyPress::pageDownKey));
    const auto moved = getPlain (processor, "cutoff");
    // Without a real change, the comparisons after undo and redo would hold whatever the shortcuts
    // did.
    ASSERT_NE (moved, start);

    // JUCE's commandModifier is Ctrl on Windows and Linux and Cmd on macOS, so the same presses
    // serve there too.
    EXPECT_TRUE (editor->keyPressed (press ('z', juce::ModifierKeys::commandModifier)));
    EXPECT_FLOAT_EQ (getPlain (processor, "cutoff"), start);
    EXPECT_TRUE (editor->keyPressed (press ('Z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier)));
    EXPECT_FLOAT_EQ (getPlain (processor, "cutoff"), moved);
    // Goes back to the start once more so that Ctrl+Y has something to redo; without it the value
    // would already equal moved and the next check would prove nothing.
    editor->keyPressed (press ('z', juce::ModifierKeys::commandModifier));
    EXPECT_TRUE (editor->keyPressed (press ('y', juce::ModifierKeys::commandModifier)));
    EXPECT_FLOAT_EQ (getPlain (processor, "cutoff"), moved);

    EXPECT_FALSE (editor->keyPressed (press ('z'))) << "a letter alone is not a shortcut";
    EXPECT_FLOAT_EQ (getPlain (processor, "cutoff"), moved);
}

//==============================================================================
TEST_F (Keyboard, ATypedValueIsReadInTheParametersUnitsAsOneGesture)
{
    struct Case { const char* id; const char* typed; float expected; };
    // The second entry has spaces on both sides, which must be ignored, and the last one is
    // negative, so the minus sign has to survive the reading.
    for (const auto& c : { Case { "cutoff", "440", 440.0f }, Case { "cutoff", " 2500.5 ", 2500.5f },
                           Case { "attack", "0.02", 0.02f }, Case { "tune", "-7", -7.0f } })
    {
        SCOPED_TRACE (juce::String (c.id) + " = " + c.typed);
        auto& k = knob (c.id);
        processor.pushUndoState();
        const auto before = getPlain (processor, c.id);
        GestureCounter gestures (*findParameter (processor, c.id));

        k.showValueEditor();
        ASSERT_NE (k.getValueEditor(), nullptr);
        EXPECT_TRUE (k.getValueEditor()->hasKeyboardFocus (false)) << "typing goes to the field at once";
        // The field may show a rounded number, so a thousandth of the value is allowed: 1 for a
        // value of 1000. For a value of 0 the tolerance is 0 as well, and the text must then read
        // as exactly 0.
        EXPECT_NEAR (k.getValueEditor()->getText().getFloatValue(), before, 1.0e-3f * std::abs (before)) << "it opens with the value";
        k.getValueEditor()->setText (c.typed);
        EXPECT_TRUE (k.commitValueEditor());

        // A commit that succeeds closes the field, whereas a refused one leaves it open for
        // correction.
        EXPECT_EQ (k.getValueEditor(), nullptr);
        // The tolerance is relative plus a small absolute part: about 0.00044 for 440, and about
        // 0.000001 for 0.02, where the relative part alone would be too tight for a float.
        EXPECT_NEAR (getPlain (processor, c.id), c.expected, 1.0e-6f * std::abs (c.expected) + 1.0e-6f);
        EXPECT_EQ (gestures.begun, 1);
        EXPECT_EQ (gestures.ended, 1);
        processor.undo();
        EXPECT_FLOAT_EQ (getPlain (processor, c.id), before) << "one undo step";
    }
}

TEST_F (Keyboard, AValueThatIsNoneKeepsTheFieldOpenAndSaysWhyEscapeCancels)
{
    auto& cutoff = knob ("cutoff");
    const auto before = getPlain (processor, "cutoff");

    // A unit after the number is refused just like a word, and so is an empty field. The entry 5
    // is a proper number but lies below the minimum of 20, so it gets the other reason.
    for (const auto& [typed, reason] : { std::pair { "loud", "not a number" }, { "440 Hz", "not a number" },
                                         { "5", "outside its range 20 to 20000" }, { "", "not a number" } })
    {
        // From the second round on the field is still open after the refused commit, so this also
        // covers asking for a field that is already there.
        cutoff.showValueEditor();
        cutoff.getValueEditor()->setText (typed);
        EXPECT_FALSE (cutoff.commitValueEditor()) << typed;
        ASSERT_NE (cutoff.getValueEditor(), nullptr) << typed;
        // The reason is read from the field's help text property and matched as a part of it, so
        // the wording around it may change without breaking the test.
        EXPECT_TRUE (cutoff.getValueEditor()->getProperties()["ztHelpText"].toString().contains (reason))
            << cutoff.getValueEditor()->getProperties()["ztHelpText"].toString();
        EXPECT_FLOAT_EQ (getPlain (processor, "cutoff"), before);
    }

    // A valid number is typed before cancelling, so that a cancel which committed by mistake would
    // show up as 440.
    cutoff.getValueEditor()->setText ("440");
    cutoff.hideValueEditor();
    EXPECT_EQ (cutoff.getValueEditor(), nullptr);
    EXPECT_FLOAT_EQ (getPlain (processor, "cutoff"), before) << "Escape keeps the value";
    EXPECT_TRUE (cutoff.slider.hasKeyboardFocus (false)) << "the keys go back to the knob";
}

//==============================================================================
TEST_F (Keyboard, TabGoesSectionBySectionAsTheLayoutPlacesThem)
{
    std::vector<juce::Component*> order;
    // The traverser is a temporary that is gone before the loop body runs, but it returns the list
    // by value and the loop keeps that list alive.
    for (auto* c : editor->createKeyboardFocusTraverser()->getAllComponents (editor.get()))
        order.push_back (c);

    const auto positionOf = [&] (juce::Component* c)
    {
        // A component that is not in the order gets order.size(), one past the last real index. It
        // therefore cannot come before anything, and the check of the help bar uses the same
        // number to show absence.
        return std::distance (order.begin(), std::find (order.begin(), order.end(), c));
    };
    const auto knobs = [this] (std::initializer_list<const char*> ids)
    {
        std::vector<juce::Component*> sliders;
        for (auto* id : ids)
            sliders.push_back (&knob (id).slider);
        // The sliders are returned, not the knobs around them, because the slider inside is what
        // takes the focus.
        return sliders;
    };

    std::vector<juce::Component*> expected { &editor->presetBar.previous, &editor->presetBar.name, &editor->presetBar.next,
                                             &editor->presetBar.save, &editor->randomBar.random };
    for (const auto& section : { knobs ({ "abyss", "size", "mix" }), knobs ({ "l1vol", "l1pan", "l2vol", "l2pan" }),
                                 knobs ({ "attack", "decay", "sustain", "release" }), knobs ({ "cutoff", "reso" }),
                                 std::vector<juce::Component*> { &editor->filterType.button (0), &editor->filterType.button (2) },
                                 knobs ({ "velsens", "tune", "width" }), knobs ({ "volume" }) })
        expected.insert (expected.end(), section.begin(), section.end());

    // Just the relative order of neighbours is compared, so controls that are not listed may sit
    // between two listed ones.
    for (size_t i = 1; i < expected.size(); ++i)
        EXPECT_LT (positionOf (expected[i - 1]), positionOf (expected[i]))
            << expected[i - 1]->getTitle() << " before " << expected[i]->getTitle();
    EXPECT_LT (positionOf (&editor->box (1).diceButton), positionOf (&knob ("abyss").slider)) << "the boxes come before the sections";
    EXPECT_EQ (positionOf (&editor->helpBar), (std::ptrdiff_t) order.size()) << "the help bar takes no focus";
}

TEST_F (Keyboard, SpacePressesTheFocusedButtonAndReturnOpensTheAmountsField)
{
    editor->presetBar.next.grabKeyboardFocus();
    ASSERT_TRUE (editor->presetBar.next.hasKeyboardFocus (false));
    // The key goes to the editor and not to the button, so what it does has to follow from which
    // component holds the focus.
    EXPECT_TRUE (editor->keyPressed (press (juce::KeyPress::spaceKey)));
    pumpMessages (50);   // a button's click arrives as a message
    EXPECT_EQ (processor.getPresetName(), processor.getProgramName (1));

    auto& amount = editor->randomBar.amountLabel;
    amount.grabKeyboardFocus();
    ASSERT_TRUE (amount.hasKeyboardFocus (false));
    EXPECT_TRUE (editor->keyPressed (press (juce::KeyPress::returnKey)));
    EXPECT_TRUE (amount.isBeingEdited());
    // Passing true throws away the field's contents and ends the edit, so no open text field takes
    // part in the checks that follow.
    amount.hideEditor (true);

    editor->grabKeyboardFocus();
    EXPECT_FALSE (editor->keyPressed (press (juce::KeyPress::returnKey))) << "Return on the editor itself does nothing";
    // The preset is still the one that Space selected, so Return did not press the arrow a second
    // time.
    EXPECT_EQ (processor.getPresetName(), processor.getProgramName (1));
}

TEST_F (Keyboard, ClicksLeaveButtonsWithoutTheFocusSoReturnCannotRepeatThem)
{
    // The casts give the braced list a single element type; pointers to different button classes
    // would not let the compiler deduce one.
    for (juce::Button* b : { static_cast<juce::Button*> (&editor->presetBar.previous), static_cast<juce::Button*> (&editor->presetBar.name),
                             static_cast<juce::Button*> (&editor->presetBar.save), static_cast<juce::Button*> (&editor->randomBar.random),
                             static_cast<juce::Button*> (&editor->filterType.button (1)), static_cast<juce::Button*> (&editor->box (0).diceButton) })
    {
        EXPECT_TRUE (b->getWantsKeyboardFocus()) << b->getTitle() << ": Tab reaches it";
        // Reaching a button with Tab and grabbing the focus on a click are separate settings in
        // JUCE, so both are checked.
        EXPECT_FALSE (b->getMouseClickGrabsKeyboardFocus()) << b->getTitle();
    }
    EXPECT_TRUE (knob ("cutoff").slider.getWantsKeyboardFocus());
    EXPECT_TRUE (editor->getWantsKeyboardFocus()) << "a click on the background gives the focus to the editor, not to a button";
}

//==============================================================================
TEST_F (Keyboard, KnobsReadAsSlidersWithTheirNameValueAndHelp)
{
    for (const auto* id : { "abyss", "cutoff", "l1pan", "attack", "velsens", "volume" })
    {
        SCOPED_TRACE (id);
        auto& k = knob (id);
        ASSERT_NE (k.getAccessibilityHandler(), nullptr);
        EXPECT_TRUE (k.getAccessibilityHandler()->isIgnored()) << "the slider inside speaks for the knob";

        auto* handler = k.slider.getAccessibilityHandler();
        ASSERT_NE (handler, nullptr);
        EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::slider);
        EXPECT_EQ (handler->getTitle(), k.getDisplayName());
        // Either text will do, since a control may offer its explanation as help or as a
        // description.
        EXPECT_TRUE (handler->getHelp().isNotEmpty() || handler->getDescription().isNotEmpty());
        auto* value = handler->getValueInterface();
        ASSERT_NE (value, nullptr);
        EXPECT_EQ (value->getCurrentValueAsString(), k.slider.getTextFromValue (k.slider.getValue()));
        EXPECT_FALSE (value->isReadOnly());
    }

    auto* value = knob ("cutoff").slider.getAccessibilityHandler()->getValueInterface();
    // Setting the value through the accessibility interface has to reach the parameter as well as
    // the slider, so the result is read from the processor.
    value->setValue (1000.0);
    EXPECT_NEAR (getPlain (processor, "cutoff"), 1000.0f, 0.5f) << "a screen reader can set it";
}

TEST_F (Keyboard, ButtonsChoicesAndBoxesReadWithTheirRolesTitlesAndActions)
{
    struct Case { juce::Component* component; juce::AccessibilityRole role; const char* title; };
    const Case cases[] = {
        { &editor->presetBar.previous, juce::AccessibilityRole::button, "Previous preset" },
        { &editor->presetBar.next, juce::AccessibilityRole::button, "Next preset" },
        { &editor->presetBar.save, juce::AccessibilityRole::button, "Save preset" },
        { &editor->presetBar.name, juce::AccessibilityRole::button, "Preset" },
        { &editor->randomBar.undo, juce::AccessibilityRole::button, "Undo" },
        { &editor->randomBar.redo, juce::AccessibilityRole::button, "Redo" },
        { &editor->randomBar.random, juce::AccessibilityRole::button, "Random" },
        { &editor->filterType, juce::AccessibilityRole::group, "Filter type" },
        { &editor->filterType.button (0), juce::AccessibilityRole::radioButton, "LP" },
        { &editor->filterType.button (2), juce::AccessibilityRole::radioButton, "HP" },
        { &editor->box (0), juce::AccessibilityRole::group, "A sample" },
        { &editor->box (1), juce::AccessibilityRole::group, "B sample" },
        { &editor->box (0).diceButton, juce::AccessibilityRole::button, "Random source" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.title);
        auto* handler = c.component->getAccessibilityHandler();
        ASSERT_NE (handler, nullptr);
        EXPECT_EQ (handler->getRole(), c.role);
        EXPECT_EQ (handler->getTitle(), c.title);
        // The two groups are containers and are not expected to offer a press, so the action is
        // asked of the buttons and radio buttons.
        if (c.role == juce::AccessibilityRole::button || c.role == juce::AccessibilityRole::radioButton)
        {
            EXPECT_TRUE (handler->getActions().contains (juce::AccessibilityActionType::press));
        }
    }

    EXPECT_TRUE (editor->filterType.button (0).getAccessibilityHandler()->getCurrentState().isChecked()) << "LP is chosen";
    EXPECT_FALSE (editor->filterType.button (1).getAccessibilityHandler()->getCurrentState().isChecked());

    for (int layer = 0; layer < 2; ++layer)
    {
        auto* value = editor->box (layer).getAccessibilityHandler()->getValueInterface();
        ASSERT_NE (value, nullptr);
        // The box may say more than the source's name, so the name has to be contained in the
        // value, not equal to it.
        EXPECT_TRUE (value->getCurrentValueAsString().contains (processor.getSourceName (layer)))
            << value->getCurrentValueAsString();
    }
}

TEST_F (Keyboard, EveryControlTheKeysReachHasATitle)
{
    for (auto* c : editor->createKeyboardFocusTraverser()->getAllComponents (editor.get()))
    {
        auto* handler = c->getAccessibilityHandler();
        // The assertion ends the test at the first control without a handler, because the checks
        // below dereference it.
        ASSERT_NE (handler, nullptr) << c->getName();
        EXPECT_TRUE (handler->getTitle().isNotEmpty()) << c->getName();
        EXPECT_NE (handler->getRole(), juce::AccessibilityRole::unspecified) << c->getName();
    }
}

//==============================================================================
TEST_F (Keyboard, ThePresetArrowsStayPutWhateverTheName)
{
    auto& bar = editor->presetBar;
    // Taken before any program change, these bounds are the reference for the whole test, so a
    // slow drift from name to name would show as well.
    const auto previous = bar.previous.getBounds(), next = bar.next.getBounds(), name = bar.name.getBounds();
    for (int program = 0; program < processor.getNumPrograms(); ++program)
    {
        processor.setCurrentProgram (program);
        pumpMessages (30);
        EXPECT_EQ (bar.previous.getBounds(), previous) << processor.getProgramName (program);
        EXPECT_EQ (bar.next.getBounds(), next) << processor.getProgramName (program);
    }
    // Six repeats of 15 characters make a name of 90, used to see whether the text can push the
    // arrow aside or widen its button.
    processor.setPresetName (juce::String::repeatedString ("Very long name ", 6));
    // Listeners are called before this returns, so the bar can be measured without pumping
    // messages first.
    processor.sendSynchronousChangeMessage();
    EXPECT_EQ (bar.next.getBounds(), next);
    EXPECT_EQ (bar.name.getBounds(), name);
    EXPECT_LE (bar.next.getRight(), bar.getWidth());
}

} // namespace
