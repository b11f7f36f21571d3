// The standalone application driven by a real pointer and keyboard on a desktop with a window
// manager, one gesture a test. What the gesture did is read where a user would see it (the
// pixels of the control it touched, compared with the same editor drawn in this process in
// each state it could be in) and in the state the application saves when its window closes.

#include "LiveApp.h"
#include "Pointer.h"
#include "editor/VelundeEditor.h"
#include "kit/Properties.h"
#include "../support/TestHelpers.h"

// Last: the X11 headers define names (None, Bool) that nothing after them may use.
#include "../host/ScreenGrab.h"

using namespace testing_support;

namespace
{

constexpr int designWidth = 872, designHeight = 592;
const juce::Point<int> away { 2380, 1580 };   // off the window, on the bare desktop

/** The places a test looks at: controls, never the animated views between them. */
using Area = juce::RectangleList<int>;

/** Whether the colour at the point differs by more than a little in any channel. */
bool pixelDiffers (const juce::Image& a, const juce::Image& b, int x, int y)
{
    if (! a.isValid() || ! b.isValid())
        return true;
    const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
    return juce::jmax (std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                       std::abs (p.getBlue() - q.getBlue())) > 24;
}

/** Pixels of the area that differ between the pictures. */
int differing (const juce::Image& a, const juce::Image& b, const Area& area)
{
    int count = 0;
    for (const auto& r : area)
        for (int y = r.getY(); y < r.getBottom(); ++y)
            for (int x = r.getX(); x < r.getRight(); ++x)
                count += pixelDiffers (a, b, x, y) ? 1 : 0;
    return count;
}

/** The smallest rectangle holding every pixel that differs between the pictures outside the
    excluded area. */
juce::Rectangle<int> changedArea (const juce::Image& a, const juce::Image& b, const Area& excluded)
{
    juce::Rectangle<int> changed;
    const auto size = a.getBounds().getIntersection (b.getBounds());
    for (int y = 0; y < size.getHeight(); ++y)
        for (int x = 0; x < size.getWidth(); ++x)
            if (! excluded.containsPoint ({ x, y }) && pixelDiffers (a, b, x, y))
                changed = changed.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : changed.getUnion ({ x, y, 1, 1 });
    return changed;
}

int pixelsOf (const Area& area)
{
    int count = 0;
    for (const auto& r : area)
        count += r.getWidth() * r.getHeight();
    return count;
}

/** Which of the pictures the area of the shown one looks most like. */
size_t nearest (const juce::Image& shown, const std::vector<juce::Image>& candidates, const Area& area)
{
    size_t best = 0;
    for (size_t i = 1; i < candidates.size(); ++i)
        if (differing (shown, candidates[i], area) < differing (shown, candidates[best], area))
            best = i;
    return best;
}

/** The same editor in this process: where everything is, and how it looks in a given state. */
struct Model
{
    Model()
    {
        processor.prepareToPlay (48000.0, 128);
        editor = std::make_unique<velunde::VelundeEditor> (processor);
        editor->setSize (designWidth, designHeight);
    }

    ~Model() { processor.editorBeingDeleted (editor.get()); }

    juce::Rectangle<int> boundsOf (juce::Component& c) const { return editor->getLocalArea (&c, c.getLocalBounds()); }
    juce::Rectangle<int> knob (const char* id) const { return boundsOf (*editor->knob (id)); }
    juce::Point<int> knobCentre (const char* id) const { return boundsOf (editor->knob (id)->slider).getCentre(); }

    /** The editor as it looks once posted updates and the knobs' refresh have run. */
    juce::Image picture()
    {
        pumpMessages (150);
        return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    }

    /** The editor with its help bar resolved for the component (nullptr: idle). */
    juce::Image pictureWithHelpFor (juce::Component* c)
    {
        pumpMessages (60);
        editor->helpBar.resolveFor (c);
        return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    }

    Area allKnobs() const
    {
        Area area;
        for (const auto* id : { "attack", "decay", "sustain", "release", "cutoff", "reso", "abyss", "size", "mix", "volume" })
            area.addWithoutMerging (knob (id));
        return area;
    }

    velunde::VelundeProcessor processor;
    std::unique_ptr<velunde::VelundeEditor> editor;
};

/** The sound the application saved as it closed. */
struct Saved
{
    explicit Saved (const juce::MemoryBlock& state)
    {
        processor.setStateInformation (state.getData(), (int) state.getSize());
    }

    float plain (const char* id) { return getPlain (processor, id); }
    float depth (const char* id) { return processor.getVaryModel().getDepth (processor.getVaryModel().indexOf (id)); }

