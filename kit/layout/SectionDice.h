#pragma once

#include "kit/IconButton.h"
#include "kit/layout/Layout.h"

#include <map>
#include <memory>

namespace zt
{

/** The dice buttons in section headers: each randomises the parameters of its own section. */
class SectionDice
{
public:
    using Override = std::pair<juce::String, std::function<void()>>;

    SectionDice() = default;
    ~SectionDice();

    /** Creates a dice button for every section that has one and something to move; buttons of
        an earlier attach go first. The editor and the layout must outlive this object. */
    void attach (juce::Component& editor, const layout::Result& layout,
                 std::function<bool (const juce::String&)> canRandomize,
                 std::function<void (const juce::String&, const juce::StringArray&)> onSectionDice,
                 std::map<juce::String, Override> overrides, const juce::String& helpText);

    /** The parameter ids of the controls placed in a section, optionally only the visible ones. */
    juce::StringArray collect (const juce::String& sectionID, bool visibleOnly) const;

    /** Places every button at its dice cell. */
    void place (float scale) const;

    size_t size() const noexcept { return buttons.size(); }
    IconButton* button (const juce::String& diceId) const;

private:
    void rollSection (const juce::String& sectionID) const;
    void removeButtons();

    juce::Component* editor = nullptr;
    const layout::Result* layout = nullptr;
    std::function<bool (const juce::String&)> canRandomize;
    std::function<void (const juce::String&, const juce::StringArray&)> onSectionDice;
    std::map<juce::String, Override> overrides;
    std::vector<std::pair<juce::String, std::unique_ptr<IconButton>>> buttons;

    JUCE_DECLARE_NON_COPYABLE (SectionDice)
};

} // namespace zt
