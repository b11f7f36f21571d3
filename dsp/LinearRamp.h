#pragma once

namespace velunde
{

/** A linear parameter ramp with the exact stepping of
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>, without JUCE,
    so the DSP classes stay framework-free and testable on their own.

    The ramp runs over a fixed number of steps; a new target restarts the full
    ramp from the current value, and with 0 steps a new target is taken at once.
*/
class LinearRamp
{
public:
    LinearRamp() noexcept = default;
    explicit LinearRamp (float initialValue) noexcept : current (initialValue), target (initialValue) {}

    /** Sets the ramp length in steps; the value stands at its target afterwards. */
    void reset (int numSteps) noexcept
    {
        stepsToTarget = numSteps;
        setCurrentAndTargetValue (target);
    }

    void setCurrentAndTargetValue (float newValue) noexcept
    {
        target = current = newValue;
        countdown = 0;
    }

    /** Starts a new ramp over the full length, but only when the target changes. */
    void setTargetValue (float newValue) noexcept
    {
        if (newValue == target)
            return;

        if (stepsToTarget <= 0)
        {
            setCurrentAndTargetValue (newValue);
            return;
        }

        target = newValue;
        countdown = stepsToTarget;
        step = (target - current) / (float) countdown;
    }

    float getNextValue() noexcept
    {
        if (countdown <= 0)
            return target;

        --countdown;

        if (countdown > 0)
            current += step;
        else
            current = target;

        return current;
    }

    /** Advances numSteps at once; equal to numSteps calls of getNextValue up to float rounding. */
    float skip (int numSteps) noexcept
    {
        if (numSteps >= countdown)
        {
            setCurrentAndTargetValue (target);
            return target;
        }

        current += step * (float) numSteps;
        countdown -= numSteps;
        return current;
    }

    float getCurrentValue() const noexcept { return current; }
    float getTargetValue() const noexcept  { return target; }
    bool isSmoothing() const noexcept      { return countdown > 0; }
    int getRampLength() const noexcept     { return stepsToTarget; }
    int getRemainingSteps() const noexcept { return countdown; }

private:
    float current = 0.0f;
    float target = 0.0f;
    float step = 0.0f;
    int countdown = 0;
    int stepsToTarget = 0;
};

} // namespace velunde
