/*
 * Creates the section dice buttons, positions them and gathers the parameters a click applies to.
 * Attaching walks the layout's cells and adds buttons to the editor; placing then gives them
 * bounds. A click collects the section's parameter ids afresh from the component tree, relying on
 * the properties set when controls were bound, and passes them to the callback.
 */
#include "kit/layout/SectionDice.h"

#include "kit/Help.h"
#include "kit/Properties.h"

namespace zt
{

SectionDice::~SectionDice()
{
    removeButtons();
}

void SectionDice::removeButtons()
{
    for (auto& [id, button] : buttons)
        if (auto* parent = button->getParentComponent())
            parent->removeChildComponent (button.get());
    buttons.clear();
}

void SectionDice::attach (juce::Component& editorToUse, const layout::Result& layoutToUse,
                          std::function<bool (const juce::String&)> canRandomizeToUse,
                          std::function<void (const juce::String&, const juce::StringArray&)> onSectionDiceToUse,
                          std::map<juce::String, Override> overridesToUse, const juce::String& helpText)
{
    // Old buttons go first, since their click handlers use the members replaced below.
    removeButtons();
    editor = &editorToUse;
    layout = &layoutToUse;
    canRandomize = std::move (canRandomizeToUse);
    onSectionDice = std::move (onSectionDiceToUse);
    overrides = std::move (overridesToUse);

    for (auto& cell : layout->cells)
    {
        if (cell.diceId.isEmpty())
            continue;

        const auto over = overrides.find (cell.id);
        const auto hasOverride = over != overrides.end();
        // Hidden controls count here, so a section whose controls are all hidden for now still
        // gets its button. The controls must already be added and bound when this runs. An
        // override skips the check because it brings its own action.
        if (! hasOverride && collect (cell.id, false).isEmpty())
            continue;

        auto button = std::make_unique<IconButton> (cell.diceId);
        button->icon = IconButton::dice;
        setHelp (*button, "Random " + cell.title, hasOverride ? over->second.first : helpText);

        if (hasOverride)
            button->onClick = over->second.second;
        else
            button->onClick = [this, id = cell.id] { rollSection (id); };

        button->setVisible (true);
        editor->addAndMakeVisible (*button);
        buttons.emplace_back (cell.diceId, std::move (button));
    }
}

void SectionDice::rollSection (const juce::String& sectionID) const
{
    if (onSectionDice == nullptr)
        return;

    // Only controls visible at the moment of the click take part; if none are left, the callback
    // is not called.
    const auto ids = collect (sectionID, true);
    if (! ids.isEmpty())
        onSectionDice (sectionID, ids);
}

namespace
{

void gather (const juce::Component& c, bool visibleOnly, const juce::StringArray& itemIds,
             const std::function<bool (const juce::String&)>& canRandomize, juce::StringArray& out)
{
    // A hidden component ends the search for its whole subtree, even if its children are flagged
    // visible.
    if (visibleOnly && ! c.isVisible())
        return;

    const auto& properties = c.getProperties();
    juce::StringArray ids;
    if (properties.contains (props::parameterID))
        ids.add (properties[props::parameterID].toString());
    if (const auto* list = properties[props::parameterIDs].getArray())
        for (auto& id : *list)
            ids.add (id.toString());

    if (! ids.isEmpty())
    {
        // Without a cell property the first id stands for the cell: a control listing a and b
        // belongs to the section that holds a, and both ids are then offered to the filter.
        const auto cell = properties.contains (props::layoutCell) ? properties[props::layoutCell].toString() : ids[0];
        if (itemIds.contains (cell))
            for (auto& id : ids)
                if (canRandomize == nullptr || canRandomize (id))
                    out.addIfNotAlreadyThere (id);
    }

    for (auto* child : c.getChildren())
        gather (*child, visibleOnly, itemIds, canRandomize, out);
}

} // namespace

juce::StringArray SectionDice::collect (const juce::String& sectionID, bool visibleOnly) const
{
    juce::StringArray result;
    if (editor == nullptr || layout == nullptr)
        return result;

    for (auto& cell : layout->cells)
    {
        if (cell.id == sectionID)
        {
            // the editor itself is shown by its host; only its own children can be hidden
            for (auto* child : editor->getChildren())
                gather (*child, visibleOnly, cell.itemIds, canRandomize, result);
            break;
        }
    }
    return result;
}

void SectionDice::place (float scale) const
{
    if (layout == nullptr)
        return;
    // Buttons have no bounds after attaching until this runs, and a new scale needs another call.
    for (auto& [id, button] : buttons)
        layout->placeComponent (*button, id, scale);
}

// The pointer is valid until the next attach or the destruction of this object.
IconButton* SectionDice::button (const juce::String& diceId) const
{
    for (auto& [id, b] : buttons)
        if (id == diceId)
            return b.get();
    return nullptr;
}

} // namespace zt
