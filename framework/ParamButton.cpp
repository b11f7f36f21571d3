/*
 * Builds a toggle button around one parameter and ties the two with an attachment; an unknown ID
 * leaves it without text or attachment.
 */
#include "framework/ParamButton.h"

#include "kit/Help.h"

namespace ambient
{

ParamButton::ParamButton (BaseProcessor& processor, const juce::String& parameterID)
{
    setClickingTogglesState (true);

    if (auto* parameter = processor.getParameterTree().getParameter (parameterID))
    {
        setButtonText (parameter->getName (32));
        attachment = std::make_unique<juce::ButtonParameterAttachment> (*parameter, *this);
    }

    zt::setHelp (*this, getButtonText(), zt::lookupHelpText (processor.getProduct().folderName, parameterID));
}

ParamButton::~ParamButton()
{
    // The attachment refers to this button, so it goes while the button is whole.
    attachment.reset();
}

} // namespace ambient
