/*
 * Shows the editor in a window with a keyboard strip below it and fits both to the screen's work
 * area. The constructor wraps the editor's constrainer in a ScreenLimit, restores the saved size,
 * then shrinks and moves the window to fit. During a resize, ScreenLimit measures the room on the
 * screen and asks widestEditorFitting for the largest width, the same search start-up uses. The
 * destructor stores the size and hands the editor its own constrainer back.
 */
#include "StandaloneWindow.h"

#include "kit/Palette.h"

namespace velunde
{

namespace
{
    const char* const widthSetting = "editorWidth";
    const char* const heightSetting = "editorHeight";
}

/** The editor's own limits (sizes, aspect ratio), and no larger than the room its window has
    on the screen: a corner or a border dragged past the screen's edge stops at it. */
class StandaloneWindow::ScreenLimit : public juce::ComponentBoundsConstrainer
{
public:
    ScreenLimit (StandaloneWindow& w, juce::ComponentBoundsConstrainer& own) : window (w), editorsOwn (own)
    {
        // Copied because the window reads the limits from this object; they stay as they were when
        // it was built.
        setSizeLimits (own.getMinimumWidth(), own.getMinimumHeight(), own.getMaximumWidth(), own.getMaximumHeight());
        setFixedAspectRatio (own.getFixedAspectRatio());
    }

    void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous, const juce::Rectangle<int>& limits,
                      bool top, bool left, bool bottom, bool right) override
    {
        // The editor's own rules go first, so the cap below works on a size they have already
        // corrected.
        editorsOwn.checkBounds (bounds, previous, limits, top, left, bottom, right);

        // The room runs from the window's edges that stay put to the work area's far edges.
        const auto area = window.workArea();
        const auto frame = window.getScreenBounds();
        // On a work area from 0 to 1920, a window at x 300 and 1200 wide has 1620 for a right-edge
        // drag and 1500 for a left-edge one.
        const juce::Point<int> room (left ? frame.getRight() - area.getX() : area.getRight() - frame.getX(),
                                     top ? frame.getBottom() - area.getY() : area.getBottom() - frame.getY());
        const auto widest = window.widestEditorFitting (room);
        if (bounds.getWidth() <= widest)
            return;

        const auto aspect = getFixedAspectRatio() > 0.0 ? getFixedAspectRatio() : (double) bounds.getWidth() / juce::jmax (1, bounds.getHeight());
        const auto previousRight = previous.getRight(), previousBottom = previous.getBottom();
        bounds.setSize (widest, juce::roundToInt (widest / aspect));
        // setSize keeps the top-left corner, so a left drag must move x to hold the right edge:
        // right 1000 and width 600 give x 400.
        if (left)
            bounds.setX (previousRight - bounds.getWidth());
        if (top)
            bounds.setY (previousBottom - bounds.getHeight());
    }

private:
    StandaloneWindow& window;
    juce::ComponentBoundsConstrainer& editorsOwn;
};

//==============================================================================
StandaloneWindow::StandaloneWindow (const juce::String& title, juce::PropertySet* settings)
    : juce::StandaloneFilterWindow (title, zt::palette::background, settings, false)
{
    keyboardState.addListener (&pluginHolder->player.getMidiMessageCollector());
    // The qualified call bypasses ResizableWindow's own overload, which asserts in debug builds
    // against adding children directly to the window.
    juce::Component::addAndMakeVisible (keyboard);

    if (auto* e = editor(); e != nullptr && e->getConstrainer() != nullptr)
    {
        editorsOwnLimit = e->getConstrainer();
        screenLimit = std::make_unique<ScreenLimit> (*this, *editorsOwnLimit);
        e->setConstrainer (screenLimit.get());
    }

    restoreEditorSize();
    keepWithinWorkArea();
}

StandaloneWindow::~StandaloneWindow()
{
    keyboardState.removeListener (&pluginHolder->player.getMidiMessageCollector());

    // This has to happen in the destructor's body: screenLimit is destroyed with the members,
    // before the base class, and the editor must not be left pointing at it.
    if (auto* e = editor())
    {
        if (auto* props = pluginHolder->settings.get())
        {
            props->setValue (widthSetting, e->getWidth());
            props->setValue (heightSetting, e->getHeight());
        }
        // After the options menu's reset the editor is a new one, with its own limit.
        if (screenLimit != nullptr && e->getConstrainer() == screenLimit.get())
            e->setConstrainer (editorsOwnLimit);
    }
}