    velunde::VelundeProcessor processor;
};

class RealMouse : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mouse::launchForTest (app, away);
        if (HasFatalFailure())
            return;
        // A window that has just appeared may still be settling: take the first picture once
        // two in a row agree on the knobs.
        juce::Image last;
        waitUntil ([&]
        {
            auto now = app->editorPicture();
            const auto same = last.isValid() && differing (now, last, model.allKnobs()) == 0;
            last = now;
            return same;
        });
        start = last;
    }

    void TearDown() override
    {
        if (app != nullptr && app->isRunning())
            keepPicture();
    }

    /** A look at the window, kept to be looked at: the test's last, or one it did not expect. */
    void keepPicture (const juce::String& suffix = {})
    {
        const auto name = juce::String (::testing::UnitTest::GetInstance()->current_test_info()->name());
        const juce::File folder (TAVRIN_SCREENSHOT_DIR);
        folder.createDirectory();
        screen::save (app->editorPicture(), folder.getChildFile ("mouse-" + name + suffix + ".png"));
    }

    bool kept (bool met)
    {
        if (! met)
            keepPicture ("-unexpected-" + juce::String (++unexpected));
        return met;
    }

    juce::Point<int> onScreen (juce::Point<int> inEditor) const { return app->toScreen (inEditor); }
    juce::Point<int> centreOf (juce::Component& c) const { return onScreen (model.boundsOf (c).getCentre()); }

    /** Waits until the area of the window looks most like candidate `which` of the list. */
    bool shows (size_t which, const std::vector<juce::Image>& candidates, const Area& area)
    {
        return kept (waitUntil ([&] { return nearest (app->editorPicture(), candidates, area) == which; }));
    }

    /** Waits until the area of the window differs from the picture by at least a few pixels (or
        matches it, when `changed` is false). */
    bool differsFrom (const juce::Image& picture, const Area& area, bool changed = true)
    {
        // A glyph may be drawn a pixel off after the same text was drawn elsewhere meanwhile
        // (JUCE's glyph cache): a one-percent share of the area is still "the same".
        const auto tolerance = changed ? 30 : juce::jmax (30, pixelsOf (area) / 100);
        return kept (waitUntil ([&] { return (differing (app->editorPicture(), picture, area) > tolerance) == changed; }));
    }

    Saved quit()
    {
        mouse::moveTo (away);
        keepPicture();
        const auto state = app->quit();
        EXPECT_GT (state.getSize(), 0u) << "the application saved no state on closing";
        return Saved (state);
    }

    ScopedTemporaryHome modelHome;
    Model model;
    std::unique_ptr<mouse::LiveApp> app;
    juce::Image start;
    int unexpected = 0;
};

//==============================================================================
TEST_F (RealMouse, HoveringAKnobShowsItsNameAndHelp)
{
    auto& editor = *model.editor;
    const std::vector<juce::Image> looks { model.pictureWithHelpFor (&editor.knob ("cutoff")->slider),
                                           model.pictureWithHelpFor (&editor.knob ("reso")->slider),
                                           model.pictureWithHelpFor (nullptr) };
    const auto bar = model.boundsOf (editor.helpBar);
    ASSERT_GT (differing (looks[0], looks[1], bar), 100) << "two knobs' help must look different";
    EXPECT_EQ (nearest (start, looks, bar), 2u) << "idle before the pointer comes";

    mouse::moveTo (onScreen (model.knobCentre ("cutoff")));
    EXPECT_TRUE (shows (0, looks, bar));
    mouse::moveTo (onScreen (model.knobCentre ("reso")));
    EXPECT_TRUE (shows (1, looks, bar));
    mouse::moveTo (away);
    EXPECT_TRUE (shows (2, looks, bar));
}

TEST_F (RealMouse, DraggingAKnobMovesItsParameterCaptionAndCurve)
{
    const auto centre = onScreen (model.knobCentre ("cutoff"));
    mouse::drag (centre, centre.translated (0, 90));
    mouse::moveTo (away);

    EXPECT_TRUE (differsFrom (start, model.knob ("cutoff"))) << "the knob's arc and value";
    EXPECT_TRUE (differsFrom (start, model.boundsOf (model.editor->filterCurve))) << "the filter curve";
    EXPECT_EQ (differing (app->editorPicture(), start, model.knob ("reso")), 0) << "its neighbour stays";

    auto saved = quit();
    EXPECT_LT (saved.plain ("cutoff"), 10000.0f);
    EXPECT_FLOAT_EQ (saved.plain ("reso"), 10.0f);
}

TEST_F (RealMouse, DoubleClickingAKnobReturnsItToItsDefault)
{
    const auto centre = onScreen (model.knobCentre ("sustain"));
    mouse::drag (centre, centre.translated (0, 60));
    mouse::moveTo (away);
    ASSERT_TRUE (differsFrom (start, model.knob ("sustain")));

    mouse::click (centre, 2);
    mouse::moveTo (away);
    EXPECT_TRUE (differsFrom (start, model.knob ("sustain"), false));
    EXPECT_TRUE (differsFrom (start, model.boundsOf (model.editor->envelopeCurve), false));

    auto saved = quit();
    EXPECT_FLOAT_EQ (saved.plain ("sustain"), 85.0f);
}

