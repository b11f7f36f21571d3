#pragma once

#include "framework/BaseProcessor.h"

namespace ambient
{

/** A drop-down list bound to one choice parameter, with its name above it. */
class ParamChoice : public juce::Component
{
public:
    ParamChoice (BaseProcessor& processor, const juce::String& parameterID);
    ~ParamChoice() override;

    void resized() override;

    juce::ComboBox box;
    juce::Label label;

private:
    std::unique_ptr<juce::ComboBoxParameterAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParamChoice)
};

} // namespace ambient