juce::AudioProcessorEditor* StandaloneWindow::editor() const
{
    auto* processor = getAudioProcessor();
    return processor != nullptr ? processor->getActiveEditor() : nullptr;
}

int StandaloneWindow::keyboardHeight() const
{
    const auto* e = editor();
    return e != nullptr ? StandaloneKeyboard::heightFor (e->getWidth()) : 0;
}

juce::BorderSize<int> StandaloneWindow::getContentComponentBorder()
{
    auto border = juce::StandaloneFilterWindow::getContentComponentBorder();
    // The extra bottom border makes the base class lay the content out above a strip, which
    // resized() then fills with the keyboard.
    border.setBottom (border.getBottom() + keyboardHeight());
    return border;
}

void StandaloneWindow::resized()
{
    juce::StandaloneFilterWindow::resized();
    if (auto* content = getContentComponent())
        keyboard.setBounds (content->getX(), content->getBottom(), content->getWidth(), keyboardHeight());
}

juce::Rectangle<int> StandaloneWindow::workArea() const
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds());
    return display != nullptr ? display->userArea : getScreenBounds();
}

int StandaloneWindow::widestEditorFitting (juce::Point<int> room) const
{
    const auto* e = editor();
    // With no editor or limit there is nothing to cap, and ScreenLimit leaves the bounds alone.
    if (e == nullptr || screenLimit == nullptr)
        return std::numeric_limits<int>::max();

    // Everything but the editor and the keyboard under it: title bar, borders, the frame.
    juce::BorderSize<int> frame;
    if (auto* peer = getPeer())
        if (const auto size = peer->getFrameSizeIfPresent())
            frame = *size;
    const auto aroundWidth = getWidth() - e->getWidth() + frame.getLeftAndRight();
    // The present keyboard height is taken out because it changes with the width; the loop below
    // adds it back for each width tried.
    const auto aroundHeight = getHeight() - e->getHeight() - keyboardHeight() + frame.getTopAndBottom();
    const auto aspect = screenLimit->getFixedAspectRatio() > 0.0 ? screenLimit->getFixedAspectRatio()
                                                                 : (double) e->getWidth() / juce::jmax (1, e->getHeight());

    auto width = juce::jmin (screenLimit->getMaximumWidth(), room.x - aroundWidth);
    // At aspect 2, with 900 of room, 50 around and a keyboard of 100, width 1502 needs 751 + 100 +
    // 50 = 901 and is narrowed; 1500 needs exactly 900 and stays.
    while (width > screenLimit->getMinimumWidth()
           && juce::roundToInt (width / aspect) + StandaloneKeyboard::heightFor (width) + aroundHeight > room.y)
        --width;
    // The minimum width wins even when it does not fit the room.
    return juce::jmax (width, screenLimit->getMinimumWidth());
}

void StandaloneWindow::restoreEditorSize()
{
    auto* e = editor();
    auto* props = pluginHolder->settings.get();
    if (e == nullptr || props == nullptr || screenLimit == nullptr)
        return;

    // A missing setting reads as 0, so without a stored size the editor keeps its own.
    const auto width = props->getIntValue (widthSetting), height = props->getIntValue (heightSetting);
    if (width > 0 && height > 0)
        e->setSize (juce::jlimit (screenLimit->getMinimumWidth(), screenLimit->getMaximumWidth(), width),
                    juce::jlimit (screenLimit->getMinimumHeight(), screenLimit->getMaximumHeight(), height));
}

void StandaloneWindow::keepWithinWorkArea()
{
    // The keyboard's room joins the window's once the content's border includes it.
    if (auto* content = getContentComponent())
    {
        const auto border = getContentComponentBorder();
        setSize (content->getWidth() + border.getLeftAndRight(), content->getHeight() + border.getTopAndBottom());
    }

    const auto area = workArea();
    if (auto* e = editor(); e != nullptr && screenLimit != nullptr)
        if (const auto widest = widestEditorFitting ({ area.getWidth(), area.getHeight() }); e->getWidth() > widest)
            e->setSize (widest, juce::roundToInt (widest / juce::jmax (0.01, screenLimit->getFixedAspectRatio())));

    // Comes last, as it needs the final size. The inner jmax keeps the limits in order: a window
    // 2000 wide on a 1920 area starting at 0 gets x 0, not -80.
    setTopLeftPosition (juce::jlimit (area.getX(), juce::jmax (area.getX(), area.getRight() - getWidth()), getX()),
                        juce::jlimit (area.getY(), juce::jmax (area.getY(), area.getBottom() - getHeight()), getY()));
}

} // namespace velunde
