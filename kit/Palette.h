#pragma once

#include <juce_graphics/juce_graphics.h>

/** The family's fixed palette. Named colours are the ones used in more than one place;
    one-off gradient stops stay next to the drawing that uses them. */
namespace zt::palette
{

inline const juce::Colour background { 0xff0c0d10 };
inline const juce::Colour panel      { 0xff17181c };
inline const juce::Colour raised     { 0xff24252b };
inline const juce::Colour trough     { 0xff0f1013 };
inline const juce::Colour track      { 0xff2a2b31 };
inline const juce::Colour outline    { 0xff2d2e33 };
inline const juce::Colour edgeHover  { 0xff6a5d50 };
inline const juce::Colour accent     { 0xffc9783f };
inline const juce::Colour accentDeep { 0xffb0602c };
inline const juce::Colour amber      { 0xffe6a56e };
inline const juce::Colour cream      { 0xfff3e7d8 };
inline const juce::Colour parchment  { 0xffefe5d8 };
inline const juce::Colour sand       { 0xffd0bfa6 };
inline const juce::Colour taupe      { 0xffa09689 };
inline const juce::Colour helpGrey   { 0xffa29684 };
inline const juce::Colour dim        { 0xff6d665e };
inline const juce::Colour sage       { 0xff8fb88d };
inline const juce::Colour knobArc    { 0xffd4874b };
inline const juce::Colour knobShade  { 0xff111215 };

} // namespace zt::palette

namespace zt
{

/** One of six section accents; any index wraps, negative ones too. */
juce::Colour sectionColour (int index);

} // namespace zt
