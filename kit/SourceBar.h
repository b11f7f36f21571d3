#pragma once

#include "kit/layout/Layout.h"

namespace zt
{

/** The strip of small source controls (badges, arrows, name buttons, choices) built from the
    description's source items. It reports clicks and choices by item id and takes dropped
    files, telling the owner which item they landed on. */
class SourceBar : public juce::Component,
                  public juce::FileDragAndDropTarget
{
public:
    /** Item kinds the strip knows beside the layout's widget kinds. */
    static constexpr int textKind = 4, choiceKind = 5, togglesKind = 6, iconKind = 13;

    explicit SourceBar (std::vector<layout::SourceItem> items);
    ~SourceBar() override;

    std::function<void (const juce::String& id)> onAction;
    std::function<void (const juce::String& id, int index)> onChoice;
    std::function<bool (const juce::StringArray& paths)> isInterested;
    std::function<void (const juce::StringArray& paths, const juce::String& id)> onFilesDropped;

    /** The component made for an item, or nullptr (spacers, unknown ids). */
    juce::Component* component (const juce::String& id) const;

    bool isDragOver() const noexcept { return dragOver; }

    void resized() override;
    void paint (juce::Graphics&) override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

private:
    std::unique_ptr<juce::Component> makeComponent (const layout::SourceItem&);
    void setDragOver (bool);

    std::vector<layout::SourceItem> items;
    std::vector<std::unique_ptr<juce::Component>> components;
    bool dragOver = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SourceBar)
};

/** The text colour that reads on a badge of this background: dark on bright accents. */
juce::Colour badgeTextColour (juce::Colour background);

} // namespace zt
