/*
 * Checks how help texts are found and how the help bar presents them. Exact lookup goes by plug-in
 * title and control id, while the generic list is searched for a key contained in a control's
 * name. The fixture builds a small editor, turns a point into the component under it, passes that
 * to the bar's resolveFor and then reads back the bar's name, text and value. The last test lets
 * the bar's own timer do the resolving instead.
 */
#include "kit/Help.h"
#include "kit/HelpBar.h"
#include "kit/IconButton.h"
#include "framework/MessagePump.h"

#include <gtest/gtest.h>

namespace
{

TEST (LookupHelpText, ExactThenLongestSuffixOfAtLeastTwoCharacters)
{
    // Columns are title, id and expected text. "xl1vol" has no entry of its own, so leading
    // characters are dropped until "l1vol" matches, whereas "cutoffs" fails because extra
    // characters at the end are not dropped. A miss gives an empty string.
    const std::tuple<const char*, const char*, const char*> cases[] {
        { "Velunde", "cutoff", "Filter cutoff frequency" },
        { "Velunde", "l2cutoff", "Filter cutoff frequency" },
        { "Velunde", "l1vol", "Volume of layer A" },
        { "Velunde", "xl1vol", "Volume of layer A" },
        { "Velunde", "abyss", "Amount of the reversed reverb and sub-octave" },
        { "Velunde", "reso", "Filter resonance" },
        { "Velunde", "outvolume", "Output volume" },
        { "Velunde", "CUTOFF", "" },          // keys are matched exactly, case included
        { "Velunde", "cutoffs", "" },
        { "Velunde", "e", "" },
        { "Velunde", "", "" },
        { "velunde", "cutoff", "" },          // the title must match exactly
        { "Elsewhere", "cutoff", "" },
    };
    for (const auto& [title, id, text] : cases)
        EXPECT_EQ (zt::lookupHelpText (title, id), juce::String (text)) << title << " / " << id;
}

TEST (GenericHelp, ListHasNinetyKeysInOrder)
{
    const auto& entries = zt::genericHelpEntries();
    // Asserted, not just expected, because front and back below need a list that is not empty.
    ASSERT_EQ (entries.size(), 90u);
    EXPECT_EQ (entries.front().first, "pre-delay");
    EXPECT_EQ (entries.back().first, "amount");
    // The names looked up come in mixed case, as "Filter Cutoff" does, so the keys keep to one
    // case: lower.
    for (const auto& [key, text] : entries)
        EXPECT_EQ (key, key.toLowerCase());
}

TEST (GenericHelp, FirstKeyContainedInTheNameWins)
{
    // List order decides between several matching keys: "Delay Feedback" gets the delay text,
    // although "Feedback" alone has a text of its own. A more general key placed too early would
    // hide the specific ones after it.
    const std::pair<const char*, const char*> cases[] {
        { "Filter Cutoff", "Filter cutoff frequency" },
        { "Reverb Size", "Amount of reverb" },          // reverb comes before size
        { "LFO Rate", "Speed of the LFO" },
        { "Rate", "Speed" },
        { "Delay Feedback", "How many delay repeats you hear" },
        { "Feedback", "How much of the output is fed back: more repeats" },
        { "Dry/Wet", "Balance between the dry and processed signal" },
        { "Master Volume", "Output level" },
        { "Release Time", "Time to fade out after the note ends" },
        { "Sensitivity", "Detection sensitivity" },
        { "Nothing here", "" },
    };
    for (const auto& [name, text] : cases)
        EXPECT_EQ (zt::genericHelpText (name), juce::String (text)) << name;
}

/** An editor with a help bar and a few controls, hit-tested at points as the mouse would. */
struct HelpBarFixture : ::testing::Test
{
    // The editor is declared first and so destroyed last, after its children have detached
    // themselves. The component called outside is deliberately never added to it.
    juce::Component editor, helped, outside;
    juce::Slider innerSlider, namedSlider;
    juce::ComboBox unnamedBox;
    juce::Label tooltipOnly;
    juce::TextButton captioned { "RANDOM" };
    zt::IconButton icon { "save" };
    zt::HelpBar bar;

