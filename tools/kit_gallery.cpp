// Renders every painter, widget and icon of the UI kit into PNG pictures to be looked at:
//   kit_gallery out.png      writes out.png (scale 1) and out@2x.png (scale 2)

#include "framework/LookAndFeel.h"
#include "kit/Backdrop.h"
#include "kit/BrandHeader.h"
#include "kit/Fonts.h"
#include "kit/HelpBar.h"
#include "kit/IconButton.h"
#include "kit/KnobPainter.h"
#include "kit/KnobText.h"
#include "kit/Painters.h"
#include "kit/Palette.h"
#include "kit/Properties.h"
#include "kit/VarySlider.h"

namespace
{

// All positions below are absolute pixels on this canvas, so a new group needs free room in it or
// a larger galleryHeight, which also moves the two help bars.
constexpr int galleryWidth = 1280;
constexpr int galleryHeight = 1420;

// The position is the icon number handed to IconButton, so the order here must follow the
// numbering of that class's icons.
const juce::StringArray iconNames { "undo", "redo", "previous", "next", "left", "right", "save",
                                    "dice", "info", "power", "folder", "add", "close" };
// The order matches the cases of applyState. Both icon grids and their labels use these indices,
// so a new state has to be added in each place.
const juce::StringArray stateNames { "rest", "hover", "down", "on", "disabled" };

/** A dark strip like the editor's header bar. */
struct DarkBand : juce::Component
{
    // The property sits on the container rather than on the widgets put into it.
    DarkBand() { getProperties().set (zt::props::onDark, true); }

    void paint (juce::Graphics& g) override
    {
        // Both gradient points have x = 0, so the colour runs straight down from the top edge to
        // the bottom.
        g.setGradientFill ({ juce::Colour (0xff08090b), 0.0f, 0.0f, juce::Colour (0xff101114), 0.0f, (float) getHeight(), false });
        g.fillAll();
        // The cast picks the 0 to 255 overload of withAlpha; 0x1f is 31 of 255, about 12 % opaque.
        g.setColour (zt::palette::amber.withAlpha ((juce::uint8) 0x1f));
        g.fillRect (0, getHeight() - 1, getWidth(), 1);
    }
};

// A slider together with the texts painted around it. The slider is a real child component, while
// paintKnobTexts draws the name and, where pill is true, the value.
struct Knob
{
    std::unique_ptr<zt::VarySlider> slider;
    juce::String name;
    bool pill;
};

// The whole picture as one component. The constructor places every child and puts it into its
// state once; the paint methods then draw what is not a component, at coordinates that must agree
// with those of the children.
class Gallery : public juce::Component
{
public:
    Gallery()
    {
        // Children without a look of their own inherit this one through their parent.
        setLookAndFeel (&lookAndFeel);
        setSize (galleryWidth, galleryHeight);

        addAndMakeVisible (darkBand);
        darkBand.setBounds (0, 0, galleryWidth, 56);
        addAndMakeVisible (darkGrid);
        // Five rows of 30 px plus 4 px above and below: the rows start at y = 4 inside the strip,
        // which is 104 in the gallery, where paintOverChildren puts their labels.
        darkGrid.setBounds (12, 100, 390, 5 * 30 + 8);
        // The grid's x is relative to darkGrid, so the strip's left edge of 12 comes off the
        // gallery position 96.
        addIconGrid (darkGrid, 96 - 12, 4, 5);
        // Ten rows are the five states twice, first without and then with the pill property.
        addIconGrid (*this, 500, 84, 10);
        addDarkWidgets();
        addKnobs();
        addWidgets();

        addDialogRow();

        // This bar has a name, value and text as well as the idle text; idleBar beside it gets the
        // idle text alone, so both forms can be compared.
        helpBar.idleText = "arrhythmic atmospheres, two layers";
        helpBar.name = "Cutoff";
        helpBar.value = "2.40 kHz";
        helpBar.text = "Filter cutoff frequency";
        addAndMakeVisible (helpBar);
        helpBar.setBounds (0, galleryHeight - 26, galleryWidth / 2, 26);
        idleBar.idleText = helpBar.idleText;
        addAndMakeVisible (idleBar);
        idleBar.setBounds (galleryWidth / 2, galleryHeight - 26, galleryWidth / 2, 26);
    }

