#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace tavrin
{

/** Keeps whatever editor the processor creates open, off screen, while a render plays, so it
    sees the notes and levels go by, then saves a picture of it. */
class EditorSnapshot
{
public:
    explicit EditorSnapshot (juce::AudioProcessor& processor);
    ~EditorSnapshot();

    bool hasEditor() const noexcept { return editor != nullptr; }

    /** Gives the editor's timers and posted updates a turn, at most every 20 ms. */
    void letItCatchUp();

    /** Lets the editor settle, then writes it as a PNG (whole or not at all). */
    juce::Result save (const juce::File& png, float scale);

private:
    juce::AudioProcessor& processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    juce::uint32 lastTurn = 0;

    JUCE_DECLARE_NON_COPYABLE (EditorSnapshot)
};

} // namespace tavrin
