// The source bar, the sample box and the choice buttons, driven as the editor and a user do.

#include "framework/MessagePump.h"
#include "kit/ChoiceButtons.h"
#include "kit/Palette.h"
#include "kit/Properties.h"
#include "kit/SampleBox.h"
#include "kit/SourceBar.h"
#include "KitTestSupport.h"
#include "../support/BareProcessor.h"
#include "../support/NativePath.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

using testing_support::nativePath;
using zt::layout::SourceItem;

namespace
{

// The item list that the bar tests share. The first a-name item has width 0, which makes it the
// one that takes up the width left over. The badge's last value, 0, picks its section colour; the
// other items carry -1.
std::vector<SourceItem> strip()
{
    return {
        { "a-badge", "A", zt::layout::badge, 22.0f, 0, {}, 0 },
        { "a-prev", "<", zt::layout::stepButton, 24.0f, 60, {}, -1 },
        { "a-name", "Source", zt::layout::nameButton, 0.0f, 60, {}, -1 },
        { "gap", {}, zt::layout::spacer, 40.0f, 0, {}, -1 },
        { "mode", "Mode", zt::layout::nameButton, 80.0f, 0, { "One", "Two" }, -1 },
        { "dice", {}, zt::SourceBar::iconKind, 24.0f, 0, {}, -1 },
        { "flags", {}, zt::SourceBar::togglesKind, 60.0f, 0, { "x", "y" }, -1 },
    };
}

TEST (SourceBar, LaysOutItsItemsAtAnyHeight)
{
    zt::SourceBar bar (strip());
    // With 8 units of padding at the sides and 4 between items, the positions follow from the
    // widths: the badge ends at 30, a-prev runs from 34 to 58, a-name from 62 to 172, the spacer
    // from 176 to 216, and mode starts at 220. The badge is 16 high instead of 24 but has the same
    // middle, 20.
    struct Case { const char* id; juce::Rectangle<int> at1, at2; };
    // fixed = 4 * 6 + 22 + 24 + 40 + 80 + 24 + 60 = 274; flexible = 400 - 16 - 274 = 110
    const Case cases[] {
        { "a-badge", { 8, 12, 22, 16 }, { 16, 24, 44, 32 } },
        { "a-prev", { 34, 8, 24, 24 }, { 68, 16, 48, 48 } },
        { "a-name", { 62, 8, 110, 24 }, { 124, 16, 220, 48 } },
        { "mode", { 220, 8, 80, 24 }, { 440, 16, 160, 48 } },
        { "dice", { 304, 8, 24, 24 }, { 608, 16, 48, 48 } },
        { "flags", { 332, 8, 60, 24 }, { 664, 16, 120, 48 } },
    };
    // The same bar is resized, and no scale is passed to it: doubling its size has to double each
    // position and size.
    for (int f : { 1, 2 })
    {
        bar.setSize (400 * f, 40 * f);
        for (const auto& c : cases)
            EXPECT_EQ (bar.component (c.id)->getBounds(), f == 1 ? c.at1 : c.at2) << c.id << " at " << f;
    }
    // A spacer takes up width but gets no component, so a lookup by its id gives null.
    EXPECT_EQ (bar.component ("gap"), nullptr);
}

TEST (SourceBar, MakesTheComponentOfEachKindAndReportsByItemId)
{
    zt::SourceBar bar (strip());
    bar.setSize (400, 40);
    // Both callbacks write to one list, so a single comparison checks the ids, the indices and the
    // order of the reports.
    juce::StringArray reports;
    bar.onAction = [&] (const juce::String& id) { reports.add ("action " + id); };
    bar.onChoice = [&] (const juce::String& id, int index) { reports.add ("choice " + id + " " + juce::String (index)); };

    auto* badge = dynamic_cast<juce::Label*> (bar.component ("a-badge"));
    ASSERT_NE (badge, nullptr);
    EXPECT_EQ (badge->findColour (juce::Label::backgroundColourId), zt::sectionColour (0));
    EXPECT_EQ (badge->findColour (juce::Label::textColourId), juce::Colour (0xff111215));   // a596d6 is bright
    // Both flags start as true, so a false afterwards can only come from the label.
    bool clicks = true, childClicks = true;
    badge->getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);