//==============================================================================
class VaryRing : public RealMouse
{
protected:
    void SetUp() override
    {
        RealMouse::SetUp();
        // The ring as the painter draws it for a depth of 25 %, set on the slider itself: what
        // the window should show, whatever keeps the knob's properties up to date.
        looks.push_back (model.picture());
        auto& properties = model.editor->knob ("abyss")->slider.getProperties();
        properties.set (zt::props::varyRange, 0.25);
        looks.push_back (model.editor->createComponentSnapshot (model.editor->getLocalBounds(), true, 1.0f));
        properties.remove (zt::props::varyRange);
        area = model.knob ("abyss");
        ASSERT_GT (differing (looks[0], looks[1], area), 20) << "a ring must show";
    }

    void altDrag (int pixelsUp)
    {
        const auto centre = onScreen (model.knobCentre ("abyss"));
        mouse::drag (centre, centre.translated (0, -pixelsUp), { "alt" });
        mouse::moveTo (away);
    }

    std::vector<juce::Image> looks;   // without a ring, with a ring of 25 %
    juce::Rectangle<int> area;
};

TEST_F (VaryRing, AltDragSetsADepthThatUndoAndRedoTakeAndGive)
{
    EXPECT_EQ (nearest (start, looks, area), 0u);
    altDrag (100);
    EXPECT_TRUE (shows (1, looks, area)) << "the ring shows the new depth";

    mouse::click (centreOf (model.editor->randomBar.undo));
    mouse::moveTo (away);
    EXPECT_TRUE (shows (0, looks, area)) << "undo takes the ring away";
    EXPECT_TRUE (differsFrom (start, area, false));

    mouse::click (centreOf (model.editor->randomBar.redo));
    mouse::moveTo (away);
    EXPECT_TRUE (shows (1, looks, area)) << "redo brings it back";

    auto saved = quit();
    EXPECT_NEAR (saved.depth ("abyss"), 0.25f, 0.01f);
    EXPECT_FLOAT_EQ (saved.plain ("abyss"), 40.0f) << "the value itself never moved";
}

TEST_F (VaryRing, AltDoubleClickClearsTheDepthOnly)
{
    altDrag (60);
    ASSERT_TRUE (differsFrom (start, area));

    mouse::doubleClickHolding (onScreen (model.knobCentre ("abyss")), { "alt" });
    mouse::moveTo (away);
    EXPECT_TRUE (shows (0, looks, area));

    auto saved = quit();
    EXPECT_EQ (saved.depth ("abyss"), 0.0f);
    EXPECT_FLOAT_EQ (saved.plain ("abyss"), 40.0f);
}

//==============================================================================
TEST_F (RealMouse, RandomThenUndoThenRedoFromTheHeader)
{
    const auto knobs = model.allKnobs();
    mouse::click (centreOf (model.editor->randomBar.random));
    mouse::moveTo (away);
    ASSERT_TRUE (differsFrom (start, knobs)) << "Random moves the knobs";
    ASSERT_TRUE (waitUntil ([&] { const auto a = app->editorPicture(); pumpMessages (300); return differing (a, app->editorPicture(), knobs) == 0; }));
    const auto randomised = app->editorPicture();

    mouse::click (centreOf (model.editor->randomBar.undo));
    mouse::moveTo (away);
    EXPECT_TRUE (differsFrom (start, knobs, false)) << "undo puts every knob back";

    mouse::click (centreOf (model.editor->randomBar.redo));
    mouse::moveTo (away);
    EXPECT_TRUE (differsFrom (randomised, knobs, false)) << "redo gives the random sound again";

    auto saved = quit();
    int moved = 0;
    for (auto* id : { "attack", "decay", "sustain", "release", "cutoff", "reso", "abyss", "size", "mix" })
        moved += saved.plain (id) != getPlain (model.processor, id) ? 1 : 0;
    EXPECT_GE (moved, 3);
}

TEST_F (RealMouse, FilterTypeButtonsChooseTheFilter)
{
    auto& buttons = model.editor->filterType;
    const auto row = model.boundsOf (buttons);
    std::vector<juce::Image> looks;
    for (auto type : { 0.0f, 1.0f, 2.0f })
    {
        setPlain (model.processor, "ftype", type);
        looks.push_back (model.picture());
    }
    Area area (row);
    area.addWithoutMerging (model.boundsOf (model.editor->filterCurve));

    mouse::click (centreOf (buttons.button (1)));
    mouse::moveTo (away);
    EXPECT_TRUE (shows (1, looks, area)) << "band-pass";
    mouse::click (centreOf (buttons.button (2)));
    mouse::moveTo (away);
    EXPECT_TRUE (shows (2, looks, area)) << "high-pass";

    EXPECT_EQ (quit().plain ("ftype"), 2.0f);
}

