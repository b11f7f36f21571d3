#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <vector>

namespace ambient
{

/** Two snapshots describe the same sound: equivalent EXTRA and VARY nodes, and the same
    parameter IDs with values equal to a relative 1e-5. */
bool snapshotsEqual (const juce::ValueTree& a, const juce::ValueTree& b);

/** Whole-sound snapshots, oldest first, walked by undo and redo. */
class UndoHistory
{
public:
    static constexpr int maxEntries = 100;

    /** Appends a snapshot unless it equals the entry at the index; drops redo entries and
        the oldest entry beyond the limit. Returns true when something was recorded. */
    bool record (const juce::ValueTree& snapshot);

    /** Steps back and returns the entry to apply, or an invalid tree at the first entry. */
    juce::ValueTree stepBack();
    juce::ValueTree stepForward();

    void clear() noexcept;

    int getIndex() const noexcept { return index; }
    int size() const noexcept { return (int) entries.size(); }
    const juce::ValueTree& entry (int i) const { return entries[(size_t) i]; }
    bool canRedo() const noexcept { return index >= 0 && index < size() - 1; }

private:
    std::vector<juce::ValueTree> entries;
    int index = -1;
};

} // namespace ambient
