/*
 * Declares the look that JUCE calls back to lay out and paint its widgets. Some overrides measure
 * or place things and others draw them, and the two kinds have to agree: a font or margin changed
 * in one needs the same change in its partner. Apart from the inherited colours and fonts, the
 * class holds one string for menu text.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zt
{

/** The kit's look: the family palette, the embedded fonts and the drawing of JUCE's
    standard widgets. Lives inside the editor; message thread only. */
class LookAndFeel : public juce::LookAndFeel_V4
{
public:
    // Sets up typeface and colours at once, so the object is ready for setLookAndFeel. Components
    // must let go of it before it is destroyed; JUCE asserts on that in debug builds.
    LookAndFeel();

    // JUCE caches typefaces by name and style, so the answer should depend on nothing else in the
    // font, such as its height.
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool highlighted, bool down) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;
    void changeToggleButtonWidthToFitText (juce::ToggleButton&) override;

    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    juce::Font getPopupMenuFont() override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon, const juce::Colour* textColour) override;
    // The size goes back through the two references. Measure in the font that drawPopupMenuItem
    // uses, or long names will not fit.
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    // JUCE calls this on layout, not on each paint, so the label keeps the font and colour set
    // here until the next one.
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                           juce::Slider&) override;
    // The slider takes ownership of the returned label, so it must be newly allocated on each
    // call.
    juce::Label* createSliderTextBox (juce::Slider&) override;

protected:
    /** The menu font for the item being drawn or measured: JUCE asks for the font without its
        text, and a name in another script needs a face that has its glyphs. */
    juce::Font menuFontFor (const juce::Font& font) const;

private:
    // The const menuFontFor can read this but not change it, so a non-const method has to store
    // the text first. There is a single slot for all menus, which relies on calls staying on the
    // message thread.
    juce::String menuText;

    void drawLinearBar (juce::Graphics&, juce::Rectangle<float>, float sliderPos, bool vertical, juce::Slider&);
    void drawLinearTrack (juce::Graphics&, juce::Rectangle<float>, float sliderPos, juce::Slider::SliderStyle, juce::Slider&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeel)
};

} // namespace zt