    // triggerClick posts its click to the message queue. The pumping below has to come before the
    // combo box is changed, since that change notifies at once and would otherwise be reported
    // ahead of the clicks.
    dynamic_cast<juce::Button*> (bar.component ("a-prev"))->triggerClick();
    dynamic_cast<juce::Button*> (bar.component ("a-name"))->triggerClick();
    auto* icon = dynamic_cast<zt::IconButton*> (bar.component ("dice"));
    ASSERT_NE (icon, nullptr);
    EXPECT_EQ (icon->icon, zt::IconButton::dice);
    icon->triggerClick();
    ambient::pumpMessages (50);

    auto* mode = dynamic_cast<juce::ComboBox*> (bar.component ("mode"));
    ASSERT_NE (mode, nullptr);
    EXPECT_EQ (mode->getTextWhenNothingSelected(), "Mode");
    // Combo box ids start at 1 while the bar reports indices from 0, so id 2 is reported as index
    // 1.
    mode->setSelectedId (2, juce::sendNotificationSync);

    auto* flags = dynamic_cast<zt::ChoiceButtons*> (bar.component ("flags"));
    ASSERT_NE (flags, nullptr);
    // The toggles report through onChoice like the combo box, with the index of the clicked
    // button.
    flags->button (1).triggerClick();
    ambient::pumpMessages (50);

    EXPECT_EQ (reports.joinIntoString (", "), "action a-prev, action a-name, action dice, choice mode 1, choice flags 1");

    // The dice item has no text of its own, yet its help name is still filled in; a-name uses its
    // button text.
    EXPECT_EQ (icon->getProperties()[zt::props::helpName].toString(), "Random source");
    EXPECT_EQ (bar.component ("a-name")->getProperties()[zt::props::helpName].toString(), "Source");
    // The counterpart of the bright badge above: a dark background gets light text.
    EXPECT_EQ (zt::badgeTextColour (juce::Colour (0xff303040)), juce::Colour (0xfff3e7d8));
}

TEST (SourceBar, DropsNameTheItemUnderThePointOrNone)
{
    zt::SourceBar bar (strip());
    bar.setSize (400, 40);
    // The bar declines files as long as onFilesDropped is empty. Once that is set it takes them,
    // and isInterested, when set too, can still turn them down.
    EXPECT_FALSE (bar.isInterestedInFileDrag ({ "/x.wav" }));   // nobody takes drops yet

    std::vector<juce::String> ids;
    bar.onFilesDropped = [&] (const juce::StringArray&, const juce::String& id) { ids.push_back (id); };
    EXPECT_TRUE (bar.isInterestedInFileDrag ({ "/x.wav" }));
    bar.isInterested = [] (const juce::StringArray& files) { return files[0].endsWith (".wav"); };
    EXPECT_FALSE (bar.isInterestedInFileDrag ({ "/x.txt" }));

    bar.fileDragEnter ({ "/x.wav" }, 70, 20);
    EXPECT_TRUE (bar.isDragOver());
    // The x values pick the target: 70 is inside a-name (62 to 172), 200 is inside the spacer (176
    // to 216), and 60 is in the gap from 58 to 62. The last two still report a drop, but with an
    // empty id.
    bar.filesDropped ({ "/x.wav" }, 70, 20);     // on a-name
    bar.filesDropped ({ "/x.wav" }, 200, 20);    // on the spacer
    bar.filesDropped ({ "/x.wav" }, 60, 20);     // between a-prev and a-name
    // The drop itself ends the drag state; no fileDragExit was sent.
    EXPECT_FALSE (bar.isDragOver());
    EXPECT_EQ (ids, (std::vector<juce::String> { "a-name", "", "" }));
}

//==============================================================================
struct SampleBoxFixture : ::testing::Test
{
    // The callbacks capture the fixture and only note their calls. isEmpty reads the field each
    // time it is asked, so a test can switch the slot between empty and filled after the box is
    // built.
    zt::SampleBox::Actions actions()
    {
        zt::SampleBox::Actions a;
        a.accepts = [] (const juce::File& f) { return f.hasFileExtension ("wav"); };
        a.load = [this] (const juce::File& f) { calls.add ("load " + f.getFileName()); };
        a.clear = [this] { calls.add ("clear"); };
        a.dice = [this] { calls.add ("dice"); };
        a.browse = [this] { calls.add ("browse"); };
        a.isEmpty = [this] { return empty; };
        return a;
    }

