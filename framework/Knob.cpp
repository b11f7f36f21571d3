/*
 * Ties a slider and its caption to one parameter and, where the processor's Vary model has a slot
 * for it, to that slot's random depth. Mouse, drag, value and modifier events all end in
 * updateCaption(), which picks the text to show. Without a style the label displays it; after
 * applyStyle() the label is hidden and paint() draws name and value from the metrics. A timer runs
 * only for knobs with a Vary slot.
 */
#include "framework/Knob.h"

#include "kit/Fonts.h"
#include "kit/Help.h"
#include "kit/KnobText.h"
#include "kit/Palette.h"

namespace ambient
{

namespace
{

juce::RangedAudioParameter* findParameter (BaseProcessor& processor, const juce::String& id)
{
    return processor.getParameterTree().getParameter (id);
}

} // namespace

Knob::Knob (BaseProcessor& p, const juce::String& parameterID, const juce::String& labelText)
    : processor (p)
{
    auto* parameter = findParameter (processor, parameterID);
    // A given label wins over the parameter's name; with neither, the name stays empty.
    displayName = labelText.isNotEmpty() || parameter == nullptr ? labelText : parameter->getName (32);
    caption = displayName;

    label.setText (displayName, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    label.setColour (juce::Label::textColourId, zt::palette::sand);
    label.setInterceptsMouseClicks (false, false);

    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setName (displayName);

    if (parameter != nullptr)
    {
        attachment = std::make_unique<juce::SliderParameterAttachment> (*parameter, slider);
        // The default is stored normalised from 0 to 1, while the slider works in the parameter's
        // own units.
        slider.setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()));
    }

    // Registered after the attachment, so the initial value it sends does not call back into a
    // half-built knob.
    slider.addListener (this);
    // The slider receives the mouse events over its own area; listening to it lets the knob's
    // mouseEnter(), mouseExit() and mouseUp() react there too.
    slider.addMouseListener (this, false);

    auto& vary = processor.getVaryModel();
    varyIndex = parameter != nullptr ? vary.indexOf (parameterID) : -1;
    // An index outside the model's range or a slot without a parameter leaves a plain knob: no
    // depth callbacks, no timer.
    if (varyIndex >= zt::vary::maxParameters || (varyIndex >= 0 && vary.parameter (varyIndex) == nullptr))
        varyIndex = -1;

    if (varyIndex >= 0)
    {
        slider.getVaryRange = [this] { return processor.getVaryModel().getDepth (varyIndex); };
        slider.setVaryRange = [this] (float depth) { processor.getVaryModel().setDepth (varyIndex, depth); };
        // State is pushed before and after the gesture, so the whole drag is bracketed as one
        // change instead of one per mouse move.
        slider.onGestureStart = [this] { processor.pushUndoState(); };
        slider.onGestureEnd = [this]
        {
            processor.pushUndoState();
            processor.sendChangeMessage();
            updateCaption();
        };
        slider.getLive = [this] { return processor.getVaryModel().getLastDraw (varyIndex); };
        // The ring follows the model, which undo, presets, restores and new notes change
        // behind the knob's back; a new editor shows the depths at once.
        slider.timerCallback();
        // About 15 times a second.
        startTimer (66);
    }

    const auto help = zt::lookupHelpText (processor.getProduct().folderName, parameterID);
    zt::setHelp (*this, displayName, varyIndex >= 0 ? help + " (Alt+drag: random range)" : help);

    addAndMakeVisible (label);
    addAndMakeVisible (slider);
}

Knob::~Knob()
{
    stopTimer();
    slider.removeMouseListener (this);
    slider.removeListener (this);
    // The attachment refers to the slider, so it is released while the slider still exists.
    attachment.reset();
}

void Knob::applyStyle (const zt::KnobRoleMetrics& m)
{
    metrics = m;
    styled = true;
    label.setVisible (false);
    // The bounds may already be set, in which case no resize would follow to apply the new
    // metrics.
    resized();
    repaint();
}

void Knob::resized()
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    if (styled)
    {
        // Metrics are scaled by the actual width: a 120 wide knob with a cell width of 80 enlarges
        // them by 1.5. A zero cell width leaves them unscaled.
        const auto u = metrics.cellWidth > 0.0f ? w / metrics.cellWidth : 1.0f;
        const auto d = u * metrics.diameter;
        slider.setBounds (juce::Rectangle<float> ((w - d) / 2.0f, u * metrics.knobTop, d, d).toNearestInt());
        label.setBounds (juce::Rectangle<float> (0.0f, u * metrics.nameTop, w, u * metrics.nameHeight).toNearestInt());
        return;
    }

    // The caption takes a seventh of the height, at least 12, and the dial 4.4 times that if it
    // fits. At 94 x 112 the caption is 16 high and the dial 70 across, from 23 to 93, with a gap
    // of 3 below it.
    auto c = getHeight() / 7;
    if (c < 13)
        c = 12;
    label.setFont (zt::uiFont (0.86f * (float) c));
    const auto captionHeight = juce::jmin (getHeight(), c);
    label.setBounds (0, getHeight() - captionHeight, getWidth(), captionHeight);

    const auto d = juce::jmax (0, (int) juce::jmin (4.4f * (float) c, w, h - (float) c));
    const auto bottom = getHeight() - captionHeight - c / 5;
    slider.setBounds ((getWidth() - d) / 2, bottom - d, d, d);
}

