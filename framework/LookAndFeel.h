#pragma once

#include "kit/LookAndFeel.h"

namespace ambient
{

/** The family's refinement of the kit look, installed by the editor shell. With
    useFontScale the text sizes follow the editor's scale instead of each widget's height. */
class LookAndFeel : public zt::LookAndFeel
{
public:
    LookAndFeel();

    float fontScale = 1.0f;
    bool useFontScale = false;

    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    juce::Font getPopupMenuFont() override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    juce::Font getLabelFont (juce::Label&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeel)
};

} // namespace ambient