    // The region covers the whole sample, 0 to 1, and stays that way, because setRegion only notes
    // that it was called.
    zt::scope::WaveSource regionSource()
    {
        zt::scope::WaveSource s;
        s.region = [] { return std::pair<float, float> { 0.0f, 1.0f }; };
        s.setRegion = [this] (float, float) { calls.add ("region"); };
        return s;
    }

    juce::StringArray calls;
    bool empty = true;
};

TEST_F (SampleBoxFixture, ButtonsSitAtTheRightEdgeInTheOrderEmptyThenDice)
{
    zt::SampleBox box ({}, actions(), juce::Colours::orange, "Drop");
    box.scale = 1.0f;
    box.setSize (200, 48);
    // Laid out from the right: 200 - 3 - 18 = 179 for the empty button, then 179 - 2 - 18 = 159
    // for the dice. At scale 2 the margin and size double: 400 - 6 - 36 = 358.
    EXPECT_EQ (box.emptyButton.getBounds(), juce::Rectangle<int> (179, 2, 18, 18));
    EXPECT_EQ (box.diceButton.getBounds(), juce::Rectangle<int> (159, 2, 18, 18));
    box.diceButton.triggerClick();
    box.emptyButton.triggerClick();
    ambient::pumpMessages (50);
    EXPECT_EQ (calls.joinIntoString (", "), "dice, clear");

    auto noDice = actions();
    // Without a dice action the dice button is hidden, and the empty button keeps its place at the
    // edge.
    noDice.dice = nullptr;
    zt::SampleBox plain ({}, noDice, juce::Colours::orange, "Drop");
    plain.scale = 2.0f;
    plain.setSize (400, 96);
    EXPECT_FALSE (plain.diceButton.isVisible());
    EXPECT_EQ (plain.emptyButton.getBounds(), juce::Rectangle<int> (358, 4, 36, 36));
}

TEST_F (SampleBoxFixture, AClickBrowsesWhileEmptyAndEditsTheRegionOtherwise)
{
    zt::SampleBox box (regionSource(), actions(), juce::Colours::orange, "Drop");
    box.setSize (200, 48);
    const auto click = kit_testing::mouseEvent (box, { 4.0f, 30.0f }, {}, { 4.0f, 30.0f });
    box.mouseDown (click);
    EXPECT_EQ (calls.joinIntoString (", "), "browse");
    // Browsing must not also begin a region drag; -1 means that no handle is held.
    EXPECT_EQ (box.getDraggedHandle(), -1);

    // The same box and the same event now take the other path, because isEmpty answers
    // differently.
    empty = false;
    box.mouseDown (click);
    EXPECT_EQ (calls.joinIntoString (", "), "browse, region");
}

TEST_F (SampleBoxFixture, DropsLoadTheFirstAcceptedFileOnly)
{
    zt::SampleBox box ({}, actions(), juce::Colours::orange, "Drop");
    box.setSize (200, 48);
    const auto a = nativePath ("/a.txt"), b = nativePath ("/b.wav"), c = nativePath ("/c.wav");
    // The text file fails the extension test, and the relative name is refused although its
    // extension would fit.
    EXPECT_FALSE (box.isInterestedInFileDrag ({ a, "relative.wav" }));
    EXPECT_TRUE (box.isInterestedInFileDrag ({ a, b }));

    box.fileDragEnter ({ b }, 10, 10);
    EXPECT_TRUE (box.isDragOver());
    // The first drop skips the text file, loads b.wav and ignores c.wav, although c.wav would be
    // accepted too. The second drop holds nothing acceptable, so it adds no call.
    box.filesDropped ({ a, b, c }, 10, 10);
    box.filesDropped ({ a }, 10, 10);
    EXPECT_FALSE (box.isDragOver());
    EXPECT_EQ (calls.joinIntoString (", "), "load b.wav");
}

TEST_F (SampleBoxFixture, AnEmptySlotShowsItsHint)
{
    zt::SampleBox box ({}, actions(), juce::Colours::orange, "Drop audio here");
    box.setSize (240, 60);
    // The first render happens while the slot is empty, the second after the flag is flipped, so
    // the hint accounts for the difference between the images. The limit of 400 is a small part of
    // the 14400 pixels.
    const auto withHint = kit_testing::render (240, 60, [&] (juce::Graphics& g) { box.paint (g); });
    empty = false;
    const auto without = kit_testing::render (240, 60, [&] (juce::Graphics& g) { box.paint (g); });
    int differing = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 240; ++x)
            differing += withHint.getPixelAt (x, y) != without.getPixelAt (x, y) ? 1 : 0;
    EXPECT_GT (differing, 400);
}