    ~Gallery() override
    {
        // The look is a member and is destroyed before the Component base class, so the component
        // has to let go of it here.
        setLookAndFeel (nullptr);
    }

    // Runs before the children are drawn, so the panels end up beneath the knobs. The knob panel
    // must also come before the knob texts, which lie on top of it.
    void paint (juce::Graphics& g) override
    {
        g.fillAll (zt::palette::background);
        paintIconLegend (g);
        paintKnobPanel (g);
        paintKnobTexts (g);
        paintPainters (g);
        paintFonts (g);
        paintMenu (g, { 980, 942, 250, 124 });
        paintBackdrop (g);
    }

    // darkBand and darkGrid fill their whole areas, so the brand header and the row labels would
    // be hidden under them if paint drew them.
    void paintOverChildren (juce::Graphics& g) override
    {
        zt::drawBrandHeader (g, { 16.0f, 17.0f, 380.0f, 22.0f }, zt::palette::cream, juce::Justification::left);
        g.setFont (zt::uiFont (11.0f));
        g.setColour (zt::palette::taupe);
        for (int state = 0; state < 5; ++state)
            g.drawText (stateNames[state], 20, 104 + state * 30, 70, 26, juce::Justification::centredLeft);
    }

private:
    // Adds one column per icon and one row per state, with x0 and y0 in the parent's coordinates.
    // Exactly five states selects the tight layout for the dark strip; another count gets the wide
    // one.
    void addIconGrid (juce::Component& parent, int x0, int y0, int states)
    {
        const auto dark = states == 5;
        // Thirteen icons at 23 px take 299 px, which fits the 390 px strip after its 84 px label
        // margin. At 58 px they take 754 and end at x = 1254.
        const auto pitch = dark ? 23 : 58;
        const auto size = dark ? 20 : 26;
        for (int icon = 0; icon < zt::IconButton::numIcons; ++icon)
            for (int state = 0; state < states; ++state)
            {
                auto button = std::make_unique<zt::IconButton> (iconNames[icon]);
                button->icon = icon;
                // In the light grid rows 5 to 9 ask for a pill. The dark grid asks for it in every
                // row.
                button->getProperties().set (zt::props::iconPill, state >= 5 || dark);
                // Centres the button in its cell: a 26 px button in a 58 px column moves 16 px
                // right, a 20 px button in the dark grid 1 px right and 3 px down.
                button->setBounds (x0 + icon * pitch + (pitch - size) / 2, y0 + state * 30 + (26 - size) / 2, size, size);
                parent.addAndMakeVisible (*button);
                // Comes after the button is made visible, because JUCE works out a button's hover
                // state anew from the mouse when its visibility changes. Row 7 gives 7 % 5 = 2,
                // the pressed state.
                applyState (*button, state % 5);
                // The parent keeps only a plain pointer; the vector owns the button. Moving the
                // unique_ptr leaves the button at the same address.
                icons.push_back (std::move (button));
            }
    }

    void addDarkWidgets()
    {
        // Item ids count from 1 because JUCE keeps 0 for no selection, so id 2 below is "Glass
        // Rain".
        presetBox.addItemList ({ "Init", "Glass Rain", "Tines at Dusk" }, 1);
        presetBox.setSelectedId (2, juce::dontSendNotification);
        presetBox.setBounds (760, 14, 200, 26);
        darkBand.addAndMakeVisible (presetBox);

        // The x values are relative to darkBand, which starts at the gallery's origin, so they
        // equal gallery coordinates.
        for (const auto& [text, x, on] : { std::tuple { "RANDOM", 980, false }, std::tuple { "Vary", 1080, true } })
        {
            auto b = std::make_unique<juce::TextButton> (text);
            b->setBounds (x, 14, 90, 26);
            b->setToggleState (on, juce::dontSendNotification);
            darkBand.addAndMakeVisible (*b);
            buttons.push_back (std::move (b));
        }
        for (const auto& [icon, x] : { std::pair { (int) zt::IconButton::previous, 700 }, std::pair { (int) zt::IconButton::next, 728 } })
        {
            auto b = std::make_unique<zt::IconButton> ("preset");
            b->icon = icon;
            b->setBounds (x, 14, 26, 26);
            darkBand.addAndMakeVisible (*b);
            icons.push_back (std::move (b));
        }
    }

