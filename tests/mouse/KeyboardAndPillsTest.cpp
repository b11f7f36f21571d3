// The standalone application under a real pointer and keyboard, for what the keys, the value
// pills, the preset arrows and the save dialog do. Where a control is comes from the same editor
// built in this process; what a gesture did is read from the state the application saves as it
// closes, and from the preset files it writes.

#include "LiveApp.h"
#include "Pointer.h"
#include "editor/VelundeEditor.h"
#include "../support/TestHelpers.h"

// Last: the X11 headers define names (None, Bool) that nothing after them may use.
#include "../host/ScreenGrab.h"

using namespace testing_support;

namespace
{

constexpr int designWidth = 872, designHeight = 592;
const juce::Point<int> away { 2380, 1580 };   // off the window, on the bare desktop

class Keys : public ::testing::Test
{
protected:
    Keys()
    {
        processor.prepareToPlay (48000.0, 128);
        editor = std::make_unique<velunde::VelundeEditor> (processor);
        editor->setSize (designWidth, designHeight);
    }

    ~Keys() override { processor.editorBeingDeleted (editor.get()); }

    void SetUp() override
    {
        mouse::launchForTest (app, away);
        if (HasFatalFailure())
            return;
        pumpMessages (300);
    }

    juce::Point<int> onScreen (juce::Component& c, juce::Point<int> inComponent) const
    {
        return app->toScreen (editor->getLocalPoint (&c, inComponent));
    }
    juce::Point<int> centreOf (juce::Component& c) const { return onScreen (c, c.getLocalBounds().getCentre()); }
    juce::Point<int> knobCentre (const char* id) const { return centreOf (editor->knob (id)->slider); }
    /** The middle of a knob's value pill (the envelope's knobs have role 2). */
    juce::Point<int> pillOf (const char* id) const
    {
        auto& k = *editor->knob (id);
        const auto metrics = zt::knobRoleMetrics (2);
        const auto u = (float) k.getWidth() / metrics.cellWidth;
        return onScreen (k, { k.getWidth() / 2, juce::roundToInt (u * (metrics.valueTop + metrics.valueHeight / 2.0f)) });
    }

    /** Keys in xdotool's names, one after another, with a pause for the application. */
    static void keys (const juce::StringArray& names)
    {
        for (const auto& k : names)
        {
            mouse::key (k);
            pumpMessages (80);
        }
    }

    /** A click where nothing takes it: the editor itself gets the keyboard focus. */
    void focusTheEditor() { mouse::click (app->toScreen ({ 60, 18 })); pumpMessages (150); }

    /** The sound the application saved as it closed, in a processor of its own. */
    std::unique_ptr<velunde::VelundeProcessor> quit()
    {
        mouse::moveTo (away);
        const auto state = app->quit();
        EXPECT_GT (state.getSize(), 0u) << "the application saved no state on closing";
        auto saved = std::make_unique<velunde::VelundeProcessor>();
        saved->setStateInformation (state.getData(), (int) state.getSize());
        return saved;
    }

    /** A knob's place along its travel, 0..1, for a plain value. */
    double travelOf (const char* id, float plain) const
    {
        return editor->knob (id)->slider.valueToProportionOfLength (plain);
    }

    juce::File presetFile (const juce::String& name) const
    {
        return app->homeFolder().getChildFile ("Documents/Lumetra Sounds/Presets/Velunde").getChildFile (name + ".ztpreset");
    }