    void SetUp() override
    {
        editor.setBounds (0, 0, 600, 300);
        // Hit-testing passes over invisible components, so without this getComponentAt would find
        // nothing.
        editor.setVisible (true);
        for (auto* c : std::initializer_list<juce::Component*> { &helped, &namedSlider, &unnamedBox, &tooltipOnly, &captioned, &icon, &bar })
            editor.addAndMakeVisible (c);

        helped.setBounds (10, 10, 100, 100);
        zt::setHelp (helped, "Abyss", "Amount of the reversed reverb and sub-octave");
        helped.addAndMakeVisible (innerSlider);
        // Bounds are relative to the parent: inside the helped component at 10, 10 the slider
        // covers 20 to 80 of the editor both ways, which contains the probe point 40, 40.
        innerSlider.setBounds (10, 10, 60, 60);
        // The step also sets how many decimals the value text has: a step of 1 shows 42 as "42",
        // and the step of 0.5 below shows "0.5".
        innerSlider.setRange (0.0, 100.0, 1.0);
        innerSlider.setValue (42.0, juce::dontSendNotification);

        namedSlider.setName ("FILTER CUTOFF");
        namedSlider.setBounds (120, 10, 60, 60);
        namedSlider.setRange (0.0, 1.0, 0.5);
        namedSlider.setValue (0.5, juce::dontSendNotification);

        unnamedBox.addItemList ({ "Low-pass", "Band-pass", "High-pass" }, 1);
        // Item ids count from the 1 given above, so id 2 is "Band-pass".
        unnamedBox.setSelectedId (2, juce::dontSendNotification);
        unnamedBox.setBounds (200, 10, 120, 24);

        tooltipOnly.setTooltip ("Drop an audio file here");
        tooltipOnly.setBounds (340, 10, 100, 24);

        captioned.setBounds (460, 10, 80, 24);
        icon.setBounds (460, 50, 24, 24);
        icon.setTooltip ("Save the preset");

        bar.setBounds (0, 270, 600, 30);
        // The idle text must stay out of name, text and value; the tests that leave the editor
        // expect all three empty although this is set.
        bar.idleText = "arrhythmic atmospheres, two layers";
    }

    // Takes editor coordinates; getComponentAt gives the deepest visible child there, or null
    // outside the editor.
    void hover (int x, int y) { bar.resolveFor (editor.getComponentAt (x, y)); }

    void expectHelp (const char* name, const char* text, const char* value) const
    {
        EXPECT_EQ (bar.name, juce::String (name));
        EXPECT_EQ (bar.text, juce::String (text));
        EXPECT_EQ (bar.value, juce::String (value));
    }
};

TEST_F (HelpBarFixture, SliderInsideHelpedComponentShowsItsHelpAndTheSlidersValue)
{
    hover (40, 40);
    auto* hit = editor.getComponentAt (40, 40);
    // A default slider has a value box as a child, so the hit may be either one; the bar has to
    // climb from it to the slider for the value and on to the parent for the help.
    ASSERT_TRUE (hit == &innerSlider || innerSlider.isParentOf (hit)); // the slider or its value box
    expectHelp ("Abyss", "Amount of the reversed reverb and sub-octave", "42");
}

TEST_F (HelpBarFixture, NamedSliderWithoutHelpGetsLabelCaseNameAndGenericText)
{
    hover (150, 40);
    // The upper-case name is shown in label case, and the text comes from the generic list because
    // no help was set.
    expectHelp ("Filter Cutoff", "Filter cutoff frequency", "0.5");
}

TEST_F (HelpBarFixture, UnnamedComboBoxIsChoiceWithTheSelectedItem)
{
    hover (250, 20);
    expectHelp ("Choice", "", "Band-pass");
}

TEST_F (HelpBarFixture, TooltipWithoutNameBecomesTheName)
{
    hover (380, 20);
    expectHelp ("Drop an audio file here", "", "");
}

TEST_F (HelpBarFixture, ButtonsGiveTheirTextOrTheirNameWithTooltip)
{
    hover (500, 20);
    // The caption supplies both the label-case name and, through the generic list, the text. The
    // icon button below keeps its name as written and takes its text from the tooltip.
    expectHelp ("Random", "Random variation", "");
    hover (470, 60);
    expectHelp ("save", "Save the preset", "");
}

TEST_F (HelpBarFixture, LeavingTheEditorEmptiesEverything)
{
    // Showing help first makes the empty result meaningful; a bar that had never resolved anything
    // would pass too.
    hover (40, 40);
    bar.resolveFor (&outside);
    expectHelp ("", "", "");
    hover (40, 40);
    bar.resolveFor (nullptr);
    expectHelp ("", "", "");
}

TEST_F (HelpBarFixture, TheBarItselfNeverTakesTheMouse)
{
    // The point lies in the bar's own strip, which spans y 270 to 300.
    EXPECT_NE (editor.getComponentAt (300, 285), &bar);
}

TEST_F (HelpBarFixture, TimerReturnsToIdleWhenTheMouseIsOverNoneOfOurs)
{
    // No window of ours is on screen, so the main mouse source is over none of our components.
    hover (40, 40);
    // Confirms there is something to clear before the wait.
    ASSERT_EQ (bar.name, "Abyss");
    // JUCE timers fire from the message loop, so the bar's timer can run only while messages are
    // pumped.
    ambient::pumpMessages (120);
    expectHelp ("", "", "");
}

} // namespace
