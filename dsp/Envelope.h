#pragma once

namespace velunde
{

/** The voice's amplitude envelope: linear attack, decay and release with the stage rules
    of juce::ADSR (a zero time skips its stage), but a release that keeps its own course.

    juce::ADSR re-derives a running release from the sustain level whenever its parameters
    are set, so refreshing a released note cuts it (sustain 0) or stretches it many times
    over (low sustain). Here the release always falls from the level the note-off found,
    over the release time in force; new parameters only re-time the stage that is running.
*/
class Envelope
{
public:
    struct Parameters
    {
        float attack = 0.1f, decay = 0.1f, sustain = 1.0f, release = 0.1f;

        bool operator== (const Parameters& o) const noexcept
        {
            return attack == o.attack && decay == o.decay && sustain == o.sustain && release == o.release;
        }
        bool operator!= (const Parameters& o) const noexcept { return ! operator== (o); }
    };

    enum class Stage { idle, attack, decay, sustain, release };

    void setSampleRate (double newRate) noexcept   { sampleRate = newRate > 0.0 ? newRate : 44100.0; recalculateRates(); }

    /** New settings; the envelope keeps its stage and level. */
    void setParameters (const Parameters& newParameters) noexcept
    {
        if (newParameters == parameters)
            return;

        parameters = newParameters;
        recalculateRates();
    }

    const Parameters& getParameters() const noexcept { return parameters; }

    void reset() noexcept
    {
        level = 0.0f;
        stage = Stage::idle;
    }

    void noteOn() noexcept
    {
        if (attackRate > 0.0f)
        {
            stage = Stage::attack;
        }
        else if (decayRate > 0.0f)
        {
            level = 1.0f;
            stage = Stage::decay;
        }
        else
        {
            level = parameters.sustain;
            stage = Stage::sustain;
        }
    }

    void noteOff() noexcept
    {
        if (stage == Stage::idle)
            return;

        if (parameters.release <= 0.0f)
        {
            reset();
            return;
        }

        releaseFrom = level;
        stage = Stage::release;
        recalculateRates();
    }

    float getNextSample() noexcept
    {
        switch (stage)
        {
            case Stage::idle:
                return 0.0f;

            case Stage::attack:
                level += attackRate;
                if (level >= 1.0f)
                {
                    level = 1.0f;
                    stage = decayRate > 0.0f ? Stage::decay : Stage::sustain;
                }
                break;

            case Stage::decay:
                level -= decayRate;
                if (level <= parameters.sustain)
                {
                    level = parameters.sustain;
                    stage = Stage::sustain;
                }
                break;

            case Stage::sustain:
                level = parameters.sustain;
                break;

            case Stage::release:
                level -= releaseRate;
                if (level <= 0.0f)
                    reset();
                break;
        }

        return level;
    }

    bool isActive() const noexcept   { return stage != Stage::idle; }
    Stage getStage() const noexcept  { return stage; }
    float getLevel() const noexcept  { return level; }

private:
    static float rateFor (float distance, float seconds, double rate) noexcept
    {
        return seconds > 0.0f ? (float) (distance / (seconds * rate)) : -1.0f;
    }

    void recalculateRates() noexcept
    {
        attackRate  = rateFor (1.0f, parameters.attack, sampleRate);
        decayRate   = rateFor (1.0f - parameters.sustain, parameters.decay, sampleRate);
        releaseRate = rateFor (releaseFrom, parameters.release, sampleRate);

        if (stage == Stage::attack && attackRate <= 0.0f)
            stage = decayRate > 0.0f ? Stage::decay : Stage::sustain;
        else if (stage == Stage::decay && (decayRate <= 0.0f || level <= parameters.sustain))
            stage = Stage::sustain;
        else if (stage == Stage::release && releaseRate <= 0.0f)
            reset();
    }

    Parameters parameters;
    double sampleRate = 44100.0;
    Stage stage = Stage::idle;
    float level = 0.0f;
    float releaseFrom = 0.0f;
    float attackRate = 0.0f, decayRate = 0.0f, releaseRate = 0.0f;
};

} // namespace velunde
