#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <vector>

namespace ambient
{

/** Two snapshots describe the same sound: equivalent EXTRA and VARY nodes, and the same
    parameter IDs with values equal to a relative 1e-5. */
bool snapshotsEqual (const juce::ValueTree& a, const juce::ValueTree& b);

/** Whole-sound snapshots, oldest first, walked by undo and redo. Each step keeps the name
    the sound had beside its snapshot, so that the header names what plays after undo; the
    snapshot itself, which is also what a user preset file holds, carries no name. */
class UndoHistory
{
public:
    static constexpr int maxEntries = 100;

    struct Step
    {
        juce::ValueTree snapshot;
        juce::String presetName;

        bool isValid() const noexcept { return snapshot.isValid(); }
    };

    /** Appends a step unless its snapshot equals the one at the index, whose name then
        becomes this one (a sound renamed by saving is still the same step); drops redo
        entries and the oldest entry beyond the limit. Returns true when something was
        recorded. */
    bool record (const juce::ValueTree& snapshot, const juce::String& presetName);

    /** Steps back and returns the step to apply, or an invalid step at the first entry. */
    Step stepBack();
    Step stepForward();

    void clear() noexcept;

    int getIndex() const noexcept { return index; }
    int size() const noexcept { return (int) entries.size(); }
    const juce::ValueTree& entry (int i) const { return entries[(size_t) i].snapshot; }
    bool canRedo() const noexcept { return index >= 0 && index < size() - 1; }

private:
    std::vector<Step> entries;
    int index = -1;
};

} // namespace ambient