    // Forces a look without a mouse, using the index order of stateNames. Index 0 falls to the
    // default and leaves the button at rest.
    static void applyState (juce::Button& b, int state)
    {
        switch (state)
        {
            case 1: b.setState (juce::Button::buttonOver); break;
            case 2: b.setState (juce::Button::buttonDown); break;
            case 3: b.setToggleState (true, juce::dontSendNotification); break;
            case 4: b.setEnabled (false); break;
            default: break;
        }
    }

    void addKnobs()
    {
        // One knob of the sheet. A vary of 0 and an arc of -1 mean that the property is left
        // unset; newRow starts the next line before this knob is placed.
        struct KnobCase { int role; int preview; double value; double vary; bool mod; bool bipolar; bool enabled; int arc; const char* name; bool pill; bool newRow; };
        // The order is the order on the sheet: twelve knobs in the first row, nine in the second.
        // "Vary clamped" pairs 0.9 with a range of 0.3, whose sum of 1.2 goes past the slider's
        // maximum of 1.
        const KnobCase cases[] {
            // every role at rest, hovered, pressed and focused
            { 0, 0, 0.62, 0.0, false, false, true, -1, "Cutoff", true, false },
            { 0, 1, 0.62, 0.0, false, false, true, -1, "Cutoff", false, false },
            { 0, 2, 0.62, 0.0, false, false, true, -1, "Cutoff", true, false },
            { 0, 3, 0.62, 0.0, false, false, true, -1, "Focused", true, false },
            { 1, 0, 0.3, 0.0, false, false, true, -1, "Decay", true, false },
            { 1, 1, 0.3, 0.0, false, false, true, -1, "Decay", false, false },
            { 1, 2, 0.3, 0.0, false, false, true, -1, "Decay", true, false },
            { 1, 3, 0.3, 0.0, false, false, true, -1, "Focused", true, false },
            { 2, 0, 0.7, 0.0, false, false, true, -1, "Width", true, false },
            { 2, 1, 0.7, 0.0, false, false, true, -1, "Width", false, false },
            { 2, 2, 0.7, 0.0, false, false, true, -1, "Width", true, false },
            { 2, 3, 0.7, 0.0, false, false, true, -1, "Focused", true, false },
            // vary ring, modulation, bipolar, section arcs, disabled, minimum
            { 0, 0, 0.45, 0.18, false, false, true, -1, "Vary", true, true },
            { 0, 0, 0.9, 0.3, false, false, true, -1, "Vary clamped", true, false },
            { 0, 0, 0.35, 0.0, true, false, true, -1, "Modulation", true, false },
            { 1, 0, 0.0, 0.0, false, true, true, 1, "Pan centre", true, false },
            { 1, 1, 0.6, 0.0, false, true, true, 3, "Pan", false, false },
            { 1, 0, 0.3, 0.25, false, false, true, 4, "Section arc", true, false },
            { 1, 0, 0.3, 0.0, false, false, false, -1, "Disabled", true, false },
            { 2, 0, 0.4, 0.1, false, false, true, 2, "Tune", true, false },
            { 2, 0, 0.0, 0.0, false, false, true, -1, "Zero", true, false },
        };

        // The rows start at 436 and 548, inside the panel that paintKnobPanel draws from 400 to
        // 662.
        auto x = 24, y = 436;
        for (const auto& s : cases)
        {
            const auto m = zt::knobRoleMetrics (s.role);
            if (s.newRow)
            {
                x = 24;
                y += 112;
            }
            auto slider = std::make_unique<zt::VarySlider>();
            slider->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
            slider->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
            // JUCE measures these angles clockwise from the top. From 1.2 pi (216 degrees) to 2.8
            // pi (504) the knob sweeps 288 degrees, with the middle value at the top and the gap
            // centred at the bottom.
            slider->setRotaryParameters (juce::MathConstants<float>::pi * 1.2f, juce::MathConstants<float>::pi * 2.8f, true);
            // The range goes in before the value, since a slider limits a value to its current
            // range. An interval of 0 means no stepping.
            slider->setRange (s.bipolar ? -1.0 : 0.0, 1.0, 0.0);
            slider->setValue (s.value, juce::dontSendNotification);
            slider->setDoubleClickReturnValue (true, s.bipolar ? 0.0 : 0.5);
            // Gives paintKnobTexts its value text: 0.62 becomes "62.0 %", and a bipolar -0.5 would
            // become "-50.0 %".
            slider->textFromValueFunction = [] (double v) { return juce::String (v * 100.0, 1) + " %"; };
            auto& p = slider->getProperties();
            p.set (zt::props::knobRole, s.role);
            p.set (zt::props::knobPreviewState, s.preview);
            // The properties are left out rather than set to 0, so the other knobs carry no vary
            // data at all.
            if (s.vary > 0.0)
            {
                p.set (zt::props::varyRange, s.vary);
                p.set (zt::props::varyLive, 0.6);
            }
            if (s.mod)
            {
                p.set (zt::props::modDepth, 0.3);
                p.set (zt::props::modValue, 0.5);
            }
            // A var has no unsigned 32-bit type, so the ARGB bits are kept in a signed int; an
            // opaque colour is therefore stored as a negative number.
            if (s.arc >= 0)
                p.set (zt::props::arcColour, (int) zt::sectionColour (s.arc).getARGB());
            slider->setEnabled (s.enabled);
            // Centres the knob across its cell and lowers it by knobTop. paintKnobTexts works the
            // cell back out from these bounds, so both must use the same metrics.
            slider->setBounds (x + (int) (m.cellWidth - m.diameter) / 2, y + (int) m.knobTop, (int) m.diameter, (int) m.diameter);
            addAndMakeVisible (*slider);
            knobs.push_back ({ std::move (slider), s.name, s.pill });
            // Neighbouring cells overlap by 8 px, which helps twelve knobs fit in one row.
            x += (int) m.cellWidth - 8;
        }
    }

