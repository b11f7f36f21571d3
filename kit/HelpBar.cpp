/*
 * Polls the component under the mouse and turns it into a name, a value and a line of help, which
 * paint draws from left to right. The timer hands the component to resolveFor, which tries
 * declared help and tooltips first, then plain buttons and combo boxes, and last the generic list.
 * The result is kept in the public name, text and value members, and a repaint is asked for when
 * one of them changed. An empty name is what makes paint show the idle text.
 */
#include "kit/HelpBar.h"

#include "kit/Fonts.h"
#include "kit/Help.h"
#include "kit/Palette.h"
#include "kit/Properties.h"
#include "kit/TextCase.h"

namespace zt
{

using namespace palette;

namespace
{
    struct Resolved
    {
        juce::String name, text, value;
    };

    juce::String buttonName (const juce::Button& button)
    {
        return button.getButtonText().isNotEmpty() ? button.getButtonText() : button.getName();
    }

    /** First pass: declared help or a tooltip, and the first slider on the way up. */
    Resolved fromHelpOrTooltip (juce::Component* start, const juce::Component* editor)
    {
        Resolved r;
        juce::Slider* slider = nullptr;

        // Starts at the innermost component, so a slider's own text box still leads up to its
        // slider. The editor itself is excluded: its own name or tooltip never shows.
        for (auto* c = start; c != nullptr && c != editor; c = c->getParentComponent())
        {
            // Must come before the breaks below, so that a slider which declares help or a tooltip
            // itself still supplies its value.
            if (slider == nullptr)
                slider = dynamic_cast<juce::Slider*> (c);

            const auto& properties = c->getProperties();
            if (properties.contains (props::helpName))
            {
                r.name = properties[props::helpName].toString();
                r.text = properties[props::helpText].toString();
                break;
            }

            if (auto* client = dynamic_cast<juce::TooltipClient*> (c); client != nullptr && client->getTooltip().isNotEmpty())
            {
                r.text = client->getTooltip();
                r.name = c->getName();
                if (auto* button = dynamic_cast<const juce::Button*> (c); button != nullptr && r.name.isEmpty())
                    r.name = button->getButtonText();
                // A tooltip without any name becomes the name and leaves the text empty, which
                // lets resolveFor look up a generic text for it.
                if (r.name.isEmpty())
                    std::swap (r.name, r.text);
                break;
            }
        }

        if (slider != nullptr)
        {
            if (r.name.isEmpty())
                r.name = slider->getName();
            r.value = slider->getTextFromValue (slider->getValue());
        }
        return r;
    }

