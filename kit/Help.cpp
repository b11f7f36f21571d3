/*
 * Holds the help texts for controls and attaches them to components. There are two separate ways
 * to find a text: lookupHelpText() goes by product title and parameter id in a fixed table, while
 * genericHelpText() looks for known words in a control's visible name. Both return an empty string
 * when nothing fits, so a caller can tell a miss from a hit. setHelp() stores a name and text on a
 * component, for display and for screen readers; it does no lookup itself.
 */
#include "kit/Help.h"

#include "kit/Properties.h"

#include <map>

namespace zt
{

namespace
{
    using Section = std::vector<std::pair<juce::String, juce::String>>;

    // Sections are found by the exact product title and hold pairs of parameter id and text. Being
    // a static inside the function, the table is built on the first call and then stays in place,
    // so lookupHelpText() can keep pointers into it while it searches.
    const std::map<juce::String, Section>& helpTable()
    {
        static const std::map<juce::String, Section> table {
            { "Velunde", {
                { "l1vol", "Volume of layer A" },
                { "l1pan", "Stereo position of layer A" },
                { "l2vol", "Volume of layer B" },
                { "l2pan", "Stereo position of layer B" },
                { "attack", "Time to fade in after a note starts" },
                { "decay", "Time to fall from the peak to the sustain level" },
                { "sustain", "Level held while the note is down" },
                { "release", "Time to fade out after the note ends" },
                { "ftype", "Filter type: low-pass, band-pass or high-pass" },
                { "cutoff", "Filter cutoff frequency" },
                { "reso", "Filter resonance" },
                { "abyss", "Amount of the reversed reverb and sub-octave" },
                { "size", "Size of the abyss reverb" },
                { "mix", "Balance of the abyss effect" },
                { "volume", "Output volume" },
                { "velsens", "How much velocity changes the level" },
                { "tune", "Global tuning in semitones" },
                { "width", "Stereo width" } } }
        };
        return table;
    }

