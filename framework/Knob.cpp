/*
 * Ties a rotary slider to one parameter and shows its name, value or Vary depth in a caption or
 * value pill. The attachment carries values between slider and parameter, while Vary depths go
 * through the processor's Vary model under varyIndex. Slider and hover events refresh the text
 * through updateCaption, and a knob with Vary also polls the model by timer. Keys and typed text
 * meet in setValueAsStep, which makes the change one undoable step. Until applyStyle is called the
 * label child shows the caption; afterwards paint draws it, with sizes taken from the role metrics
 * times unit().
 */
#include "framework/Knob.h"

#include "framework/TypedValue.h"
#include "kit/FocusRing.h"
#include "kit/Fonts.h"
#include "kit/Help.h"
#include "kit/KnobText.h"
#include "kit/Palette.h"

#include <functional>

namespace ambient
{

namespace
{

juce::RangedAudioParameter* findParameter (BaseProcessor& processor, const juce::String& id)
{
    // Null for an unknown ID. The knob then works as a plain slider with no attachment, no Vary
    // and no value field.
    return processor.getParameterTree().getParameter (id);
}

} // namespace

Knob::Knob (BaseProcessor& p, const juce::String& parameterID, const juce::String& labelText)
    : processor (p)
{
    parameter = findParameter (processor, parameterID);
    // A given label wins; an empty one falls back to the parameter's own name, cut to 32
    // characters. Without a parameter the label stays as given, even empty.
    displayName = labelText.isNotEmpty() || parameter == nullptr ? labelText : parameter->getName (32);
    caption = displayName;

    label.setText (displayName, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    label.setColour (juce::Label::textColourId, zt::palette::sand);
    label.setInterceptsMouseClicks (false, false);

    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setName (displayName);
    slider.setTitle (displayName);
    // The knob itself takes the keys (arrows, Page Up/Down, Home, End, Delete); a click gives it
    // the focus so that the keys then move what was clicked.
    slider.setWantsKeyboardFocus (true);
    // The result tells the slider whether the key was used.
    slider.onKey = [this] (const juce::KeyPress& key) { return stepByKey (key); };

    if (parameter != nullptr)
    {
        // The attachment gives the slider the parameter's range and current value. It comes before
        // addListener below, so this first sync does not call back into a half-built knob.
        attachment = std::make_unique<juce::SliderParameterAttachment> (*parameter, slider);
        // getDefaultValue is normalised to 0..1, while the slider works in the parameter's own
        // units, hence the conversion.
        slider.setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()));
    }

    slider.addListener (this);
    // Hovering and releasing over the slider now reach the knob's own mouse handlers as well, so
    // those must not assume that the event began on the knob itself.
    slider.addMouseListener (this, false);

    auto& vary = processor.getVaryModel();
    varyIndex = parameter != nullptr ? vary.indexOf (parameterID) : -1;
    // Vary needs an index inside the model's limit and an entry in the model. Any other case
    // becomes -1, the one value that the rest of the class tests for.
    if (varyIndex >= zt::vary::maxParameters || (varyIndex >= 0 && vary.parameter (varyIndex) == nullptr))
        varyIndex = -1;

    if (varyIndex >= 0)
    {
        slider.getVaryRange = [this] { return processor.getVaryModel().getDepth (varyIndex); };
        slider.setVaryRange = [this] (float depth) { processor.getVaryModel().setDepth (varyIndex, depth); };
        // The undo state is pushed at both ends of the gesture, so the depth changes in between
        // belong to one step.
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
        // About 15 polls a second. A knob without Vary starts no timer.
        startTimer (66);
    }

    const auto help = zt::lookupHelpText (processor.getProduct().folderName, parameterID);
    zt::setHelp (*this, displayName, help + zt::knobGestureHelp (varyIndex >= 0));
    slider.setDescription (help);

    addAndMakeVisible (label);
    addAndMakeVisible (slider);
}

Knob::~Knob()
{
    // Callbacks are cut before the parts they use go away. Destroying a focused field could
    // otherwise report a focus loss and run hideValueEditor on a knob that is being torn down.
    stopTimer();
    if (valueEditor != nullptr)
        valueEditor->onFocusLost = nullptr;
    valueEditor.reset();
    slider.removeMouseListener (this);
    slider.removeListener (this);
    attachment.reset();
}

