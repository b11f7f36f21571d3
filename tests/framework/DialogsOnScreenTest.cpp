// The preset bar's real menu and save dialog on a display. JUCE's windows need a window
// manager there (the test script runs one); without one these tests say so and skip, or fail
// under CI.

#include "framework/EditorBase.h"
#include "framework/PresetLibrary.h"
#include "editor/VelundeEditor.h"
#include "kit/Fonts.h"
#include "kit/SystemFace.h"
#include "../support/GlyphOutline.h"
#include "../support/Requirements.h"
#include "../support/TemporaryHome.h"
#include "../support/TestHelpers.h"

// Last: the X11 headers define names (None, Bool) that nothing after them may use.
#include "../host/ScreenGrab.h"

using namespace testing_support;

namespace
{

// Opens the preset bar's save dialog and menu as real desktop windows and checks what reaches the
// processor and the disk. The fixture puts an editor on the desktop. The tests click its buttons
// and then poll with waitUntil, because windows open and close as the message loop runs. One
// helper finds the alert among JUCE's top-level windows and the other finds a button in it by
// caption; both return null when there is no match, so a test has to check before it clicks.
juce::AlertWindow* openAlertWindow()
{
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            return alert;
    return nullptr;
}

// Looks at direct children only and wants the exact text, upper and lower case included. The cast
// comes first in the condition, so children that are not buttons are skipped.
juce::Button* buttonNamed (juce::Component& parent, const juce::String& text)
{
    for (auto* child : parent.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == text)
            return button;
    return nullptr;
}

class OnScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Giving up here leaves editor null, and GoogleTest still calls TearDown, which is why
        // that checks the pointer.
        if (! screen::windowManagerRuns())
        {
            TAVRIN_CANNOT_RUN ("no window manager on this display");
        }

        editor = std::make_unique<velunde::VelundeEditor> (processor);
        editor->addToDesktop (0);
        editor->setVisible (true);
        ASSERT_TRUE (waitUntil ([this] { return editor->isShowing(); }));
    }

    /** The editor's window in front with the focus, as after a click on it: the window manager
        need not hand it back when a dialog closes, and a menu opened while the process has no
        focus closes itself at once. */
    bool focusEditor()
    {
        editor->toFront (true);
        return waitUntil ([] { return juce::Process::isForegroundProcess(); });
    }

    void TearDown() override
    {
        if (editor != nullptr)
        {
            editor->removeFromDesktop();
            // The processor has to hear of this while the pointer is still valid, so before reset
            // frees the editor.
            processor.editorBeingDeleted (editor.get());
            editor.reset();
        }
        pumpMessages (50);
    }

    // Built in this order and destroyed in reverse: the temporary home is in place before the
    // processor exists and outlives it.
    ScopedTemporaryHome home;
    velunde::VelundeProcessor processor;
    std::unique_ptr<velunde::VelundeEditor> editor;
};

TEST_F (OnScreen, SaveDialogWritesThePresetTypedIntoIt)
{
    editor->presetBar.save.triggerClick();
    ASSERT_TRUE (waitUntil ([] { return openAlertWindow() != nullptr; }));

    auto* alert = openAlertWindow();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "Save preset");
    ASSERT_NE (alert->getTextEditor ("name"), nullptr);
    alert->getTextEditor ("name")->setText ("Dusk Rain");
    alert->getTextEditor ("category")->setText ("Evening");

    auto* save = buttonNamed (*alert, "Save");
    ASSERT_NE (save, nullptr);
    save->triggerClick();
    EXPECT_TRUE (waitUntil ([] { return openAlertWindow() == nullptr; }));
    EXPECT_EQ (processor.getPresetName(), "Dusk Rain");
    EXPECT_TRUE (processor.getPresetFolder().getChildFile ("Evening").getChildFile ("Dusk Rain.ztpreset").existsAsFile());
    EXPECT_EQ (editor->presetBar.name.getButtonText(), "Dusk Rain");
}

TEST_F (OnScreen, CancelledDialogSavesNothingAndMenuOpensAndCloses)
{
    auto& desktop = juce::Desktop::getInstance();
    const auto windows = desktop.getNumComponents();
    editor->presetBar.save.triggerClick();
    ASSERT_TRUE (waitUntil ([] { return openAlertWindow() != nullptr; }));
    auto* alert = openAlertWindow();
    auto* cancel = buttonNamed (*alert, "Cancel");
    ASSERT_NE (cancel, nullptr);
    cancel->triggerClick();
    // A dismissed alert leaves the desktop a moment after it stops being modal.
    EXPECT_TRUE (waitUntil ([&] { return openAlertWindow() == nullptr && desktop.getNumComponents() == windows; }));
    EXPECT_FALSE (processor.getPresetFolder().exists() && ! ambient::findUserPresets (processor.getPresetFolder()).empty());

    // The menu is a window of its own on the desktop.
    ASSERT_TRUE (focusEditor());
    editor->presetBar.name.triggerClick();
    EXPECT_TRUE (waitUntil ([&] { return desktop.getNumComponents() > windows; }));
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    EXPECT_TRUE (waitUntil ([&] { return desktop.getNumComponents() == windows; }));
    EXPECT_EQ (processor.getPresetName(), "Init");
}

TEST_F (OnScreen, ANameInAScriptOurFacesLackIsDrawnInTheSaveDialog)
{
    const juce::String name (juce::CharPointer_UTF8 ("Dark \xce\xa9 \xe9\x9b\xa8"));   // Dark Ω 雨
    if (zt::systemFamilyFor (juce::String (juce::CharPointer_UTF8 ("\xe9\x9b\xa8"))).isEmpty())
    {
        TAVRIN_CANNOT_RUN ("no installed face has CJK glyphs (scripts/setup.sh installs fonts-droid-fallback)");
    }

    editor->presetBar.save.triggerClick();
    ASSERT_TRUE (waitUntil ([] { return openAlertWindow() != nullptr; }));
    auto* alert = openAlertWindow();
    auto* field = alert->getTextEditor ("name");
    ASSERT_NE (field, nullptr);
    const auto plain = field->getFont().getTypefacePtr();
    EXPECT_EQ (plain, zt::uiFont (12.0f).getTypefacePtr()) << "the family's face for a name it can draw";

    field->setText (name);
    EXPECT_TRUE (waitUntil ([&] { return field->getFont().getTypefacePtr() != plain; })) << "completed for the name typed";
    const auto drawn = outlineOf (field->getFont(), 0x96e8);
    EXPECT_NE (drawn.toString(), outlineOf (field->getFont(), 0x10fffd).toString()) << "the glyph itself, not the missing-glyph box";

    buttonNamed (*alert, "Cancel")->triggerClick();
    EXPECT_TRUE (waitUntil ([] { return openAlertWindow() == nullptr; }));
}

} // namespace
