/*
 * Supplies colours and fonts to JUCE's widgets and draws combo boxes, labels and the popup menu
 * background. The constructor sets up the default typeface and the colour table once; after that
 * JUCE calls the overrides as widgets are laid out and painted, and each reads the widget's
 * current state. Combo boxes and labels take a different look where isOnDark says so, and show an
 * accent ring where showsFocusRing does. Labels that need no special treatment fall through to the
 * JUCE base class.
 */
#include "kit/LookAndFeel.h"

#include "kit/Fonts.h"
#include "kit/KnobPainter.h"
#include "kit/FocusRing.h"
#include "kit/Palette.h"
#include "kit/Properties.h"

namespace zt
{

using namespace palette;

namespace
{
    void setColours (juce::LookAndFeel& lf)
    {
        // A default-constructed juce::Colour has zero alpha, so the ids given it paint nothing.
        const juce::Colour text { 0xffefe5d8 }, transparent;
        const std::pair<int, juce::Colour> colours[] {
            { juce::ResizableWindow::backgroundColourId, background },
            { juce::DocumentWindow::textColourId, text },
            { juce::Label::textColourId, sand },
            { juce::Label::backgroundWhenEditingColourId, raised },
            { juce::Label::textWhenEditingColourId, text },
            { juce::Label::outlineWhenEditingColourId, accent },
            { juce::Slider::rotarySliderFillColourId, accent },
            { juce::Slider::trackColourId, accent },
            { juce::Slider::rotarySliderOutlineColourId, track },
            { juce::Slider::backgroundColourId, trough },
            { juce::Slider::thumbColourId, raised },
            { juce::Slider::textBoxTextColourId, sand },
            { juce::Slider::textBoxOutlineColourId, transparent },
            { juce::Slider::textBoxBackgroundColourId, transparent },
            { juce::Slider::textBoxHighlightColourId, accent.withAlpha ((juce::uint8) 0x59) },
            { juce::TextButton::buttonColourId, raised },
            { juce::TextButton::buttonOnColourId, accent },
            { juce::TextButton::textColourOffId, cream },
            { juce::TextButton::textColourOnId, cream },
            { juce::ToggleButton::textColourId, sand },
            { juce::ToggleButton::tickColourId, accent },
            { juce::ToggleButton::tickDisabledColourId, dim },
            { juce::ComboBox::backgroundColourId, transparent },
            { juce::ComboBox::outlineColourId, transparent },
            { juce::ComboBox::textColourId, cream },
            { juce::ComboBox::arrowColourId, sand },
            { juce::ComboBox::buttonColourId, raised },
            { juce::PopupMenu::backgroundColourId, juce::Colour (0xff18191d) },
            { juce::PopupMenu::textColourId, cream },
            { juce::PopupMenu::headerTextColourId, taupe },
            { juce::PopupMenu::highlightedBackgroundColourId, accent },
            { juce::PopupMenu::highlightedTextColourId, cream },
            { juce::TextEditor::backgroundColourId, raised },
            { juce::TextEditor::textColourId, text },
            { juce::TextEditor::outlineColourId, outline },
            { juce::TextEditor::focusedOutlineColourId, accent },
            { juce::TextEditor::highlightColourId, accent.withAlpha ((juce::uint8) 0x4c) },
            { juce::CaretComponent::caretColourId, text },
            { juce::AlertWindow::backgroundColourId, juce::Colour (0xff17181c) },
            { juce::AlertWindow::textColourId, text },
            { juce::AlertWindow::outlineColourId, outline },
            { juce::TooltipWindow::backgroundColourId, juce::Colour (0xff131418) },
            { juce::TooltipWindow::textColourId, cream },
            { juce::TooltipWindow::outlineColourId, juce::Colour (0xff0b0c0f) },
            { juce::ScrollBar::thumbColourId, edgeHover.withAlpha ((juce::uint8) 0x99) },
            { juce::ListBox::backgroundColourId, juce::Colour (0xff17181c) },
            { juce::ListBox::outlineColourId, transparent },
            { juce::TabbedButtonBar::tabTextColourId, taupe },
            { juce::TabbedButtonBar::frontTextColourId, text },
            { juce::TabbedComponent::outlineColourId, outline },
            { juce::GroupComponent::outlineColourId, outline },
            { juce::GroupComponent::textColourId, taupe },
        };
        for (const auto& [id, colour] : colours)
            lf.setColour (id, colour);
    }

