#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zt
{

/** A small square button whose face is a line icon drawn in code, coloured for its state
    and for the dark or light area it sits on, optionally on a round pill (ztIconPill). */
class IconButton : public juce::Button
{
public:
    enum Icon
    {
        undo, redo, previous, next, left, right, save, dice, info, power, folder, add, close
    };

    static constexpr int numIcons = 13;

    explicit IconButton (const juce::String& name);
    ~IconButton() override;

    /** One of Icon; anything outside 0..12 draws no glyph. */
    int icon = -1;

    /** Whether a pill is drawn at this size and on this background. */
    bool showsPill() const;

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

private:
    juce::Colour glyphColour (bool highlighted) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconButton)
};

} // namespace zt
