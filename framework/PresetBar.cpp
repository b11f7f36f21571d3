/*
 * Shows the current preset's name among buttons that step through, browse and save presets. The
 * bar keeps no preset state: clicks go to the preset library's functions, and a change message
 * from the processor makes it read the name again. The processor is held by reference and listened
 * to, so it must outlive the bar. Two arrangements share the same four buttons, and useLayout
 * switches to the second.
 */
#include "framework/PresetBar.h"

#include "framework/PresetLibrary.h"
#include "kit/FocusRing.h"
#include "kit/Fonts.h"
#include "kit/Help.h"
#include "kit/Palette.h"

namespace ambient
{

PresetBar::NameButton::NameButton() : juce::Button ("preset")
{
    setMouseClickGrabsKeyboardFocus (false);
}

void PresetBar::NameButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto h = (float) getHeight();
    // In layout mode the size follows the height: 12.5 at 22, 25 at 44. Otherwise it stops at 13.5
    // until the height passes 26, then scales with it: 52 gives 13.5 * 2 = 27.
    const auto size = layoutMode ? 12.5f * h / 22.0f
                                 : juce::jmin (0.56f * h, 13.5f) * juce::jmax (h / 26.0f, 1.0f);
    g.setFont (zt::fontToDraw (zt::uiMediumFont (size), getButtonText()));
    g.setColour (highlighted || down ? juce::Colours::white : zt::palette::cream);
    g.drawFittedText (getButtonText(), getLocalBounds(), juce::Justification::centred, 1, 0.8f);

    if (zt::showsFocusRing (*this))
    {
        const auto t = juce::jmax (1.2f, h / 18.0f);
        g.setColour (zt::palette::accent);
        g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (t / 2.0f), 0.25f * h, t);
    }
}

PresetBar::PresetBar (BaseProcessor& p) : processor (p)
{
    previous.icon = zt::IconButton::previous;
    next.icon = zt::IconButton::next;
    save.icon = zt::IconButton::save;

    zt::setHelp (name, "Preset", "Click to browse factory and user presets");
    zt::setHelp (previous, "Previous preset", "Load the preset before this one: the factory programs, then your own");
    zt::setHelp (next, "Next preset", "Load the preset after this one: the factory programs, then your own");
    zt::setHelp (save, "Save preset", "Save the current sound as a user preset");

    showMenu = [this] { showPresetMenu (processor, name); };
    showSaveDialog = [this] { ambient::showSaveDialog (processor); };

    previous.onClick = [this] { stepPreset (processor, -1); };
    next.onClick = [this] { stepPreset (processor, +1); };
    // showMenu is looked up at the click, so one replaced after construction takes effect, and an
    // empty one makes the click do nothing.
    name.onClick = [this] { if (showMenu) showMenu(); };
    save.onClick = [this] { if (showSaveDialog) showSaveDialog(); };

    for (auto* b : std::initializer_list<juce::Component*> { &previous, &next, &save, &name })
        addAndMakeVisible (b);

    processor.addChangeListener (this);
    refresh();
}

PresetBar::~PresetBar()
{
    processor.removeChangeListener (this);
}

void PresetBar::useLayout()
{
    // The name button has its own flag because it picks its font size while painting; the two must
    // change together.
    layoutMode = true;
    name.layoutMode = true;
    resized();
}

void PresetBar::changeListenerCallback (juce::ChangeBroadcaster*)
{
    refresh();
}

void PresetBar::refresh()
{
    name.setButtonText (processor.getPresetName());
    if (layoutMode)
        resized();
    repaint();
}

void PresetBar::resized()
{
    if (layoutMode)
        layOutInLayoutMode();
    else
        layOutPlain();
}

void PresetBar::layOutPlain()
{
    // Widths come off the right and the name gets the rest, so a narrow bar squeezes the name
    // first. At 200 by 24: save 24, gap 8, next 16, previous 16, gap 6, name 130.
    auto area = getLocalBounds();
    const auto h = getHeight();
    save.setBounds (area.removeFromRight (juce::jmin (h, area.getWidth())));
    area.removeFromRight (juce::jmin (h / 3, area.getWidth()));
    next.setBounds (area.removeFromRight (juce::jmin (2 * h / 3, area.getWidth())));
    previous.setBounds (area.removeFromRight (juce::jmin (2 * h / 3, area.getWidth())));
    area.removeFromRight (juce::jmin (h / 4, area.getWidth()));
    name.setBounds (area);
}

void PresetBar::layOutInLayoutMode()
{
    // The name takes all the room the bar has, whatever it is, so that the arrows stay under
    // the pointer while the user steps from a short name to a long one; the name squeezes.
    const auto h = getHeight();
    auto area = getLocalBounds().withSizeKeepingCentre (getWidth(), h);
    previous.setBounds (area.removeFromLeft (juce::jmin (h, area.getWidth())));
    save.setBounds (area.removeFromRight (juce::jmin (h, area.getWidth())));
    area.removeFromRight (juce::jmin (h / 4, area.getWidth()));
    next.setBounds (area.removeFromRight (juce::jmin (h, area.getWidth())));
    name.setBounds (area);
}

} // namespace ambient