void Knob::applyStyle (const zt::KnobRoleMetrics& m)
{
    metrics = m;
    styled = true;
    label.setVisible (false);
    // Called directly because a new style moves the children even when the knob's own size stays
    // the same.
    resized();
    repaint();
}

void Knob::resized()
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    if (styled)
    {
        // Metrics are in cell units. With a cell width of 60 and a knob 90 pixels wide, u is 1.5,
        // so a diameter of 40 becomes 60 pixels and starts at x = 15.
        const auto u = unit();
        const auto d = u * metrics.diameter;
        slider.setBounds (juce::Rectangle<float> ((w - d) / 2.0f, u * metrics.knobTop, d, d).toNearestInt());
        label.setBounds (juce::Rectangle<float> (0.0f, u * metrics.nameTop, w, u * metrics.nameHeight).toNearestInt());
        // An open field has to follow the pill when the editor is rescaled.
        if (valueEditor != nullptr)
            valueEditor->setBounds (zt::editingPillArea (valueArea(), unit()).toNearestInt());
        return;
    }

    // The caption takes a seventh of the height, but at least 12 pixels. At 80 by 100, c is 14,
    // the knob is min(61.6, 80, 86) cut to 61, its bottom lies at 100 - 14 - 2 = 84 and its top at
    // 23.
    auto c = getHeight() / 7;
    if (c < 13)
        c = 12;
    label.setFont (zt::uiFont (0.86f * (float) c));
    const auto captionHeight = juce::jmin (getHeight(), c);
    label.setBounds (0, getHeight() - captionHeight, getWidth(), captionHeight);

    // The outer jmax keeps the size from going negative when the knob is lower than its caption.
    const auto d = juce::jmax (0, (int) juce::jmin (4.4f * (float) c, w, h - (float) c));
    const auto bottom = getHeight() - captionHeight - c / 5;
    slider.setBounds ((getWidth() - d) / 2, bottom - d, d, d);
}

void Knob::paint (juce::Graphics& g)
{
    // Unstyled, the label child draws the text.
    if (! styled)
        return;

    const auto w = (float) getWidth();
    const auto u = unit();
    const juce::Rectangle<float> captionBox { 0.0f, u * metrics.nameTop, w, u * metrics.nameHeight };

    // Without room for the pill, the caption line shows name and value in turn. Half a pixel of
    // overhang is allowed for rounding. valueArea makes the same test, and the two must agree or
    // the field would open away from the drawn value.
    if (metrics.valueHeight <= 0.0f || (metrics.valueTop + metrics.valueHeight) * u - 0.5f > (float) getHeight())
    {
        zt::drawKnobCaption (g, captionBox, u, slider, caption, roundsInPill (caption));
        return;
    }

    // Text stops shrinking at 10.3 pixels: at u = 0.75 the nominal 9 becomes 10.3. The box grows
    // with it around the same centre, so the letters are not clipped.
    const auto fontHeight = juce::jmax (12.0f * u, 10.3f);
    const auto boxHeight = juce::jmax (1.2f * fontHeight, captionBox.getHeight());
    const auto enabled = isEnabled() && (getParentComponent() == nullptr || getParentComponent()->isEnabled());
    g.setFont (nameFont (displayName, fontHeight, w - 2.0f));
    g.setColour (enabled ? zt::palette::sand : zt::palette::dim);
    g.drawText (displayName, captionBox.withSizeKeepingCentre (w, boxHeight), juce::Justification::centred, false);

    if (valueEditor != nullptr)
    {
        // The field covers the pill's text, so only the frame is drawn, marked when the last entry
        // was refused.
        zt::drawEditingPill (g, valueArea(), u, valueRefused);
        return;
    }

    // A depth being edited is shown wherever the mouse is; otherwise Alt has to be held over the
    // slider.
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
    // Width grows in proportion to height: a name 80 wide at height 12 with room for 60 gets
    // height 9. The floor of 7 wins over the room, so a very long name can still be too wide.
    const auto width = font.getStringWidthFloat (name);
    if (width <= room || width <= 0.0f)
        return font;
    return zt::uiFont (juce::jmax (7.0f, height * room / width));
}

bool Knob::roundsInPill (const juce::String& valueText)
{
    // Whole numbers read better in the small pill, but a value below ten would lose its meaning
    // ("0.02 s" is not "0 s").
    return std::abs (valueText.getFloatValue()) >= 10.0f;
}

