/*
 * Sets text colours and picks widget fonts, either from the shared fontScale or from each widget's
 * height, with limits that keep text readable.
 */
#include "framework/LookAndFeel.h"

#include "kit/Fonts.h"
#include "kit/Palette.h"
#include "kit/TextCase.h"

namespace ambient
{

LookAndFeel::LookAndFeel()
{
    // An alpha of 0xd9 is 217 of 255, about 85 percent.
    const auto text = zt::palette::cream.withAlpha ((juce::uint8) 0xd9);
    setColour (juce::Label::textColourId, text);
    setColour (juce::ToggleButton::textColourId, text);
}

juce::Font LookAndFeel::getTextButtonFont (juce::TextButton& button, int buttonHeight)
{
    if (useFontScale)
        return zt::uiFont (11.5f * fontScale);

    // A button 30 high starts at 13.8. Text wider than 86 percent of the button shrinks in
    // proportion, but not below 9. It is measured in label case, which can differ in width from
    // the raw text.
    auto size = juce::jlimit (9.0f, 36.0f, 0.46f * (float) buttonHeight);
    const auto room = 0.86f * (float) button.getWidth();
    const auto text = zt::labelCase (button.getButtonText());
    const auto textWidth = zt::uiFont (size).getStringWidthFloat (text);
    if (text.isNotEmpty() && room > 0.0f && textWidth > room)
        size = juce::jmax (9.0f, size * room / textWidth);
    return zt::uiFont (size);
}

juce::Font LookAndFeel::getPopupMenuFont()
{
    return menuFontFor (zt::uiFont (15.0f));
}

juce::Font LookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    return useFontScale ? zt::uiFont (12.0f * fontScale)
                        : zt::uiFont (juce::jlimit (9.0f, 36.0f, 0.46f * (float) box.getHeight()));
}

juce::Font LookAndFeel::getLabelFont (juce::Label& label)
{
    // A label inside a slider is its value box: at 20 high it gets 15.6 on a rotary slider and 10
    // on others.
    if (auto* slider = dynamic_cast<juce::Slider*> (label.getParentComponent()); slider != nullptr && label.getHeight() > 0)
    {
        const auto rotary = slider->isRotary();
        return zt::uiFont (juce::jlimit (9.0f, 40.0f, (float) label.getHeight() * (rotary ? 0.78f : 0.5f)));
    }
    return label.getFont();
}

} // namespace ambient
