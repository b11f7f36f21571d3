#pragma once

#include "framework/BaseProcessor.h"

namespace ambient
{

/** A toggle button bound to one switch parameter. */
class ParamButton : public juce::TextButton
{
public:
    ParamButton (BaseProcessor& processor, const juce::String& parameterID);
    ~ParamButton() override;

private:
    std::unique_ptr<juce::ButtonParameterAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParamButton)
};

} // namespace ambient
