#pragma once

#include <algorithm>
#include <cmath>

namespace velunde
{

/** One-pole low-pass: state += (input - state) * coefficient. */
struct OnePole
{
    float state = 0.0f;
    float coefficient = 1.0f;

    /** Coefficient for a corner frequency; kept below Nyquist so low rates stay stable. */
    static float coefficientFor (double frequencyHz, double sampleRate) noexcept
    {
        const double f = std::min (frequencyHz, 0.49 * sampleRate);
        return (float) (1.0 - std::exp (-2.0 * 3.14159265358979323846 * f / sampleRate));
    }

    void setFrequency (double frequencyHz, double sampleRate) noexcept
    {
        coefficient = coefficientFor (frequencyHz, sampleRate);
    }

    float process (float input) noexcept
    {
        state += (input - state) * coefficient;
        return state;
    }

    void clear() noexcept { state = 0.0f; }
};

} // namespace velunde