    // Looks at the direct parent only, which is where a slider keeps its value text box.
    bool isInsideSlider (const juce::Label& label)
    {
        return dynamic_cast<const juce::Slider*> (label.getParentComponent()) != nullptr;
    }

    // Draws text only, without background or outline. Text that is too wide is squeezed down to
    // the label's minimum horizontal scale and may wrap over the given number of lines.
    void drawLabelText (juce::Graphics& g, const juce::Label& label, juce::Colour colour, const juce::Font& font, int lines)
    {
        g.setColour (colour.withMultipliedAlpha (label.isEnabled() ? 1.0f : 0.5f));
        g.setFont (font);
        const auto area = label.getBorderSize().subtractedFrom (label.getLocalBounds());
        g.drawFittedText (label.getText(), area, label.getJustificationType(), lines, label.getMinimumHorizontalScale());
    }
}

LookAndFeel::LookAndFeel()
{
    // If the face cannot be loaded, JUCE's own default sans-serif stays in place.
    if (auto regular = getTypeface (Face::archivoRegular))
        setDefaultSansSerifTypeface (regular);

    // Must come before setColours: setting a scheme makes JUCE reassign its widget colours, which
    // would overwrite the table.
    setColourScheme ({ 0xff0c0d10, 0xff17181c, 0xff24252b, 0xff2e2f35, 0xffefe5d8,
                       0xffc9783f, 0xffefe5d8, 0xff1d1e23, 0xffefe5d8 });
    setColours (*this);
}

// Only fonts that use JUCE's default sans-serif placeholder name are mapped to the embedded faces.
// A font with a name of its own, or a face that fails to load, goes to the base class.
juce::Typeface::Ptr LookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    if (font.getTypefaceName() == juce::Font::getDefaultSansSerifFontName())
    {
        const auto style = font.getTypefaceStyle();
        // Italic is tested before bold, so a "Bold Italic" style gets the italic face, and plain
        // bold gets the medium one.
        const auto face = style.containsIgnoreCase ("Italic") || style.containsIgnoreCase ("Oblique") ? Face::archivoItalic
                        : style.containsIgnoreCase ("Bold") ? Face::archivoMedium
                                                            : Face::archivoRegular;
        if (auto typeface = getTypeface (face))
            return typeface;
    }
    return juce::LookAndFeel_V4::getTypefaceForFont (font);
}

juce::Font LookAndFeel::getAlertWindowTitleFont()   { return uiMediumFont (15.0f); }
juce::Font LookAndFeel::getAlertWindowMessageFont() { return uiFont (12.5f); }
juce::Font LookAndFeel::getAlertWindowFont()        { return uiFont (12.5f); }

void LookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));
    g.setColour (outline);
    g.drawRect (0, 0, width, height, 1);
}

juce::Font LookAndFeel::getPopupMenuFont() { return uiFont (13.5f); }

