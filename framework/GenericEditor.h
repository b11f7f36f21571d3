#pragma once

#include "framework/EditorBase.h"

namespace ambient
{

/** The shell's fallback editor: one control per parameter in a grid. */
class GenericEditor : public EditorBase
{
public:
    explicit GenericEditor (BaseProcessor& processor);
    ~GenericEditor() override;

    void layoutContent (juce::Rectangle<int> area) override;

    int getColumns() const noexcept { return columns; }
    int getRows() const noexcept    { return rows; }
    const juce::OwnedArray<juce::Component>& getControls() const noexcept { return controls; }

private:
    juce::OwnedArray<juce::Component> controls;
    int columns = 1, rows = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GenericEditor)
};

} // namespace ambient