    void addWidgets()
    {
        // Builds a button, lets the optional setup change it, then hands it to the vector. A
        // nullptr setup makes an empty std::function, which the test skips.
        const auto addButton = [this] (const juce::String& text, juce::Rectangle<int> r, std::function<void (juce::TextButton&)> setup)
        {
            auto b = std::make_unique<juce::TextButton> (text);
            b->setBounds (r);
            if (setup)
                setup (*b);
            addAndMakeVisible (*b);
            buttons.push_back (std::move (b));
        };

        const auto y = 1092;
        addButton ("RANDOM", { 24, y, 96, 26 }, nullptr);
        addButton ("Hovered", { 128, y, 96, 26 }, [] (auto& b) { b.setState (juce::Button::buttonOver); });
        addButton ("Pressed", { 232, y, 96, 26 }, [] (auto& b) { b.setState (juce::Button::buttonDown); });
        addButton ("On", { 336, y, 96, 26 }, [] (auto& b) { b.setToggleState (true, juce::dontSendNotification); });
        // Sets the lit property and leaves the toggle state off, so it can be told apart from the
        // "On" button beside it.
        addButton ("Lit", { 440, y, 96, 26 }, [] (auto& b) { b.getProperties().set (zt::props::lit, true); });
        addButton ("Disabled", { 544, y, 96, 26 }, [] (auto& b) { b.setEnabled (false); });
        addButton ("<", { 660, y, 26, 26 }, nullptr);
        addButton (">", { 690, y, 26, 26 }, nullptr);

        const char* group[] { "LP", "BP", "HP" };
        // The step of 44 px equals the button width, so the three touch and read as one group from
        // x = 740 to 872.
        for (int i = 0; i < 3; ++i)
            addButton (group[i], { 740 + i * 44, y, 44, 26 }, [i] (auto& b)
            {
                // Edges are joined only towards a neighbour: "LP" on the right, "BP" on both
                // sides, "HP" on the left. Only "BP" is switched on.
                b.setConnectedEdges ((i > 0 ? juce::Button::ConnectedOnLeft : 0) | (i < 2 ? juce::Button::ConnectedOnRight : 0));
                b.setToggleState (i == 1, juce::dontSendNotification);
            });

        // Carries onDark on the button itself, although it lies directly on the gallery and not in
        // a DarkBand.
        addButton ("Init", { 900, y, 120, 26 }, [] (auto& b) { b.getProperties().set (zt::props::onDark, true); });

        const auto addToggle = [this] (const juce::String& text, int x, bool on, bool enabled)
        {
            auto t = std::make_unique<juce::ToggleButton> (text);
            t->setBounds (x, 1132, 130, 22);
            t->setToggleState (on, juce::dontSendNotification);
            t->setEnabled (enabled);
            addAndMakeVisible (*t);
            toggles.push_back (std::move (t));
        };
        addToggle ("Sync off", 24, false, true);
        addToggle ("Sync on", 160, true, true);
        // Switched on as well as disabled, so the sheet covers the two together.
        addToggle ("Disabled", 296, true, false);

        combo.addItemList ({ "Rain of glass", "Kalimba tines", "Music box" }, 1);
        combo.setSelectedId (2, juce::dontSendNotification);
        combo.setBounds (440, 1130, 180, 26);
        addAndMakeVisible (combo);

        // The maximum is fixed at 1; lo chooses between a plain range from 0 and a bipolar one
        // from -1.
        const auto addLinear = [this] (juce::Slider::SliderStyle style, double lo, double v, juce::Rectangle<int> r)
        {
            auto s = std::make_unique<juce::Slider> (style, juce::Slider::NoTextBox);
            // Must come before the value: a new JUCE slider runs from 0 to 10, which would turn
            // the -0.4 used below into 0.
            s->setRange (lo, 1.0);
            s->setValue (v, juce::dontSendNotification);
            s->setBounds (r);
            addAndMakeVisible (*s);
            linears.push_back (std::move (s));
        };
        addLinear (juce::Slider::LinearHorizontal, 0.0, 0.7, { 640, 1128, 150, 30 });
        // Zero lies in the middle of this track and the value left of it, at 30 % of the length.
        addLinear (juce::Slider::LinearHorizontal, -1.0, -0.4, { 800, 1128, 150, 30 });
        addLinear (juce::Slider::LinearBar, 0.0, 0.55, { 24, 1172, 200, 20 });
        addLinear (juce::Slider::LinearVertical, 0.0, 0.3, { 240, 1164, 30, 90 });
        addLinear (juce::Slider::LinearBarVertical, 0.0, 0.6, { 280, 1168, 20, 84 });

        // Plain juce::Slider rotaries, all 110 px wide whatever their role, with values of about
        // 0.3, 0.5 and 0.7. They are kept in linears, not in knobs, so paintKnobTexts draws no
        // caption or value for them.
        for (int role = 0; role < 3; ++role)
        {
            auto hero = std::make_unique<juce::Slider> (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
            hero->setRange (0.0, 1.0);
            hero->setValue (0.3 + 0.2 * role, juce::dontSendNotification);
            hero->getProperties().set (zt::props::knobRole, role);
            hero->setBounds (720 + role * 130, 1152, 110, 110);
            addAndMakeVisible (*hero);
            linears.push_back (std::move (hero));
        }

        // The one slider here with a text box. Its 0.1 interval gives the text one decimal, so it
        // reads "42.5 ms".
        auto boxed = std::make_unique<juce::Slider> (juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight);
        boxed->setRange (0.0, 100.0, 0.1);
        boxed->setValue (42.5, juce::dontSendNotification);
        boxed->setTextValueSuffix (" ms");
        boxed->setBounds (320, 1172, 260, 24);
        addAndMakeVisible (*boxed);
        linears.push_back (std::move (boxed));
    }

    /** A text editor as the preset name field uses it, and scroll bars. */
    void addDialogRow()
    {
        editor.setText ("Tines at Dusk");
        editor.setBounds (24, 1300, 220, 26);
        addAndMakeVisible (editor);

        // The limits come first because the bar confines its current range to them. The second
        // number below is a size, not an end: the thumb covers 30 to 55.
        scrollBar.setRangeLimits (0.0, 100.0);
        scrollBar.setCurrentRange (30.0, 25.0);
        scrollBar.setBounds (264, 1290, 10, 90);
        addAndMakeVisible (scrollBar);
        horizontalBar.setRangeLimits (0.0, 100.0);
        horizontalBar.setCurrentRange (10.0, 40.0);
        horizontalBar.setBounds (24, 1340, 220, 10);
        addAndMakeVisible (horizontalBar);
    }

    // Labels the light grid. The origin of 500 and the steps of 58 and 30 repeat the numbers used
    // by addIconGrid, so a change there must be made here too.
    void paintIconLegend (juce::Graphics& g) const
    {
        g.setFont (zt::uiFont (11.0f));
        g.setColour (zt::palette::taupe);
        for (int icon = 0; icon < zt::IconButton::numIcons; ++icon)
            g.drawText (iconNames[icon], 500 + icon * 58, 64, 58, 14, juce::Justification::centred);
        for (int state = 0; state < 10; ++state)
        {
            // Row 6 is labelled "hover (pill)": 6 % 5 picks the state, and rows from 5 on get the
            // suffix.
            const auto label = stateNames[state % 5] + (state >= 5 ? " (pill)" : "");
            g.drawText (label, 420, 84 + state * 30, 76, 26, juce::Justification::centredLeft);
        }
        g.drawText ("On dark (pill asked for, never drawn)", 16, 80, 380, 16, juce::Justification::centredLeft);
    }

    void paintKnobPanel (juce::Graphics& g) const
    {
        // Tall enough for both knob rows, the second of which starts at 548 and is 112 px high.
        zt::drawPanel (g, { 12.0f, 400.0f, (float) galleryWidth - 24.0f, 262.0f }, "Knobs: large, medium, small at rest, hovered, pressed, focused; vary, modulation, bipolar", 1.0f);
    }

    // Finds each cell from its slider's bounds instead of storing it, undoing the placement done
    // in addKnobs. The sliders are direct children, so their bounds are already in gallery
    // coordinates.
    void paintKnobTexts (juce::Graphics& g) const
    {
        for (const auto& k : knobs)
        {
            const auto role = (int) k.slider->getProperties()[zt::props::knobRole];
            const auto m = zt::knobRoleMetrics (role);
            const auto b = k.slider->getBounds().toFloat();
            const auto cellX = b.getCentreX() - m.cellWidth / 2.0f;
            const auto top = b.getY() - m.knobTop;
            const auto text = k.slider->getTextFromValue (k.slider->getValue());
            // The caption is drawn for each knob, the value only where pill is set. Both sit 4 px
            // higher than the metrics say.
            zt::drawKnobCaption (g, { cellX, top + m.nameTop - 4.0f, m.cellWidth, m.nameHeight }, 1.0f, *k.slider, k.name, true);
            if (k.pill)
                zt::drawValuePill (g, { cellX, top + m.valueTop - 4.0f, m.cellWidth, m.valueHeight }, 1.0f, *k.slider, text, false);
        }
    }

    void paintPainters (juce::Graphics& g) const
    {
        // The panels, tabs, wells and brand samples hang from this one value and move together.
        const auto top = 692.0f;
        zt::drawPanel (g, { 12.0f, top, 400.0f, 300.0f }, "Panel with caption", 1.0f);
        zt::drawPanel (g, { 24.0f, top + 40.0f, 170.0f, 90.0f }, {}, 1.0f);
        zt::drawSectionCaption (g, { 210.0f, top + 40.0f, 190.0f, 20.0f }, "Light caption", 1.0f, juce::Justification::centredLeft, 1);
        // The same call as above with 90 px instead of 190, to show what happens to a caption that
        // does not fit.
        zt::drawSectionCaption (g, { 210.0f, top + 64.0f, 90.0f, 20.0f }, "A caption far too wide", 1.0f, juce::Justification::centredLeft, 0);

        const char* bands[] { "Layer A", "Layer B", "Filter", "Abyss", "Output", "Env" };
        // Six tabs of 58 px at steps of 62 end at x = 392, inside the 400 px panel. The i % 2 flag
        // alternates, so both looks of a tab appear.
        for (int i = 0; i < 6; ++i)
            zt::drawBandTab (g, { 24.0f + (float) i * 62.0f, top + 150.0f, 58.0f, 22.0f }, 6.0f, zt::sectionColour (i), i % 2 == 0,
                             bands[i], zt::uiMediumFont (11.5f), 1.0f);

        zt::drawScreenWell (g, { 24.0f, top + 190.0f, 370.0f, 90.0f }, 1.0f);
        juce::Path curve;
        for (int i = 0; i <= 100; ++i)
        {
            const auto t = (float) i / 100.0f;
            // A fast rise and slow fall that stays inside the well: y starts at 962, peaks near
            // 922 at t = 0.25 and ends near 944.
            const auto y = top + 270.0f - 60.0f * std::pow (t, 0.5f) * std::exp (-2.0f * t) * 2.2f;
            if (i == 0) curve.startNewSubPath (34.0f + t * 350.0f, y);
            else        curve.lineTo (34.0f + t * 350.0f, y);
        }
        g.setColour (zt::sectionColour (1));
        g.strokePath (curve, juce::PathStrokeType (1.5f));

        // Drawn before the mark and the header, which lie on top of it.
        zt::drawScreenWell (g, { 430.0f, top, 440.0f, 120.0f }, 1.0f);
        zt::drawBrandMark (g, { 450.0f, top + 20.0f, 92.0f, 40.0f }, juce::Colour (0xffd9a679));
        // The width is asked for at the same 28 px height as the box, so the two numbers must
        // change together.
        zt::drawBrandHeader (g, { 450.0f, top + 76.0f, zt::brandHeaderWidth (28.0f), 28.0f }, zt::palette::cream, juce::Justification::left);
    }

    void paintFonts (juce::Graphics& g) const
    {
        struct Sample { juce::Font font; const char* label; };
        const Sample samples[] {
            { zt::uiFont (14.0f), "uiFont: Archivo Regular 0123" },
            { zt::uiMediumFont (14.0f), "uiMediumFont: Archivo Medium" },
            { zt::uiItalicFont (14.0f), "uiItalicFont: Archivo Italic" },
            { zt::titleFont (18.0f), "titleFont: VELUNDE" },
            { zt::brandFont (15.0f, 0), "brandFont 0: Sora Light" },
            { zt::brandFont (15.0f, 1), "brandFont 1: Sora Regular" },
            { zt::brandFont (15.0f, 2), "brandFont 2: Sora Medium" },
            { zt::brandFont (15.0f, 3), "brandFont 3: Sora SemiBold" },
            { zt::headingFont (15.0f), "HEADINGFONT: SECTION" },
            { zt::monoFont (14.0f), "monoFont: -12.4 dB 440 Hz" },
            { zt::monoFont (14.0f, true), "monoFont medium: 2.40 kHz" },
        };
        // Eleven samples of 20 px run from 832 to 1052, between the screen well above and the
        // button row at 1092.
        auto y = 832.0f;
        for (const auto& s : samples)
        {
            g.setFont (s.font);
            g.setColour (zt::palette::cream);
            g.drawText (s.label, juce::Rectangle<float> (430.0f, y, 300.0f, 20.0f), juce::Justification::centredLeft, true);
            g.setFont (zt::uiFont (10.5f));
            g.setColour (zt::palette::taupe);
            // Each embedded cut carries a name of its own, which says its style too.
            g.drawText (s.font.getTypefaceName(),
                        juce::Rectangle<float> (740.0f, y, 220.0f, 20.0f), juce::Justification::centredLeft, true);
            y += 20.0f;
        }
    }

    // Calls the look's menu drawing directly, so no menu window has to be open. It is not const
    // because those drawing methods are not.
    void paintMenu (juce::Graphics& g, juce::Rectangle<int> area)
    {
        // Restores the origin and the clip on leaving; without it paintBackdrop, which runs next,
        // would draw shifted and cut off.
        juce::Graphics::ScopedSaveState state (g);
        g.setOrigin (area.getPosition());
        g.reduceClipRegion (area.withZeroOrigin());
        lookAndFeel.drawPopupMenuBackground (g, area.getWidth(), area.getHeight());
        // The empty string stands for the separator.
        const char* items[] { "Init", "Glass Rain", "Tines at Dusk", "", "Save preset..." };
        auto y = 4;
        for (int i = 0; i < 5; ++i)
        {
            const auto separator = juce::String (items[i]).isEmpty();
            // With the 4 px margin on top, four items of 26 and a separator of 10 end at 118,
            // inside the 124 px area.
            const auto h = separator ? 10 : 26;
            // "Glass Rain" is drawn highlighted and "Tines at Dusk" ticked; only the last item
            // shows a shortcut.
            lookAndFeel.drawPopupMenuItem (g, { 0, y, area.getWidth(), h }, separator, true, i == 1, i == 2, false,
                                           items[i], i == 4 ? "Ctrl+S" : "", nullptr, nullptr);
            y += h;
        }
    }

    void paintBackdrop (juce::Graphics& g) const
    {
        const auto image = zt::getBackdrop (360, 240);
        // An invalid image leaves the space empty. A valid one of 360 by 240 ends at y = 932, just
        // above the menu.
        if (image.isValid())
            g.drawImageAt (image, 900, 692);
    }

    // Declared first so that it is destroyed last, after the widgets that use it.
    ambient::LookAndFeel lookAndFeel;
    DarkBand darkBand, darkGrid;
    juce::ComboBox presetBox;
    // Held by pointer because the parents refer to each child by address, which must stay the same
    // while a vector grows.
    std::vector<std::unique_ptr<zt::IconButton>> icons;
    std::vector<Knob> knobs;
    std::vector<std::unique_ptr<juce::TextButton>> buttons;
    std::vector<std::unique_ptr<juce::ToggleButton>> toggles;
    std::vector<std::unique_ptr<juce::Slider>> linears;
    juce::ComboBox combo;
    juce::TextEditor editor;
    juce::ScrollBar scrollBar { true }, horizontalBar { false };
    zt::HelpBar helpBar, idleBar;
};

// Returns false when the file cannot be opened or the PNG cannot be encoded. The old file is
// already gone by then.
bool writePng (const juce::Image& image, const juce::File& file)
{
    // JUCE opens an existing file for appending, so without this the new picture would follow the
    // old bytes.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out);
}

} // namespace

int main (int argc, char** argv)
{
    // The one argument is where the picture goes; anything that looks like an option (--help
    // included) gets the usage and writes nothing.
    const juce::String argument = argc == 2 ? argv[1] : "";
    if (argc != 2 || argument.startsWith ("-") || ! argument.endsWithIgnoreCase (".png"))
    {
        // Help that was asked for goes to stdout with exit code 0; wrong usage goes to stderr with
        // 2. With another argument count the string is empty, so that is always wrong usage.
        const auto asked = argument == "--help" || argument == "-h";
        std::fprintf (asked ? stdout : stderr,
                      "usage: kit_gallery OUT.png\n"
                      "Paints every kit widget, knob, icon and painter into OUT.png and OUT@2x.png.\n");
        return asked ? 0 : 2;
    }

    // Must exist before the first component and outlive the gallery, so it is declared ahead of
    // it.
    const juce::ScopedJuceInitialiser_GUI juce;
    Gallery gallery;
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (argument);
    const auto twice = file.getSiblingFile (file.getFileNameWithoutExtension() + "@2x" + file.getFileExtension());

    // The same component is painted twice, at 1280 by 1420 and 2560 by 2840 pixels. If the first
    // file fails, the second is not tried.
    const auto ok = writePng (gallery.createComponentSnapshot (gallery.getLocalBounds(), true, 1.0f), file)
                 && writePng (gallery.createComponentSnapshot (gallery.getLocalBounds(), true, 2.0f), twice);
    return ok ? 0 : 1;
}
