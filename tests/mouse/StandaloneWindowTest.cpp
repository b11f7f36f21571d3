// The standalone application's window under a real pointer: it stays within the screen's
// work area however far its corner is dragged, opens at the size it was closed at, and shows
// its on-screen keyboard under the editor.

#include "LiveApp.h"
#include "Pointer.h"
#include "../support/TestHelpers.h"

// Last: the X11 headers define names (None, Bool) that nothing after them may use.
#include "../host/ScreenGrab.h"

using namespace testing_support;

namespace
{

constexpr double designAspect = 872.0 / 592.0;

class StandaloneWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mouse::launchForTest (app, away());
        if (HasFatalFailure())
            return;
    }

    /** The screen's work area, as the window manager gives it to applications. */
    static juce::Rectangle<int> workArea()
    {
        return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    }

    static juce::Point<int> away() { return workArea().getBottomRight() - juce::Point<int> (20, 20); }

    juce::Rectangle<int> windowOnScreen() const { return app->windowSize() + app->windowOrigin(); }

    /** Drags the editor's corner by its grip to the point and waits for the window to settle. */
    void dragCornerTo (juce::Point<int> to)
    {
        const auto from = app->editorOnScreen().getBottomRight() - juce::Point<int> (4, 4);
        mouse::drag (from, to);
        mouse::moveTo (away());
        waitUntil ([&, last = juce::Rectangle<int>(), same = 0] () mutable
        {
            const auto now = windowOnScreen();
            same = now == last ? same + 1 : 0;
            last = now;
            return same >= 4;
        });
    }

    std::unique_ptr<mouse::LiveApp> app;
};

TEST_F (StandaloneWindow, ACornerDraggedPastTheScreenStopsAtTheWorkArea)
{
    const auto area = workArea();
    ASSERT_LE (windowOnScreen().getX(), area.getX() + 10) << "the window starts in the top left corner";

    for (const auto to : { area.getBottomRight() + juce::Point<int> (400, 400), area.getBottomRight() - juce::Point<int> (1, 1) })
    {
        SCOPED_TRACE (to.toString());
        dragCornerTo (to);
        const auto window = windowOnScreen();
        const auto editor = app->editorOnScreen();

        EXPECT_TRUE (area.contains (window)) << window.toString() << " within " << area.toString();
        EXPECT_GE (window.getBottom(), area.getBottom() - 40) << "it grew as far as the screen lets it";
        EXPECT_NEAR ((double) editor.getWidth() / editor.getHeight(), designAspect, 0.01) << "at the editor's own ratio";
        EXPECT_TRUE (app->isRunning());
    }
}

TEST_F (StandaloneWindow, OpensAtTheSizeItWasClosedAt)
{
    dragCornerTo (app->editorOnScreen().getBottomRight() + juce::Point<int> (250, 170));
    const auto closedAt = app->editorOnScreen();
    ASSERT_GT (closedAt.getWidth(), 1000) << "the drag made it larger than its design size";

    ASSERT_TRUE (app->relaunch()) << "the application came up again";
    const auto openedAt = app->editorOnScreen();
    SCOPED_TRACE ("closed at " + closedAt.toString() + ", opened at " + openedAt.toString());
    EXPECT_NE (openedAt.getWidth(), 872) << "not the design size";
    EXPECT_NEAR (openedAt.getWidth(), closedAt.getWidth(), 2);
    EXPECT_NEAR (openedAt.getHeight(), closedAt.getHeight(), 2);
}

TEST_F (StandaloneWindow, TheOnScreenKeyboardUnderTheEditorPlaysAndLightsItsKey)
{
    const auto editor = app->editorOnScreen();
    const auto window = windowOnScreen();
    ASSERT_GT (window.getBottom() - editor.getBottom(), 40) << "room for the keyboard under the editor";

    // Middle C's white key, low on the keyboard where no black key covers it.
    const juce::Point<int> key (editor.getX() + juce::roundToInt (editor.getWidth() * (21.5 / 43.0)), editor.getBottom() + 50);
    const auto colourAtKey = [&]
    {
        const auto picture = app->windowPicture();
        const auto at = key - window.getPosition();
        return picture.isValid() ? picture.getPixelAt (at.x, at.y) : juce::Colour();
    };
    const auto idle = colourAtKey();
    EXPECT_GT (idle.getBrightness(), 0.6f) << "a light key: " << idle.toDisplayString (false);

    mouse::xdo ({ "mousemove", juce::String (key.x), juce::String (key.y), "mousedown", "1" });
    const auto lit = waitUntil ([&] { const auto c = colourAtKey(); return c.getRed() > c.getBlue() + 60; });   // the accent over it
    mouse::xdo ({ "mouseup", "1" });
    mouse::moveTo (away());
    EXPECT_TRUE (lit) << "the pressed key shows the accent: " << colourAtKey().toDisplayString (false);
    EXPECT_TRUE (waitUntil ([&] { return colourAtKey() == idle; })) << "and lets it go";
}

} // namespace
