#pragma once

#include <cmath>

namespace velunde
{

/** The instrument's one stereo filter: a topology-preserving state-variable filter
    (low-, band- or high-pass) run on the mixed layers. Coefficients follow the cutoff
    every 16 samples, which keeps tan() out of the per-sample path. */
class StereoFilter
{
public:
    enum Type { lowPass = 0, bandPass = 1, highPass = 2 };

    static constexpr int coefficientInterval = 16;

    void prepare (double sampleRate) noexcept
    {
        rate = (float) sampleRate;
        countdown = 0;
        glideUpdates = (int) (0.03f * rate / (float) coefficientInterval) + 1;
        glideRemaining = 0;
        q = targetQ;
        compensation = compensationFor (q);
    }

    void reset() noexcept                      { for (auto& c : channels) c = {}; }

    /** Type index (clamped to 0..2) and resonance in percent. With glide, the resonance and
        its gain compensation move to the new value over about 30 ms, in the coefficient
        updates, instead of stepping. */
    void setSettings (int typeIndex, float resonancePercent, bool glide = false) noexcept
    {
        type = typeIndex < 0 ? 0 : (typeIndex > 2 ? 2 : typeIndex);
        const auto newQ = 0.707f * std::pow (17.0f, resonancePercent / 100.0f);

        if (! glide)
        {
            q = targetQ = newQ;
            compensation = compensationFor (q);
            glideRemaining = 0;
            return;
        }

        if (newQ == targetQ)
            return;

        targetQ = newQ;
        glideRemaining = glideUpdates;
        qStep = (targetQ - q) / (float) glideUpdates;
    }

    /** Filters one stereo sample; the cutoff is the ramp's value for this sample. */
    void process (float cutoff, float& left, float& right) noexcept
    {
        if (countdown <= 0)
        {
            updateCoefficients (cutoff);
            countdown = coefficientInterval;
        }
        --countdown;

        left = processChannel (channels[0], left);
        right = processChannel (channels[1], right);
    }

    /** Skips n samples of silent input; the coefficients end where a sample-by-sample run
        would have left them. cutoffAt (k) gives the cutoff k samples from now. */
    template <typename CutoffAt>
    void skipSilence (int n, CutoffAt&& cutoffAt) noexcept
    {
        if (n <= countdown)
        {
            countdown -= n;
            return;
        }

        // Updates fall on samples countdown, countdown + 16, ...; only the last one matters
        // for the coefficients, but every one of them moves a resonance glide on.
        const int skippedUpdates = (n - 1 - countdown) / coefficientInterval;
        const int lastUpdate = countdown + skippedUpdates * coefficientInterval;
        advanceGlide (skippedUpdates);
        updateCoefficients (cutoffAt (lastUpdate));
        countdown = coefficientInterval - 1 - (n - 1 - lastUpdate);
    }

    /** True when the state holds nothing audible; tiny leftovers are cleared. */
    bool settle() noexcept
    {
        for (auto& c : channels)
            if (std::abs (c.ic1) > 1.0e-12f || std::abs (c.ic2) > 1.0e-12f)
                return false;
        reset();
        return true;
    }

    int getType() const noexcept            { return type; }
    float getQ() const noexcept             { return q; }
    float getCompensation() const noexcept  { return compensation; }

private:
    struct Channel { float ic1 = 0.0f, ic2 = 0.0f; };

    static float compensationFor (float resonanceQ) noexcept
    {
        return 1.0f / ((resonanceQ - 0.707f) * 0.12f + 1.0f);
    }

    void advanceGlide (int updates) noexcept
    {
        if (glideRemaining <= 0 || updates <= 0)
            return;

        if (updates >= glideRemaining)
        {
            glideRemaining = 0;
            q = targetQ;
        }
        else
        {
            glideRemaining -= updates;
            q += qStep * (float) updates;
        }

        compensation = compensationFor (q);
    }

    void updateCoefficients (float cutoff) noexcept
    {
        advanceGlide (1);

        const auto fc = std::fmin (std::fmax (cutoff, 10.0f), 0.48f * rate);
        const auto angle = 3.14159265358979f * fc / rate;

        // The cutoff mostly stands still: its tangent is kept until the angle moves.
        if (angle != tangentAngle)
        {
            tangentAngle = angle;
            g = std::tan (angle);
        }

        k = 1.0f / std::fmax (q, 0.05f);
        a1 = 1.0f / (1.0f + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }

    float processChannel (Channel& c, float x) const noexcept
    {
        const auto d = x - c.ic2;
        const auto band = a1 * c.ic1 + a2 * d;
        const auto low = c.ic2 + a2 * c.ic1 + a3 * d;
        c.ic1 = 2.0f * band - c.ic1;
        c.ic2 = 2.0f * low - c.ic2;

        switch (type)
        {
            case bandPass: return k * band;
            case highPass: return (x - k * band - low) * compensation;
            default:       return low * compensation;
        }
    }

    float rate = 44100.0f;
    float tangentAngle = -1.0f;
    int type = lowPass;
    float q = 0.707f, targetQ = 0.707f, qStep = 0.0f, compensation = 1.0f;
    int glideUpdates = 1, glideRemaining = 0;
    float g = 0.0f, k = 1.0f, a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
    int countdown = 0;
    Channel channels[2];
};

} // namespace velunde