// The button rectangle from JUCE is ignored; the arrow is placed from the width and height alone,
// in the space that positionComboBoxText keeps free.
void LookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown,
                                int, int, int, int, juce::ComboBox& box)
{
    const auto w = (float) width, h = (float) height;
    const auto r = juce::jmin (0.3f * h, 5.0f);
    const auto alpha = box.isEnabled() ? 1.0f : 0.45f;
    // Passing true counts child components too. The text label covers much of the box, and without
    // it the hover look would vanish over the text.
    const auto over = box.isMouseOver (true);
    const auto dark = isOnDark (box);

    if (dark)
    {
        auto fill = raised;
        if (isButtonDown)   fill = fill.brighter (0.1f);
        else if (over)      fill = fill.brighter (0.06f);
        g.setColour (fill.withMultipliedAlpha (alpha));
        g.fillRoundedRectangle (0.0f, 0.0f, w, h, r);
    }
    else
    {
        // This shadow sits one pixel lower than the body painted over it, so mainly a thin dark
        // line along the bottom stays visible.
        g.setColour (juce::Colours::black.withAlpha (0.32f * alpha));
        g.fillRoundedRectangle (0.5f, 1.5f, w - 1.0f, h - 2.0f, r);
        const juce::Rectangle<float> body (0.5f, 0.5f, w - 1.0f, h - 2.0f);
        // While pressed the gradient is reversed, dark at the top and lighter below, which makes
        // the box look sunken.
        const auto top = juce::Colour (isButtonDown ? 0xff131417 : 0xff24252b);
        const auto bottom = juce::Colour (isButtonDown ? 0xff1a1b1f : 0xff18191d);
        g.setGradientFill ({ top.withMultipliedAlpha (alpha), 0.0f, body.getY(),
                             bottom.withMultipliedAlpha (alpha), 0.0f, body.getBottom(), false });
        g.fillRoundedRectangle (body, r);
        g.setColour ((over ? edgeHover.withAlpha ((juce::uint8) 0xb2) : juce::Colour (0xff3a3a3d)).withMultipliedAlpha (alpha));
        // Half a pixel further in than the body, so the outer side of the one-pixel stroke meets
        // the body's edge.
        g.drawRoundedRectangle (1.0f, 1.0f, w - 2.0f, h - 3.0f, r, 1.0f);
    }

    // A box 20 high needs a width of at least 48 for an arrow. positionComboBoxText repeats this
    // ratio in whole numbers, so change both together.
    if (w >= 2.4f * h)
    {
        const auto a = juce::jmin (0.3f * h, 8.0f);
        const auto cx = w - a - 6.0f, cy = h / 2.0f;
        juce::Path arrow;
        arrow.startNewSubPath (cx - 0.42f * a, cy - 0.2f * a);
        arrow.lineTo (cx, cy + 0.22f * a);
        arrow.lineTo (cx + 0.42f * a, cy - 0.2f * a);
        g.setColour ((dark ? cream : sand).withMultipliedAlpha (alpha));
        g.strokePath (arrow, juce::PathStrokeType (1.25f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    if (showsFocusRing (box))
    {
        g.setColour (accent);
        g.drawRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, r, 1.2f);
    }
}

// 52 percent of the height, within limits: 20 high gives 10.4, while 25 and above give 13.
juce::Font LookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    return uiFont (juce::jlimit (9.0f, 13.0f, 0.52f * (float) box.getHeight()));
}

// For a box of 100 by 20 the arrow zone is 20 and the inset 8, leaving a label 64 wide.
// Left-aligned it starts at 8; centred it starts at 18, half a zone further, so its middle falls
// on the box's middle at 50.
void LookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    const auto w = box.getWidth(), h = box.getHeight();
    const auto zone = 10 * w >= 24 * h ? juce::jmin (h + 2, 20) : 0;
    const auto inset = juce::jmin (w / 10, 8);
    const auto centred = box.getJustificationType().testFlags (juce::Justification::horizontallyCentred);
    label.setBounds (centred ? inset + zone / 2 : inset, 0, w - 2 * inset - zone, h);
    label.setFont (getComboBoxFont (box));
    // Setting the colour on the label itself also makes drawLabel skip its dark-background branch,
    // which only takes labels without their own text colour.
    label.setColour (juce::Label::textColourId, cream);
    // The bounds above already contain the insets; the label's default border would narrow the
    // text a second time.
    label.setBorderSize ({});
}

// The order of the tests matters: editing comes first, then the ring, which is added to whichever
// text drawing follows, then slider text boxes, then labels on dark ground.
void LookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // During editing a text editor inside the label shows the text, so the base class only has to
    // paint what lies around it.
    if (label.isBeingEdited())
    {
        juce::LookAndFeel_V4::drawLabel (g, label);
        return;
    }

    // An editable label takes the focus by Tab; it shows it as the buttons do.
    if (showsFocusRing (label))
    {
        const auto h = (float) label.getHeight();
        g.setColour (accent);
        g.drawRoundedRectangle (label.getLocalBounds().toFloat().reduced (0.6f), 0.3f * h, 1.2f);
    }

    if (isInsideSlider (label))
    {
        // Only the height of the label font is used; the face is replaced by the monospaced one.
        // The line count is what fits: an area 30 high with a font 13 high gives 2, and a very low
        // area still gives 1.
        const auto font = monoFont (getLabelFont (label).getHeight());
        const auto area = label.getBorderSize().subtractedFrom (label.getLocalBounds());
        drawLabelText (g, label, label.findColour (juce::Label::textColourId), font,
                       juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight())));
        return;
    }

    // isColourSpecified looks at the label itself, not at the table set in the constructor, so a
    // colour chosen for one label wins over cream.
    if (isOnDark (label) && ! label.isColourSpecified (juce::Label::textColourId))
    {
        drawLabelText (g, label, cream, getLabelFont (label), 1);
        return;
    }

    juce::LookAndFeel_V4::drawLabel (g, label);
}

// Keeps just the height of the label's own font; its typeface and style are dropped in favour of
// the UI font.
juce::Font LookAndFeel::getLabelFont (juce::Label& label)
{
    return uiFont (label.getFont().getHeight());
}

} // namespace zt
