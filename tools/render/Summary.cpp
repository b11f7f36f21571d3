/*
 * Formats the closing report of a render and draws its progress on a terminal. ProgressBar::update
 * may be called as often as the caller likes, since it limits its own drawing, and finish wipes
 * what was drawn.
 */
#include "tools/render/Summary.h"

namespace tavrin
{

juce::String decibelText (double gain)
{
    // The logarithm has no finite value at zero. Above it, 1.0 gives 0.0 and 0.5 gives -6.0.
    if (gain <= 0.0)
        return "-inf dBFS";
    return juce::String (20.0 * std::log10 (gain), 1) + " dBFS";
}

juce::String summaryLine (const juce::File& out, const LevelMeter& levels, double sampleRate, double wallSeconds)
{
    const auto duration = (double) levels.frames() / sampleRate;
    // 10 s of audio rendered in 2 s gives 5.0; an unmeasurably short time gives 0 instead of a
    // division by zero.
    const auto speed = wallSeconds > 0.0 ? duration / wallSeconds : 0.0;

    return out.getFullPathName() + ": " + juce::String (duration, 2) + " s at " + juce::String ((int) sampleRate)
         + " Hz, peak " + decibelText (levels.peak()) + ", RMS " + decibelText (levels.rms())
         + ", " + juce::String (speed, 1) + "x real time";
}

ProgressBar::ProgressBar (std::FILE* terminal)
    : stream (terminal), started (juce::Time::getMillisecondCounter())
{
}

ProgressBar::~ProgressBar()
{
    finish();
}

void ProgressBar::update (juce::int64 done, juce::int64 atMost)
{
    const auto now = juce::Time::getMillisecondCounter();

    // Unsigned differences stay right when the millisecond counter wraps. Redraws are at least 100
    // ms apart.
    if (stream == nullptr || now - started < 1000 || now - lastDrawn < 100 || atMost <= 0)
        return;

    constexpr int width = 40;
    const auto fraction = juce::jlimit (0.0, 1.0, (double) done / (double) atMost);
    // A quarter done fills 10 of 40 places.
    const auto filled = (int) (fraction * width);

    std::fprintf (stream, "\rrendering [%s%s] %3d%%",
                  juce::String::repeatedString ("#", filled).toRawUTF8(),
                  juce::String::repeatedString ("-", width - filled).toRawUTF8(),
                  (int) (fraction * 100.0));
    std::fflush (stream);
    lastDrawn = now;
    shown = true;
}

void ProgressBar::finish()
{
    if (! shown)
        return;

    // 60 blanks cover the bar's 57 characters.
    std::fprintf (stream, "\r%s\r", juce::String::repeatedString (" ", 60).toRawUTF8());
    std::fflush (stream);
    shown = false;
}

} // namespace tavrin
