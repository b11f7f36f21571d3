/*
 * Builds a labelled combo box for one parameter and keeps the two in step through an attachment.
 * The list has to be filled before the attachment is made, because the attachment selects the
 * current item at once. An unknown ID leaves an empty box with no attachment.
 */
#include "framework/ParamChoice.h"

#include "kit/Fonts.h"
#include "kit/Help.h"
#include "kit/Palette.h"

namespace ambient
{

ParamChoice::ParamChoice (BaseProcessor& processor, const juce::String& parameterID)
{
    auto* parameter = processor.getParameterTree().getParameter (parameterID);

    // Item IDs start at 1 because a combo box uses 0 for "nothing selected".
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
        box.addItemList (choice->choices, 1);
    box.setJustificationType (juce::Justification::centred);

    label.setText (parameter != nullptr ? parameter->getName (32) : juce::String(), juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    label.setColour (juce::Label::textColourId, zt::palette::taupe);

    addAndMakeVisible (box);
    addAndMakeVisible (label);

    if (parameter != nullptr)
        attachment = std::make_unique<juce::ComboBoxParameterAttachment> (*parameter, box);

    zt::setHelp (*this, label.getText(), zt::lookupHelpText (processor.getProduct().folderName, parameterID));
}

ParamChoice::~ParamChoice()
{
    attachment.reset();
}

void ParamChoice::resized()
{
    // Height 60 gives c = 20 and a box 32 high; height 36 gives c = 12.
    auto c = juce::jmin (getHeight() / 3, 20);
    if (c < 13)
        c = 12;

    label.setFont (zt::uiFont (0.85f * (float) c));
    auto area = getLocalBounds();
    label.setBounds (area.removeFromTop (juce::jmin (getHeight(), c)));
    box.setBounds (area.withSizeKeepingCentre (area.getWidth(), juce::jmin ((int) (1.6f * (float) c), area.getHeight())));
}

} // namespace ambient