    velunde::VelundeProcessor processor;
    std::unique_ptr<velunde::VelundeEditor> editor;
    std::unique_ptr<mouse::LiveApp> app;
};

/** Whether every parameter of the saved sound is the program's. */
testing::AssertionResult soundsLikeProgram (velunde::VelundeProcessor& saved, int program)
{
    velunde::VelundeProcessor reference;
    reference.setCurrentProgram (program);
    for (auto* p : reference.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
        {
            const auto id = ranged->getParameterID();
            if (std::abs (getPlain (saved, id) - getPlain (reference, id)) > 1.0e-3f * (1.0f + std::abs (getPlain (reference, id))))
                return testing::AssertionFailure() << id << " is " << getPlain (saved, id) << ", not "
                                                   << reference.getProgramName (program) << "'s " << getPlain (reference, id);
        }
    return testing::AssertionSuccess();
}

//==============================================================================
TEST_F (Keys, ThePresetArrowsStayUnderThePointerFromOneNameToTheNext)
{
    // Aimed once, at the arrow as it stands under "Init": every click lands on it.
    const auto next = centreOf (editor->presetBar.next);
    for (int i = 0; i < 2; ++i)
    {
        mouse::click (next);
        pumpMessages (400);
    }
    mouse::key ("Escape");   // a menu opened by a click that missed would take the next clicks
    auto saved = quit();
    EXPECT_TRUE (soundsLikeProgram (*saved, 2)) << "two steps from Init";
}

TEST_F (Keys, ReturnAfterAClickOnAKnobChangesNothing)
{
    mouse::click (knobCentre ("cutoff"));
    pumpMessages (200);
    keys ({ "Return", "space", "Return" });
    focusTheEditor();
    keys ({ "Return", "space" });

    auto saved = quit();
    EXPECT_TRUE (soundsLikeProgram (*saved, 0)) << "still Init";
}

TEST_F (Keys, TabReachesAKnobWhoseArrowsStepItAndCtrlZTakesAStepBack)
{
    // As many Tabs as the knob's place in the editor's own focus order, counted from the editor.
    const auto order = editor->createKeyboardFocusTraverser()->getAllComponents (editor.get());
    const auto place = std::find (order.begin(), order.end(), &editor->knob ("abyss")->slider);
    ASSERT_NE (place, order.end());

    focusTheEditor();
    for (auto i = order.begin(); i <= place; ++i)
        keys ({ "Tab" });
    keys ({ "Up", "Up", "Up", "ctrl+z", "shift+Down", "Page_Up" });

    auto saved = quit();
    const auto start = travelOf ("abyss", getPlain (processor, "abyss"));
    EXPECT_NEAR (travelOf ("abyss", getPlain (*saved, "abyss")), start + 0.02 - 0.001 + 0.1, 1.0e-3)
        << "two steps up, a fine one down and a page up";
    EXPECT_FLOAT_EQ (getPlain (*saved, "size"), getPlain (processor, "size")) << "its neighbour stays";
}

TEST_F (Keys, ADoubleClickOnAPillTakesATypedValueEscapeCancelsOne)
{
    mouse::click (pillOf ("attack"), 2);
    pumpMessages (300);
    keys ({ "ctrl+a", "0", "period", "5", "Return" });

    mouse::click (pillOf ("release"), 2);
    pumpMessages (300);
    keys ({ "ctrl+a", "9", "Escape" });

    mouse::click (pillOf ("decay"), 2);
    pumpMessages (300);
    keys ({ "ctrl+a", "l", "o", "u", "d", "Return", "Escape" });

    auto saved = quit();
    EXPECT_NEAR (getPlain (*saved, "attack"), 0.5f, 1.0e-4f);
    EXPECT_FLOAT_EQ (getPlain (*saved, "release"), getPlain (processor, "release")) << "Escape";
    EXPECT_FLOAT_EQ (getPlain (*saved, "decay"), getPlain (processor, "decay")) << "a text that is no value";
}

TEST_F (Keys, ShiftDragsATenthAsFarAndCtrlDragsAsFarAsAPlainDrag)
{
    for (const auto& [id, held] : { std::pair { "size", juce::StringArray() }, { "mix", juce::StringArray { "shift" } },
                                    { "abyss", juce::StringArray { "ctrl" } } })
    {
        const auto centre = knobCentre (id);
        mouse::drag (centre, centre.translated (0, 60), held);
        pumpMessages (150);
    }

    auto saved = quit();
    const auto moved = [&] (const char* id)
    {
        return travelOf (id, getPlain (processor, id)) - travelOf (id, getPlain (*saved, id));
    };
    ASSERT_GT (moved ("size"), 0.15);
    EXPECT_NEAR (moved ("mix"), 0.1 * moved ("size"), 0.01) << "fine";
    EXPECT_NEAR (moved ("abyss"), moved ("size"), 0.01) << "Ctrl changes nothing";
}

TEST_F (Keys, TheSaveDialogTakesTheNameTypedAtOnceAndAsksBeforeReplacing)
{
    const auto typeName = [] { keys ({ "ctrl+a", "K", "e", "e", "p", "Return" }); };

    mouse::click (centreOf (editor->presetBar.save));
    pumpMessages (500);
    typeName();
    ASSERT_TRUE (waitUntil ([&] { return presetFile ("Keep").existsAsFile(); })) << "the name field had the keys";
    const auto first = presetFile ("Keep").loadFileAsString();

    const auto centre = knobCentre ("cutoff");
    mouse::drag (centre, centre.translated (0, 80));

    // Saving again under the name asks first; Cancel goes back to the dialog, Escape closes it.
    mouse::click (centreOf (editor->presetBar.save));
    pumpMessages (500);
    typeName();
    pumpMessages (500);
    keys ({ "Escape" });
    pumpMessages (500);
    keys ({ "Escape" });
    pumpMessages (500);
    EXPECT_EQ (presetFile ("Keep").loadFileAsString(), first) << "nothing replaced without a yes";

    mouse::click (centreOf (editor->presetBar.save));
    pumpMessages (500);
    typeName();
    pumpMessages (500);
    keys ({ "Return" });
    EXPECT_TRUE (waitUntil ([&] { return presetFile ("Keep").loadFileAsString() != first; })) << "replaced once agreed";
    EXPECT_TRUE (app->isRunning());
}

} // namespace
