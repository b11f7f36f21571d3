#pragma once

#include <juce_graphics/juce_graphics.h>

/** Free painters that editors call from their own paint(). Every length is a multiple
    of the unit u, the editor's scale factor. */
namespace zt
{

/** The card behind a section, with its caption when the title is not empty. */
void drawPanel (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& title, float u);

/** An upper-case section heading; style 1 is the light variant and never ends in an ellipsis. */
void drawSectionCaption (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, float u,
                         juce::Justification justification, int style);

/** The caption font: headingFont at 11.5 u, shrunk to fit the width but never below 9 u. */
juce::Font sectionCaptionFont (const juce::String& upperCaseText, float areaWidth, float u);

/** A coloured tab over one band of a section. */
void drawBandTab (juce::Graphics& g, juce::Rectangle<float> area, float radius, juce::Colour colour, bool active,
                  const juce::String& title, const juce::Font& font, float u);

/** The sunken dark screen behind curves and waveforms. */
void drawScreenWell (juce::Graphics& g, juce::Rectangle<float> area, float u);

/** The outline that marks where dropped files will land. */
void drawDropOutline (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, float u);

/** One hairline: max(0.75 u, one physical pixel of the context). */
float hairline (const juce::Graphics& g, float u);

} // namespace zt