    // The order of the groups decides the result, because genericHelpText() stops at the first key
    // contained in the name. A longer phrase must therefore stand before a shorter key found
    // inside it: "rev size" before "size", "delay feedback" before "feedback", "lfo rate" before
    // "rate". Keys must be in lower case, since only the name is converted before the comparison.
    // A key may be part of a word: "sensitiv" fits both "Sensitivity" and "Sensitive".
    Section makeGenericEntries()
    {
        // Keys sharing a text are listed together; the first key found in a name wins.
        const std::vector<std::pair<std::vector<const char*>, const char*>> groups {
            { { "pre-delay", "predelay" }, "Time before the reverb starts" },
            { { "pitch drift" }, "Slow random pitch drift" },
            { { "pitch rand" }, "Random pitch variation" },
            { { "key track", "keytrack" }, "How much the sound follows the played note" },
            { { "random" }, "Random variation" },
            { { "rev size" }, "Size of the reverb space" },
            { { "rev damp" }, "High-frequency damping of the reverb" },
            { { "rev width" }, "Stereo width of the reverb" },
            { { "rev mix", "reverb" }, "Amount of reverb" },
            { { "delay time" }, "Delay time" },
            { { "delay mix" }, "Amount of delay" },
            { { "delay feedback" }, "How many delay repeats you hear" },
            { { "feedback" }, "How much of the output is fed back: more repeats" },
            { { "lfo depth" }, "How much the LFO moves its target" },
            { { "lfo rate" }, "Speed of the LFO" },
            { { "depth" }, "Amount of modulation" },
            { { "rate" }, "Speed" },
            { { "attack" }, "Time to fade in after a note starts" },
            { { "decay" }, "Time to fall from the peak to the sustain level" },
            { { "sustain" }, "Level held while the note is down" },
            { { "release" }, "Time to fade out after the note ends" },
            { { "hold" }, "Time the level is held before it falls" },
            { { "cutoff" }, "Filter cutoff frequency" },
            { { "resonance", "reso" }, "Filter resonance: emphasis around the cutoff" },
            { { "high-pass", "highpass" }, "Removes frequencies below this point" },
            { { "low-pass", "lowpass" }, "Removes frequencies above this point" },
            { { "lp / hp" }, "Filter: low-pass to the left, high-pass to the right" },
            { { "low cut" }, "Removes low frequencies" },
            { { "high cut" }, "Removes high frequencies" },
            { { "filter" }, "Filter setting" },
            { { "drive", "saturation" }, "Saturation: adds harmonics and warmth" },
            { { "crush" }, "Bit and sample-rate reduction" },
            { { "bits" }, "Bit depth: fewer bits, rougher sound" },
            { { "downsample" }, "Sample-rate reduction" },
            { { "dry/wet", "dry / wet", "mix" }, "Balance between the dry and processed signal" },
            { { "master", "output" }, "Output level" },
            { { "input" }, "Input level" },
            { { "gain", "volume", "level" }, "Level" },
            { { "pan" }, "Stereo position" },
            { { "width" }, "Stereo width" },
            { { "spread" }, "Stereo spread" },
            { { "fine" }, "Fine tuning in cents" },
            { { "octave" }, "Octave shift" },
            { { "transpose" }, "Pitch shift in semitones" },
            { { "pitch" }, "Pitch shift" },
            { { "tune" }, "Tuning" },
            { { "glide" }, "Time to slide from one note to the next" },
            { { "velocity" }, "How much velocity changes the sound" },
            { { "voices" }, "Maximum number of notes at once" },
            { { "density" }, "How many grains or events per second" },
            { { "size" }, "Size" },
            { { "spray" }, "Random position offset" },
            { { "position" }, "Playback position" },
            { { "scan" }, "Speed of movement through the sample" },
            { { "window" }, "Shape of each grain" },
            { { "reverse" }, "Play backwards" },
            { { "loop" }, "Repeat the playback" },
            { { "sync" }, "Lock the timing to the host tempo" },
            { { "division", "div" }, "Timing as a note value" },
            { { "duty" }, "How long the gate stays open in each step" },
            { { "gate" }, "Rhythmic gate" },
            { { "shutter" }, "Rhythmic cut of the sound" },
            { { "tape" }, "Tape effect" },
            { { "vinyl" }, "Vinyl noise and wear" },
            { { "grain" }, "Granular effect" },
            { { "chance" }, "Probability of the effect on each slice" },
            { { "intensity" }, "Strength of the effect" },
            { { "slices" }, "Number of slices" },
            { { "smooth" }, "Smoothing between changes" },
            { { "morph" }, "Blend between the sources" },
            { { "freeze" }, "Hold the current sound" },
            { { "mono" }, "Play one note at a time" },
            { { "choke" }, "Pads in the same group cut each other off" },
            { { "sensitiv" }, "Detection sensitivity" },
            { { "threshold" }, "Level above which the effect reacts" },
            { { "time" }, "Time" },
            { { "amount" }, "Amount" },
        };

        // Flattened to one pair per key in the order written above, so that a search is a plain
        // walk from the front; "pre-delay" and "predelay" become two neighbouring entries with the
        // same text.
        Section entries;
        for (const auto& [keys, text] : groups)
            for (const auto* key : keys)
                entries.emplace_back (key, text);
        return entries;
    }
}

void setHelp (juce::Component& component, const juce::String& name, const juce::String& text)
{
    auto& properties = component.getProperties();
    // Kept as properties, the help can be read from a component of any class; a second call
    // replaces the first.
    properties.set (props::helpName, name);
    properties.set (props::helpText, text);

    // Screen readers read the same name and explanation. A text button says what its text says
    // (a source's name, "Random"), which the help name would hide.
    if (dynamic_cast<juce::TextButton*> (&component) == nullptr)
        component.setTitle (name);
    // The explanation is set for text buttons as well, since it adds to their spoken text instead
    // of replacing it.
    component.setDescription (text);
}

// An exact id wins at once, wherever it stands in the section; otherwise the longest entry that
// ends the id is used. This lets ids with a prefix share a text: for "Velunde", "amp_attack" has
// no entry of its own but ends with "attack", and so gets "Time to fade in after a note starts".
// Upper and lower case count as different, in the title and in the id.
juce::String lookupHelpText (const juce::String& productTitle, const juce::String& parameterID)
{
    const auto& table = helpTable();
    const auto section = table.find (productTitle);
    if (section == table.end())
        return {};

    // Null until some ending fits, which tells a miss from an entry whose text is empty.
    const std::pair<juce::String, juce::String>* best = nullptr;
    for (const auto& entry : section->second)
    {
        if (entry.first == parameterID)
            return entry.second;
        // Keys of fewer than two characters count only as exact matches; an empty key would
        // otherwise fit the end of every id. Comparing lengths makes the result independent of the
        // order of entries: beside a key "pan", "l1pan" would still win for "x_l1pan".
        if (entry.first.length() >= 2 && parameterID.endsWith (entry.first)
            && (best == nullptr || entry.first.length() > best->first.length()))
            best = &entry;
    }
    return best != nullptr ? best->second : juce::String();
}

juce::String knobGestureHelp (bool hasRandomRange)
{
    // The text starts with a space so that it can follow a help sentence directly, and each branch
    // brings its own closing bracket. The brackets around the condition are needed, as + binds
    // more tightly than ?: does.
    return juce::String (" (Shift+drag: fine; double-click the value to type it")
         + (hasRandomRange ? "; Alt+drag: random range)" : ")");
}

const std::vector<std::pair<juce::String, juce::String>>& genericHelpEntries()
{
    // Built on the first call and kept, so the returned reference stays valid for later use. Code
    // that searches the list itself must go from front to back to get the same answers as
    // genericHelpText().
    static const auto entries = makeGenericEntries();
    return entries;
}

juce::String genericHelpText (const juce::String& name)
{
    // "Rev Size" becomes "rev size" and meets that key before the plain "size", giving "Size of
    // the reverb space". "Grain Size" gives just "Size", because "size" stands before "grain" in
    // the list. An empty name contains no key and falls through to the empty result.
    const auto lower = name.toLowerCase();
    for (const auto& [key, text] : genericHelpEntries())
        if (lower.contains (key))
            return text;
    return {};
}

} // namespace zt