void Knob::paint (juce::Graphics& g)
{
    if (! styled)
        return;

    const auto w = (float) getWidth();
    const auto u = metrics.cellWidth > 0.0f ? w / metrics.cellWidth : 1.0f;
    const juce::Rectangle<float> captionBox { 0.0f, u * metrics.nameTop, w, u * metrics.nameHeight };

    // When the metrics have no value row or it would not fit, with half a pixel of tolerance, name
    // and value take turns in the caption box.
    if (metrics.valueHeight <= 0.0f || (metrics.valueTop + metrics.valueHeight) * u - 0.5f > (float) getHeight())
    {
        zt::drawKnobCaption (g, captionBox, u, slider, caption, roundsInPill (caption));
        return;
    }

    // Below a scale of about 0.86 the 10.3 minimum takes over, which is why nameFont() may have to
    // reduce the height again.
    const auto fontHeight = juce::jmax (12.0f * u, 10.3f);
    const auto boxHeight = juce::jmax (1.2f * fontHeight, captionBox.getHeight());
    const auto enabled = isEnabled() && (getParentComponent() == nullptr || getParentComponent()->isEnabled());
    g.setFont (nameFont (displayName, fontHeight, w - 2.0f));
    g.setColour (enabled ? zt::palette::sand : zt::palette::dim);
    g.drawText (displayName, captionBox.withSizeKeepingCentre (w, boxHeight), juce::Justification::centred, false);

    const auto showVary = slider.isEditingVary() || (slider.isMouseOverOrDragging() && altShowsVary());
    const auto text = showVary ? slider.getVaryText() : slider.getTextFromValue (slider.getValue());
    zt::drawValuePill (g, { 0.0f, u * metrics.valueTop, w, u * metrics.valueHeight }, u, slider, text,
                       roundsInPill (text));
}

juce::Font Knob::nameFont (const juce::String& name, float height, float room)
{
    // At small scales the readable minimum height can make a name wider than its knob; it
    // then narrows instead of running into the neighbour's name.
    const auto font = zt::uiFont (height);
    const auto width = font.getStringWidthFloat (name);
    if (width <= room || width <= 0.0f)
        return font;
    // Shrinks in proportion: a name 80 wide at height 12 with room for 60 gets height 9. The floor
    // of 7 can leave a very long name wider than the room.
    return zt::uiFont (juce::jmax (7.0f, height * room / width));
}

// Judged by the number the text begins with, regardless of sign: "-12 dB" is rounded, while text
// without a leading number counts as 0 and is not.
bool Knob::roundsInPill (const juce::String& valueText)
{
    // Whole numbers read better in the small pill, but a value below ten would lose its meaning
    // ("0.02 s" is not "0 s").
    return std::abs (valueText.getFloatValue()) >= 10.0f;
}

bool Knob::altShowsVary() const
{
    return varyIndex >= 0 && processor.getVaryModel().getDepth (varyIndex) > 0.0f
        && juce::ModifierKeys::currentModifiers.isAltDown();
}

void Knob::updateCaption()
{
    const auto engaged = slider.isMouseOverOrDragging();

    // A depth edit comes first, because the drag may leave the knob's area while it continues.
    if (slider.isEditingVary())
        caption = slider.getVaryText();
    else if (engaged)
        caption = altShowsVary() ? slider.getVaryText() : slider.getTextFromValue (slider.getValue());
    else
        caption = displayName;

    label.setText (caption, juce::dontSendNotification);
    label.setColour (juce::Label::textColourId, engaged ? zt::palette::cream : zt::palette::sand);

    // The label is hidden in this mode, so the new text shows only through paint().
    if (styled)
        repaint();
}

void Knob::sliderValueChanged (juce::Slider*)  { updateCaption(); }
void Knob::sliderDragStarted (juce::Slider*)   { if (styled) updateCaption(); }
void Knob::sliderDragEnded (juce::Slider*)     { updateCaption(); }
void Knob::mouseEnter (const juce::MouseEvent&) { updateCaption(); }
void Knob::mouseExit (const juce::MouseEvent&)  { updateCaption(); }
void Knob::mouseUp (const juce::MouseEvent&)    { updateCaption(); }
void Knob::modifierKeysChanged (const juce::ModifierKeys&) { updateCaption(); }

void Knob::timerCallback()
{
    // Lets the slider follow the model. A depth edit need not change the slider's value, so the
    // caption is refreshed from here during one.
    slider.timerCallback();
    if (slider.isEditingVary())
        updateCaption();
}

} // namespace ambient
