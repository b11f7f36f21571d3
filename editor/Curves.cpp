/*
 * Turns a horizontal position and parameter values into curve heights from 0 to 1, with no state
 * kept between calls.
 */
#include "editor/Curves.h"

#include <algorithm>
#include <cmath>

namespace velunde
{

float envelopeLevel (float x, float attack, float decay, float sustain, float release)
{
    // The extra 0.02 s keeps each division finite when a time is zero.
    const auto a = attack + 0.02f, d = decay + 0.02f, r = release + 0.02f;
    const auto plateau = 0.5f;
    const auto t = (a + d + plateau + r) * x;

    if (t < a)
        return t / a;
    if (t < a + d)
        return std::pow (1.0f - (t - a) / d, 2.5f) * (1.0f - sustain) + sustain;
    if (t < a + d + plateau)
        return sustain;
    // Rounding near x = 1 could make the base negative, and a fractional power of that is NaN.
    return std::pow (std::max (0.0f, 1.0f - (t - a - d - plateau) / r), 2.5f) * sustain;
}

float filterResponse (float x, float cutoffHz, float resonance, int type)
{
    const auto f = 20.0 * std::pow (1000.0, (double) x);
    const auto q = 0.707 * std::pow (17.0, (double) resonance / 100.0);
    const auto omega = f / std::max ((double) cutoffHz, 1.0);
    const auto w = omega / q;
    const auto c = std::sqrt (w * w + (1.0 - omega * omega) * (1.0 - omega * omega));

    // At the cutoff omega is 1 and c equals w, so band-pass gives 1: 0 dB, drawn at 36/54 = 0.67.
    const auto m = type == 1 ? w / c
                             : (type == 2 ? omega * omega : 1.0) / c / ((q - 0.707) * 0.12 + 1.0);
    const auto db = std::clamp (20.0 * std::log10 (std::max (m, 0.00001)), -36.0, 18.0);
    return (float) ((db + 36.0) / 54.0);
}

} // namespace velunde
