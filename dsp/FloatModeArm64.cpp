/*
 * Reads and writes the whole FPCR as one word. The derived modes change only their own bits in a
 * copy, so the thread is unaffected until apply().
 */
#include "dsp/FloatMode.h"

// FPCR: flush-to-zero (bit 24, inputs and results alike), rounding (bits 22-23).

namespace velunde
{

namespace
{
    constexpr std::uint64_t flushBit = 1u << 24, roundingBits = 3u << 22;
}

FloatMode FloatMode::current() noexcept
{
    std::uint64_t fpcr;
    asm volatile ("mrs %0, fpcr" : "=r"(fpcr));
    return FloatMode (fpcr);
}

void FloatMode::apply() const noexcept { asm volatile ("msr fpcr, %0" : : "r"(word)); }
FloatMode FloatMode::plain() const noexcept { return FloatMode (word & ~(flushBit | roundingBits)); }
FloatMode FloatMode::flushingDenormals() const noexcept { return FloatMode (word | flushBit); }
// Toward zero is both rounding bits set, so an OR suffices whatever the mode was; nearest is both
// clear.
FloatMode FloatMode::roundingTowardZero() const noexcept { return FloatMode (word | roundingBits); }

} // namespace velunde
