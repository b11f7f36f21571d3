#pragma once

// The sound stored in tests/fixtures/tavrin-1.0.0.state: a state saved by version 1.0.0, which
// every later version must still restore exactly (users' projects hold such states).
//
// The file is written by the disabled test StateFixture.DISABLED_Regenerate:
//     build/quorvelle_tests --gtest_also_run_disabled_tests --gtest_filter=StateFixture.DISABLED_Regenerate
// Regenerate it only when the recipe below changes; a format change must keep old files loading.

#include <juce_core/juce_core.h>

namespace state_fixture
{

struct Value { const char* id; double plain; };

inline juce::File file()                      { return juce::File (TAVRIN_TEST_FIXTURES).getChildFile ("tavrin-1.0.0.state"); }

/** Every parameter away from its default, several at an end of their range. */
inline const std::vector<Value>& parameters()
{
    static const std::vector<Value> values {
        { "l1vol", 63.5 }, { "l1pan", -42.0 }, { "l2vol", 100.0 }, { "l2pan", 27.5 },
        { "attack", 0.35 }, { "decay", 2.75 }, { "sustain", 61.0 }, { "release", 7.25 },
        { "ftype", 2.0 }, { "cutoff", 1234.0 }, { "reso", 37.0 }, { "abyss", 71.0 },
        { "size", 0.0 }, { "mix", 52.5 }, { "volume", -4.5 }, { "velsens", 33.0 },
        { "tune", -7.0 }, { "width", 200.0 },
    };
    return values;
}

/** Vary depths, one of them at the model's largest depth. */
inline const std::vector<Value>& varyDepths()
{
    static const std::vector<Value> values {
        { "cutoff", 0.25 }, { "tune", 0.5 }, { "attack", 0.125 }, { "l2pan", 0.375 }, { "mix", 0.0625 },
    };
    return values;
}

constexpr int varyRate = 4;
constexpr int program = 5;
constexpr double randomAmount = 0.625;
inline const char* presetName()  { return "Fixture Sound"; }
inline const char* layerA()      { return "builtin:5"; }
inline const char* layerB()      { return "builtin:7"; }

} // namespace state_fixture
