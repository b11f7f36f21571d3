/*
 * Builds a row of joined text buttons and keeps it in step with a parameter. In a single-choice
 * row a click runs through clicked(), which shows the choice with select() and then writes its
 * index to the parameter; a change made elsewhere comes back through the attachment into select().
 * As select() notifies nobody, that return path sets off no further write. Independent buttons
 * keep their own toggle states, and a click on them is passed on through the callbacks alone.
 */
#include "kit/ChoiceButtons.h"

#include "kit/Properties.h"

namespace zt
{

ChoiceButtons::ChoiceButtons (const juce::StringArray& choices, bool independentButtons)
    : independent (independentButtons)
{
    for (int i = 0; i < choices.size(); ++i)
    {
        auto b = std::make_unique<juce::TextButton> (choices[i]);
        b->getProperties().set (props::compactChoice, true);
        int edges = 0;
        if (i > 0)
            edges |= juce::Button::ConnectedOnLeft;
        if (i < choices.size() - 1)
            edges |= juce::Button::ConnectedOnRight;
        b->setConnectedEdges (edges);
        // Independent buttons flip themselves on a click; in a single-choice row select() sets the
        // states, for clicks and parameter changes alike.
        b->setClickingTogglesState (independent);
        b->setMouseClickGrabsKeyboardFocus (false);
        // Read out as one radio group, or as switches when each button stands alone.
        b->setToggleable (true);
        if (! independent)
            b->setRadioGroupId (1, juce::dontSendNotification);
        b->onClick = [this, i] { clicked (i); };
        addAndMakeVisible (*b);
        buttons.push_back (std::move (b));
    }

    if (! independent && ! buttons.empty())
        select (0);
}

ChoiceButtons::~ChoiceButtons() = default;

void ChoiceButtons::attach (juce::RangedAudioParameter& parameter, const juce::String& cellID)
{
    layout::bindParameter (*this, parameter.getParameterID(), cellID);
    attachment = std::make_unique<juce::ParameterAttachment> (parameter, [this] (float value)
    {
        // The attachment passes the value in the parameter's own range, not 0 to 1, so 2.0 selects
        // the third button.
        select (juce::roundToInt (value));
    });
    attachment->sendInitialUpdate();
}

void ChoiceButtons::mapParameter (const juce::String& parameterID, int buttonIndex)
{
    parameterButtons[parameterID] = buttonIndex;
}

void ChoiceButtons::select (int index)
{
    current = index;
    getProperties().set (props::choiceValue, index);
    for (size_t i = 0; i < buttons.size(); ++i)
        buttons[i]->setToggleState ((int) i == index, juce::dontSendNotification);
}

void ChoiceButtons::clicked (int index)
{
    if (onBeforeChange != nullptr)
        onBeforeChange();

    if (! independent)
    {
        select (index);
        if (attachment != nullptr)
            attachment->setValueAsCompleteGesture ((float) index);
    }

    if (onChange != nullptr)
        onChange (index, buttons[(size_t) index]->getToggleState());
}

std::optional<int> ChoiceButtons::shownValue (const juce::String& parameterID) const
{
    // A mapped button answers first, with 1 or 0; failing that, an attached row gives its current
    // index whatever id was asked for.
    if (const auto it = parameterButtons.find (parameterID); it != parameterButtons.end()
        && juce::isPositiveAndBelow (it->second, (int) buttons.size()))
        return buttons[(size_t) it->second]->getToggleState() ? 1 : 0;
    if (attachment != nullptr)
        return current;
    return std::nullopt;
}

std::unique_ptr<juce::AccessibilityHandler> ChoiceButtons::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::group);
}

void ChoiceButtons::resized()
{
    const auto n = (int) buttons.size();
    for (int i = 0; i < n; ++i)
    {
        // Both edges come from one formula, so neighbours meet without gaps: three buttons in a
        // width of 100 get 0 to 33, 33 to 67 and 67 to 100.
        const auto left = juce::roundToInt ((float) (i * getWidth()) / (float) n);
        const auto right = juce::roundToInt ((float) ((i + 1) * getWidth()) / (float) n);
        buttons[(size_t) i]->setBounds (left, 0, right - left, getHeight());
    }
}

} // namespace zt