bool Knob::altShowsVary() const
{
    // A depth of zero is not shown, so Alt then leaves the value in view.
    return varyIndex >= 0 && processor.getVaryModel().getDepth (varyIndex) > 0.0f
        && juce::ModifierKeys::currentModifiers.isAltDown();
}

void Knob::updateCaption()
{
    // The order matters: a depth edit wins over hovering, and hovering wins over the name at rest.
    const auto engaged = slider.isMouseOverOrDragging();

    if (slider.isEditingVary())
        caption = slider.getVaryText();
    else if (engaged)
        caption = altShowsVary() ? slider.getVaryText() : slider.getTextFromValue (slider.getValue());
    else
        caption = displayName;

    label.setText (caption, juce::dontSendNotification);
    label.setColour (juce::Label::textColourId, engaged ? zt::palette::cream : zt::palette::sand);

    if (styled)
        repaint();
}

// Host automation also arrives here, since the attachment moves the slider with a notification.
void Knob::sliderValueChanged (juce::Slider*)  { updateCaption(); }
void Knob::sliderDragStarted (juce::Slider*)   { if (styled) updateCaption(); }
void Knob::sliderDragEnded (juce::Slider*)     { updateCaption(); }
void Knob::mouseEnter (const juce::MouseEvent&) { updateCaption(); }
void Knob::mouseExit (const juce::MouseEvent&)  { updateCaption(); }
void Knob::mouseUp (const juce::MouseEvent&)    { updateCaption(); }
void Knob::modifierKeysChanged (const juce::ModifierKeys&) { updateCaption(); }

float Knob::unit() const
{
    // Falls back to 1 when unstyled or when the cell width is zero, which would otherwise be a
    // division by zero.
    return styled && metrics.cellWidth > 0.0f ? (float) getWidth() / metrics.cellWidth : 1.0f;
}

juce::Rectangle<float> Knob::valueArea() const
{
    const auto w = (float) getWidth();
    if (! styled)
        return label.getBounds().toFloat();
    const auto u = unit();
    const auto shown = metrics.valueHeight > 0.0f && (metrics.valueTop + metrics.valueHeight) * u - 0.5f <= (float) getHeight();
    return shown ? juce::Rectangle<float> { 0.0f, u * metrics.valueTop, w, u * metrics.valueHeight }
                 : juce::Rectangle<float> { 0.0f, u * metrics.nameTop, w, u * metrics.nameHeight };
}

void Knob::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Double-clicks on the slider arrive here too, with positions in the slider's coordinates.
    // They mean a return to the default, so only the knob's own area opens the field.
    if (e.eventComponent == this && valueArea().contains (e.position) && ! e.mods.isAltDown())
        showValueEditor();
}

void Knob::showValueEditor()
{
    if (parameter == nullptr)
        return;

    valueEditor = std::make_unique<juce::TextEditor> ("value");
    valueRefused = false;
    auto& editor = *valueEditor;
    const auto u = unit();
    // The knob paints the pill; the field inside it shows only the text and the caret.
    editor.setFont (zt::monoFont (juce::jmax (11.0f * u, 10.0f), true));
    editor.setJustification (juce::Justification::centred);
    editor.setIndents (juce::roundToInt (6.0f * u), 0);
    editor.setBorder ({});
    for (const auto id : { juce::TextEditor::backgroundColourId, juce::TextEditor::outlineColourId,
                           juce::TextEditor::focusedOutlineColourId })
        editor.setColour (id, juce::Colours::transparentBlack);
    editor.setSelectAllWhenFocused (true);
    editor.setTitle (displayName);
    zt::setHelp (editor, displayName, "Type a value in " + parameter->getName (32).toLowerCase()
                                          + "'s own units; Return sets it, Escape cancels");
    editor.setText (ambient::plainNumber ((float) slider.getValue()), false);
    // Return is the one way to keep the text; Escape and losing the focus both discard it.
    editor.onReturnKey = [this] { commitValueEditor(); };
    editor.onEscapeKey = [this] { hideValueEditor(); };
    editor.onFocusLost = [this] { hideValueEditor(); };
    editor.setBounds (zt::editingPillArea (valueArea(), u).toNearestInt());
    addAndMakeVisible (editor);
    repaint();
    // A component can take the focus only once it is on screen, so this has to follow
    // addAndMakeVisible.
    editor.grabKeyboardFocus();
    editor.selectAll();
}