    /** Second pass for controls that declare nothing: a button's text or a combo box. */
    void fromControls (Resolved& r, juce::Component* start, const juce::Component* editor)
    {
        // A button with neither text nor name leaves r.name empty, so the walk goes on to its
        // parent. A combo box ends it through the "Choice" fallback.
        for (auto* c = start; c != nullptr && c != editor && r.name.isEmpty(); c = c->getParentComponent())
        {
            if (auto* button = dynamic_cast<const juce::Button*> (c))
                r.name = buttonName (*button);
            else if (auto* box = dynamic_cast<const juce::ComboBox*> (c))
            {
                r.name = box->getName().isNotEmpty() ? box->getName() : juce::String ("Choice");
                r.value = box->getText();
            }
        }
    }
}

HelpBar::HelpBar()
{
    // Lets the mouse pass through to what lies behind, so the bar does not report itself as the
    // component under the mouse.
    setInterceptsMouseClicks (false, false);
    startTimer (50);
}

HelpBar::~HelpBar() = default;

void HelpBar::timerCallback()
{
    resolveFor (juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse());
}

void HelpBar::resolveFor (juce::Component* underMouse)
{
    Resolved r;
    const auto* editor = getParentComponent();

    // Anything outside the editor, such as another window, leaves the result empty and brings back
    // the idle text; so does a bar without a parent.
    if (underMouse != nullptr && editor != nullptr && (underMouse == editor || editor->isParentOf (underMouse)))
    {
        r = fromHelpOrTooltip (underMouse, editor);
        if (r.name.isEmpty())
            fromControls (r, underMouse, editor);
        r.name = labelCase (r.name);
        if (r.text.isEmpty() && r.name.isNotEmpty())
            r.text = genericHelpText (r.name);
    }

    // The value is compared too, so a control that moves under a resting mouse updates the bar.
    if (r.name != name || r.text != text || r.value != value)
    {
        name = r.name;
        text = r.text;
        value = r.value;
        repaint();
    }
}

void HelpBar::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight(), s = scale;

    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 0x8c));
    g.setColour (amber.withAlpha ((juce::uint8) 0x1f));
    g.fillRect (0.0f, 0.0f, w, juce::jmax (0.75f * s, 1.0f));

    const auto b = juce::jmin (14.0f * s, 0.55f * h);
    const juce::Rectangle<float> badge (14.0f * s, (h - b) / 2.0f, b, b);
    g.setColour (helpGrey);
    g.fillEllipse (badge);
    g.setColour (juce::Colour (0xff0b0c0f));
    g.setFont (uiMediumFont (0.78f * b));
    g.drawText ("i", badge, juce::Justification::centred, false);

    g.setColour (helpGrey.withAlpha ((juce::uint8) 0x99));
    for (int k = 0; k < 3; ++k)
    {
        // The three diagonals start 5, 9 and 13 scaled pixels from the corner.
        const auto reach = (float) (4 * k + 5) * s;
        g.drawLine (w - reach, h - 3.0f * s, w - 3.0f * s, h - reach, juce::jmax (1.3f * s, 1.0f));
    }

    auto x = 14.0f * s + b + 10.0f * s;
    // Keeps 28 scaled pixels free on the right, clear of the diagonals. With width 600, scale 1
    // and a 14 pixel badge, x is 38 and room is 534.
    auto room = juce::jmax (juce::jmax (w - x, 0.0f) - 28.0f * s, 0.0f);
    const auto textFont = uiFont (juce::jmin (h / 2.0f, 12.5f * s));
    const auto strongFont = uiMediumFont (juce::jmin (h / 2.0f, 12.5f * s));

    const auto widthOf = [] (const juce::String& str, const juce::Font& font)
    {
        // Measures with the same font that put draws with, plus two pixels so that rounding does
        // not cut the last letter.
        return fontToDraw (font, str).getStringWidthFloat (str) + 2.0f;
    };
    // Draws one piece and moves the cursor on; x + room stays at the same right edge, so later
    // pieces can't run past it.
    const auto put = [&] (const juce::String& str, const juce::Font& font, juce::Colour colour, float boxWidth, bool ellipsis)
    {
        g.setColour (colour);
        g.setFont (fontToDraw (font, str));
        g.drawText (str, juce::Rectangle<float> (x, 0.0f, boxWidth, h), juce::Justification::centredLeft, ellipsis);
        x += boxWidth;
        room -= boxWidth;
    };
    // Limited to the remaining room, which therefore never turns negative.
    const auto gap = [&] (float size)
    {
        const auto used = juce::jmin (room, size);
        x += used;
        room -= used;
    };

    if (name.isEmpty())
    {
        put (idleText, textFont, helpGrey, room, true);
        return;
    }

    put (name, strongFont, amber, juce::jmin (room, widthOf (name, strongFont)), false);
    gap (10.0f * s);
    if (value.isNotEmpty())
    {
        put (value, strongFont, cream, juce::jmin (room, widthOf (value, strongFont)), false);
        gap (12.0f * s);
    }
    // The help text comes last and takes what is left, so it is the part shortened with an
    // ellipsis; name and value were given their measured width first.
    put (text, textFont, helpGrey, room, true);
}

} // namespace zt
