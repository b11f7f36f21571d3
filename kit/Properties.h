#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The component-property vocabulary through which a component asks the kit for a
    drawing variant or carries its help text. A missing property means the default. */
namespace zt::props
{

inline const juce::Identifier onDark              { "ztOnDark" };
inline const juce::Identifier darkTop             { "ztDarkTop" };
inline const juce::Identifier helpName            { "ztHelpName" };
inline const juce::Identifier helpText            { "ztHelpText" };
inline const juce::Identifier knobRole            { "ztKnobRole" };
inline const juce::Identifier knobPreviewState    { "ztKnobPreviewState" };
inline const juce::Identifier varyRange           { "ztVaryRange" };
inline const juce::Identifier varyLive            { "ztVaryLive" };
inline const juce::Identifier arcColour           { "arcColour" };
inline const juce::Identifier bipolar             { "bipolar" };
inline const juce::Identifier modDepth            { "modDepth" };
inline const juce::Identifier modValue            { "modValue" };
inline const juce::Identifier modColour           { "modColour" };
inline const juce::Identifier readableModulation  { "ztReadableModulation" };
inline const juce::Identifier bypassed            { "ztBypassed" };
inline const juce::Identifier lit                 { "lit" };
inline const juce::Identifier choiceValue         { "ztChoiceValue" };
inline const juce::Identifier compactChoice       { "ztCompactChoice" };
inline const juce::Identifier iconPill            { "ztIconPill" };
inline const juce::Identifier secondaryView       { "ztSecondaryView" };
inline const juce::Identifier parameterID         { "ztParameterID" };
inline const juce::Identifier parameterIDs        { "ztParameterIDs" };
inline const juce::Identifier layoutCell          { "ztLayoutCell" };
/** On a window: whether its focused control shows its ring (kit/FocusRing.h). */
inline const juce::Identifier focusVisible        { "ztFocusVisible" };

} // namespace zt::props

namespace zt
{

/** Whether a component sits on a dark area: the nearest ztOnDark wins; otherwise an
    ancestor's ztDarkTop band holds it when its bottom edge lies within the band. */
bool isOnDark (const juce::Component& component);

/** Reads a boolean property, false when absent. */
bool flag (const juce::Component& component, const juce::Identifier& property);

} // namespace zt