TEST_F (RealMouse, PresetArrowsStepThroughThePrograms)
{
    auto& bar = model.editor->presetBar;
    std::vector<juce::Image> looks;
    for (int program = 0; program < 3; ++program)
    {
        model.processor.setCurrentProgram (program);
        looks.push_back (model.picture());
    }
    auto area = model.allKnobs();
    area.addWithoutMerging (model.boundsOf (bar));
    EXPECT_EQ (nearest (start, looks, area), 0u);

    // The arrows sit around the preset's name, so they move with its width: the model shows
    // the program the window shows before each click is aimed.
    size_t shown = 0;
    for (const auto& [button, expected] : { std::pair { &bar.next, 1u }, { &bar.next, 2u }, { &bar.previous, 1u } })
    {
        model.processor.setCurrentProgram ((int) shown);
        pumpMessages (100);
        mouse::click (centreOf (*button));
        shown = expected;
        mouse::moveTo (away);
        EXPECT_TRUE (shows (expected, looks, area)) << expected;
    }

    auto saved = quit();
    model.processor.setCurrentProgram (1);
    for (auto* p : model.processor.getParameters())
    {
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
        {
            EXPECT_FLOAT_EQ (saved.plain (ranged->getParameterID().toRawUTF8()), getPlain (model.processor, ranged->getParameterID()))
                << ranged->getParameterID();
        }
    }
}

//==============================================================================
TEST_F (RealMouse, MenusOpenWhereTheyAreClickedAndCloseOnEscape)
{
    auto& editor = *model.editor;
    for (auto* opener : { static_cast<juce::Component*> (&editor.presetBar.name), editor.sourceBar.component ("a-name") })
    {
        // Whatever changes on the screen but the button itself, the help bar and the views
        // that animate is the menu, whether it has a window of its own or opens in the editor's.
        Area still (model.boundsOf (*opener));
        for (auto* moving : std::initializer_list<juce::Component*> { &editor.helpBar, &editor.ripple, &editor.presetBar, &editor.randomBar })
            still.addWithoutMerging (model.boundsOf (*moving));
        const auto before = app->editorPicture();
        const auto menu = [&] { return changedArea (before, app->editorPicture(), still); };

        const auto button = model.boundsOf (*opener);
        mouse::click (onScreen (button.getCentre()));
        ASSERT_TRUE (kept (waitUntil ([&] { return menu().getHeight() > 40; }))) << opener->getName();
        pumpMessages (200);

        // The menu hangs from the button it was opened from, starting within its width.
        const auto shown = menu();
        EXPECT_LT (std::abs (shown.getX() - button.getX()), button.getWidth()) << shown.toString() << " / " << button.toString();
        EXPECT_LT (std::abs (shown.getY() - button.getBottom()), 24) << shown.toString() << " / " << button.toString();

        mouse::key ("Escape");
        EXPECT_TRUE (kept (waitUntil ([&] { return menu().isEmpty(); }))) << "Escape closes the menu";
        mouse::moveTo (away);
    }
    EXPECT_TRUE (app->isRunning());
}

TEST_F (RealMouse, TheCornerResizesWithinItsLimitsAtAFixedRatio)
{
    const auto scale = [this]
    {
        const auto e = app->editorOnScreen();
        EXPECT_NEAR ((double) e.getWidth() / e.getHeight(), (double) designWidth / designHeight, 0.01) << e.toString();
        return (double) e.getWidth() / designWidth;
    };
    const auto corner = [this] { return app->editorOnScreen().getBottomRight() - juce::Point<int> (4, 4); };

    struct Case { juce::Point<int> to; double low, high; };
    const auto origin = app->editorOnScreen().getPosition();
    for (const auto& c : { Case { corner() + juce::Point<int> (260, 180), 1.2, 1.45 },
                           // As far as the screen's work area lets the window, keyboard and all.
                           Case { { 2395, 1595 }, 2.3, 2.5 },
                           Case { origin + juce::Point<int> (20, 20), 0.595, 0.61 } })
    {
        const auto from = corner();
        mouse::drag (from, c.to);
        mouse::moveTo (away);
        ASSERT_TRUE (waitUntil ([&] { return app->editorOnScreen().getBottomRight() != from + juce::Point<int> (4, 4); }));
        pumpMessages (300);
        const auto s = scale();
        EXPECT_GE (s, c.low) << c.to.toString();
        EXPECT_LE (s, c.high) << c.to.toString();
    }
}

} // namespace