//==============================================================================
/** A processor with one three-way choice, to attach to. */
struct ChoiceHost : testing_support::BareProcessor
{
    ChoiceHost()
    {
        // The processor takes ownership of the parameter, so the raw pointer is valid for as long
        // as this host lives.
        addParameter (choice = new juce::AudioParameterChoice ({ "type", 1 }, "Type", { "LP", "BP", "HP" }, 0));
    }

    juce::AudioParameterChoice* choice = nullptr;
};

/** Counts the gestures and values a parameter sends to its host. */
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override { ++values; }
    // Only the start of a gesture is counted, so a begin and end pair adds one.
    void parameterGestureChanged (int, bool starting) override { gestures += starting ? 1 : 0; }
    int values = 0, gestures = 0;
};

TEST (ChoiceButtons, FollowTheHostWithoutSendingAndClicksAreOneGesture)
{
    ChoiceHost host;
    GestureCounter counter;
    host.choice->addListener (&counter);
    *host.choice = 2;
    // Setting the parameter above already notified the listener, so the count is reset before the
    // buttons come into play.
    counter.values = 0;

    zt::ChoiceButtons buttons ({ "LP", "BP", "HP" }, false);
    buttons.setSize (90, 20);
    // Attaching picks up the parameter's present value, 2, without a click. The second argument is
    // the layout cell, while shownValue is asked by the parameter's own id, "type".
    buttons.attach (*host.choice, "ftype");
    EXPECT_EQ (buttons.getCurrent(), 2);
    EXPECT_TRUE (buttons.button (2).getToggleState());
    EXPECT_EQ (buttons.getProperties()[zt::props::choiceValue], juce::var (2));
    EXPECT_EQ (buttons.shownValue ("type"), std::optional<int> (2));
    EXPECT_EQ (buttons.getProperties()[zt::props::layoutCell].toString(), "ftype");

    // The host changes the value from outside. Index 1 of three choices becomes 0.5 in the
    // normalised range that the parameter expects.
    host.choice->setValueNotifyingHost (host.choice->convertTo0to1 (1.0f));
    ambient::pumpMessages (50);
    EXPECT_EQ (buttons.getCurrent(), 1);
    // A count of 2 would mean that the buttons had sent the change back to the parameter they
    // follow.
    EXPECT_EQ (counter.values, 1);          // only the host's own change
    EXPECT_EQ (counter.gestures, 0);

    int changes = 0;
    // The expected report adds 1 and any other adds 100, so a total of 1 proves a single call for
    // button 0 turning on, and none for button 1 turning off.
    buttons.onChange = [&] (int index, bool on) { changes += (index == 0 && on) ? 1 : 100; };
    buttons.button (0).triggerClick();
    ambient::pumpMessages (50);
    EXPECT_EQ (host.choice->getIndex(), 0);
    EXPECT_EQ (buttons.getProperties()[zt::props::choiceValue], juce::var (0));
    EXPECT_EQ (counter.gestures, 1);
    EXPECT_EQ (changes, 1);
    // A width of 90 shared by three buttons gives 30 each.
    EXPECT_EQ (buttons.button (1).getBounds(), juce::Rectangle<int> (30, 0, 30, 20));

    // An index without a button is kept in the property, and it leaves all three buttons off.
    buttons.select (7);
    EXPECT_EQ (buttons.getProperties()[zt::props::choiceValue], juce::var (7));
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE (buttons.button (i).getToggleState());
    // The counter was declared after the host and is destroyed before it, so it has to be taken
    // off the parameter's listener list first.
    host.choice->removeListener (&counter);
}

TEST (ChoiceButtons, IndependentButtonsToggleAndReportTheirParameters)
{
    zt::ChoiceButtons toggles ({ "x", "y" }, true);
    // Independent buttons have no single current choice, hence -1.
    EXPECT_EQ (toggles.getCurrent(), -1);
    // Nothing is shown for a parameter until mapParameter ties its id to a button. After that,
    // shownValue gives that button's state as 0 or 1.
    EXPECT_EQ (toggles.shownValue ("p"), std::nullopt);
    toggles.mapParameter ("p", 1);
    toggles.button (1).triggerClick();
    ambient::pumpMessages (50);
    EXPECT_EQ (toggles.shownValue ("p"), std::optional<int> (1));
    EXPECT_FALSE (toggles.button (0).getToggleState());
}

} // namespace
