/*
 * Keeps the instrument's parameters in one constant table and builds the host's parameter layout
 * from it. createParameterLayout walks the rows in order and turns each into a choice or a float
 * parameter, so a row's position fixes both its host order and its index.
 */
#include "engine/ParameterTable.h"
#include "framework/Parameters.h"

namespace velunde
{

const std::array<ParameterSpec, parameterCount>& parameterTable()
{
    // Outside every range, so no row is skewed by accident (-1 would fall inside Pan, Volume and Tune).
    constexpr float linear = -1.0e30f;

    // Rows must stay in the order of ParameterIndex: "cutoff" is row 9 and pCutoff is 9. A row too
    // few would still compile, leaving a last entry with null strings. The table is built on the
    // first call and the returned reference stays valid from then on.
    static const std::array<ParameterSpec, parameterCount> table { {
        { "l1vol",   "Layer A Volume", 0.0f,    100.0f,   80.0f,    "%",  linear },
        { "l1pan",   "Layer A Pan",    -100.0f, 100.0f,   -15.0f,   "",   linear },
        { "l2vol",   "Layer B Volume", 0.0f,    100.0f,   70.0f,    "%",  linear },
        { "l2pan",   "Layer B Pan",    -100.0f, 100.0f,   15.0f,    "",   linear },
        { "attack",  "Attack",         0.001f,  10.0f,    0.02f,    "s",  0.5f },
        { "decay",   "Decay",          0.01f,   10.0f,    1.5f,     "s",  1.0f },
        { "sustain", "Sustain",        0.0f,    100.0f,   85.0f,    "%",  linear },
        { "release", "Release",        0.01f,   20.0f,    3.0f,     "s",  2.0f },
        { "ftype",   "Filter Type",    0.0f,    2.0f,     0.0f,     "",   linear, true },
        { "cutoff",  "Cutoff",         20.0f,   20000.0f, 20000.0f, "Hz", 1000.0f },
        { "reso",    "Resonance",      0.0f,    100.0f,   10.0f,    "%",  linear },
        { "abyss",   "Abyss Amount",   0.0f,    100.0f,   40.0f,    "%",  linear },
        { "size",    "Abyss Size",     0.0f,    100.0f,   60.0f,    "%",  linear },
        { "mix",     "Abyss Mix",      0.0f,    100.0f,   35.0f,    "%",  linear },
        { "volume",  "Volume",         -36.0f,  6.0f,     0.0f,     "dB", linear },
        { "velsens", "Velocity",       0.0f,    100.0f,   70.0f,    "%",  linear },
        { "tune",    "Tune",           -12.0f,  12.0f,    0.0f,     "st", linear },
        { "width",   "Width",          0.0f,    200.0f,   100.0f,   "%",  linear },
    } };
    return table;
}

const juce::StringArray& filterTypeChoices()
{
    // The position is the parameter's value, so the default of 0 in the "ftype" row selects LP.
    static const juce::StringArray choices { "LP", "BP", "HP" };
    return choices;
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& p : parameterTable())
    {
        // A choice row uses only its id, name and default, the last cut to a whole index; its
        // range, unit and centre go unread here.
        if (p.isChoice)
            layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { p.id, 1 }, p.name,
                                                                      filterTypeChoices(), (int) p.defaultValue));
        else
            ambient::addFloat (layout, p.id, p.name, p.min, p.max, p.defaultValue, p.unit, p.centre);
    }

    return layout;
}

} // namespace velunde