bool Knob::commitValueEditor()
{
    if (valueEditor == nullptr || parameter == nullptr)
        return false;

    const auto typed = ambient::readTypedValue (*parameter, valueEditor->getText());
    if (! typed.plain.has_value())
    {
        // The field's help now gives the reason, and the selected text lets the next key replace
        // the entry.
        zt::setHelp (*valueEditor, displayName, typed.problem);
        valueRefused = true;
        valueEditor->selectAll();
        repaint();
        return false;
    }

    // The value has already been read out of the field, so closing it first loses nothing.
    hideValueEditor();
    setValueAsStep (*typed.plain);
    return true;
}

void Knob::hideValueEditor()
{
    // valueEditor is empty once the move below has run, so a repeated call ends here.
    if (valueEditor == nullptr)
        return;

    // The keys go back to the knob, unless the field closes because they went elsewhere.
    const auto refocus = valueEditor->hasKeyboardFocus (true);

    // Deleted after its own callback has returned; it calls back no more (its focus loss
    // arrives later, as a message).
    auto closing = std::move (valueEditor);
    closing->onReturnKey = closing->onEscapeKey = closing->onFocusLost = nullptr;
    removeChildComponent (closing.get());
    if (refocus && slider.isShowing())
        slider.grabKeyboardFocus();
    // The empty message owns the field and destroys it when the message itself is discarded. The
    // pointer is shared because callAsync stores a copyable function, which a unique_ptr capture
    // would prevent.
    juce::MessageManager::callAsync ([editor = std::shared_ptr<juce::TextEditor> (std::move (closing))] {});
    repaint();
}

void Knob::setValueAsStep (double value)
{
    if (attachment == nullptr)
    {
        slider.setValue (value, juce::sendNotificationSync);
        return;
    }

    processor.performUndoableStep ([this, value]
    {
        // The scope sends drag start and end to the attachment, which opens and closes the
        // parameter's change gesture. The synchronous notification makes the parameter change
        // before the scope ends.
        const juce::Slider::ScopedDragNotification gesture (slider);
        slider.setValue (value, juce::sendNotificationSync);
    });
}

std::optional<double> Knob::keyTarget (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Combinations with these modifiers are left unused, so they stay free for shortcuts. Shift is
    // allowed because it selects fine steps.
    if (mods.isCommandDown() || mods.isCtrlDown() || mods.isAltDown())
        return std::nullopt;

    const auto code = key.getKeyCode();
    if (code == juce::KeyPress::homeKey)
        return slider.getMinimum();
    if (code == juce::KeyPress::endKey)
        return slider.getMaximum();
    if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
        return slider.getDoubleClickReturnValue();

    // Steps along the travel, so a skewed range moves as evenly as a drag does.
    const auto step = [code]
    {
        if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)   return 0.01;
        if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)  return -0.01;
        if (code == juce::KeyPress::pageUpKey)                                   return 0.1;
        if (code == juce::KeyPress::pageDownKey)                                 return -0.1;
        return 0.0;
    }();
    if (step == 0.0)
        return std::nullopt;

    const auto fine = mods.isShiftDown() ? (double) zt::VarySlider::fineDragSpeed : 1.0;
    // Page Up at position 0.50 gives 0.60, and an arrow key at 0.995 stops at 1.0. The position is
    // then turned back into a plain value through the slider's skew.
    const auto position = juce::jlimit (0.0, 1.0, slider.valueToProportionOfLength (slider.getValue()) + step * fine);
    return slider.proportionOfLengthToValue (position);
}

bool Knob::stepByKey (const juce::KeyPress& key)
{
    const auto target = keyTarget (key);
    if (! target.has_value())
        return false;

    zt::noteKeyboardUse (slider);
    // At the end of the range the target equals the current value: the key still counts as used,
    // but no empty undo step is made.
    if (! std::equal_to<double>() (*target, slider.getValue()))
        setValueAsStep (*target);
    return true;
}

std::unique_ptr<juce::AccessibilityHandler> Knob::createAccessibilityHandler()
{
    // The slider inside speaks for the knob.
    return createIgnoredAccessibilityHandler (*this);
}

void Knob::timerCallback()
{
    // The slider's refresh reads the model first. The caption needs polling only during a depth
    // edit, as a depth change does not call sliderValueChanged.
    slider.timerCallback();
    if (slider.isEditingVary())
        updateCaption();
}

} // namespace ambient
