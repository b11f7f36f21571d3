#pragma once

namespace velunde
{

/** The envelope's level (0..1) at x (0..1) across attack, decay, half a second of sustain and
    release; times in seconds, sustain 0..1. */
float envelopeLevel (float x, float attack, float decay, float sustain, float release);

/** The filter's response at x (0..1 over 20 Hz..20 kHz) mapped to 0..1 over -36..+18 dB;
    type 0 low-pass, 1 band-pass, 2 high-pass, resonance 0..100. */
float filterResponse (float x, float cutoffHz, float resonance, int type);

} // namespace velunde
