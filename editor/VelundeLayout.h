#pragma once

#include "kit/layout/Layout.h"

namespace velunde
{

/** The editor's description: source strip, the two layer boxes and six sections of knobs. */
zt::layout::EditorSpec editorSpec();

/** The knobs of the description in creation order, with their captions (empty: the
    parameter's own name) and size roles (0 large, 1 medium, 2 small). */
struct KnobEntry
{
    const char* id;
    const char* label;
    int role;
};
const std::vector<KnobEntry>& knobEntries();

} // namespace velunde
