#pragma once

namespace velunde
{

/** Whether the processor running this has AVX2 (always false off x86-64). One source per
    processor family implements it. */
bool processorHasAvx2() noexcept;

} // namespace velunde
