/*
 * Keeps a linear list of snapshots with an index on the current one, -1 when empty. record() cuts
 * off what lies after the index and appends; the step methods move the index and hand back the
 * step for the caller to apply. Recording a snapshot equal to the current entry leaves the redo
 * entries in place.
 */
#include "framework/UndoHistory.h"

namespace ambient
{

namespace
{
    const juce::Identifier idProperty { "id" };
    const juce::Identifier valueProperty { "value" };

    bool childrenEquivalent (const juce::ValueTree& a, const juce::ValueTree& b, const char* type)
    {
        const auto ca = a.getChildWithName (type);
        const auto cb = b.getChildWithName (type);

        if (! ca.isValid() || ! cb.isValid())
            return ca.isValid() == cb.isValid();

        return ca.isEquivalentTo (cb);
    }

    int countIdentified (const juce::ValueTree& tree)
    {
        int count = 0;
        for (const auto& child : tree)
            if (child.hasProperty (idProperty))
                ++count;
        return count;
    }
}

bool snapshotsEqual (const juce::ValueTree& a, const juce::ValueTree& b)
{
    if (! childrenEquivalent (a, b, "EXTRA") || ! childrenEquivalent (a, b, "VARY"))
        return false;

    for (const auto& child : a)
    {
        if (! child.hasProperty (idProperty))
            continue;

        const auto other = b.getChildWithProperty (idProperty, child[idProperty]);

        if (! other.isValid())
            return false;

        const auto x = (double) child[valueProperty];
        const auto y = (double) other[valueProperty];

        // The tolerance has a floor: 0.00001 for values up to 1, but 0.2 at 20000.
        if (std::abs (x - y) > juce::jmax (std::abs (x), 1.0) * 0.00001)
            return false;
    }

    // The loop looks up a's IDs in b; the count catches IDs that b has in addition.
    return countIdentified (a) == countIdentified (b);
}

bool UndoHistory::record (const juce::ValueTree& snapshot, const juce::String& presetName)
{
    if (index >= 0 && snapshotsEqual (snapshot, entries[(size_t) index].snapshot))
    {
        entries[(size_t) index].presetName = presetName;
        return false;
    }

    // With five entries and index 2, the last two go and the new one lands at 3.
    entries.erase (entries.begin() + (index + 1), entries.end());
    entries.push_back ({ snapshot, presetName });

    if ((int) entries.size() > maxEntries)
        entries.erase (entries.begin());

    index = size() - 1;
    return true;
}

UndoHistory::Step UndoHistory::stepBack()
{
    if (index <= 0)
        return {};

    // The index moves before the read, so the step returned is the new current one.
    return entries[(size_t) --index];
}

UndoHistory::Step UndoHistory::stepForward()
{
    if (! canRedo())
        return {};

    return entries[(size_t) ++index];
}

void UndoHistory::clear() noexcept
{
    entries.clear();
    index = -1;
}

} // namespace ambient
