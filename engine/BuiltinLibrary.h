#pragma once

#include "dsp/BuiltinSets.h"
#include "engine/SampleData.h"

#include <initializer_list>

namespace velunde
{

/** The rendered data of a built-in set (index clamped), rendered on the first request and
    shared by every later one. Never call it from the audio thread. */
std::shared_ptr<ambient::SampleData> makeBuiltin (int index);

/** Whether a set has been rendered already in this process. */
bool isBuiltinCached (int index);

/** Renders the given sets that are not cached yet, concurrently; later requests are free. */
void prepareBuiltins (std::initializer_list<int> indices);

} // namespace velunde
