/*
 * Keeps the MXCSR in the low half of the 64-bit word; the derived modes are copies that take
 * effect on apply().
 */
#include "dsp/FloatMode.h"

#include <xmmintrin.h>

// MXCSR: flush-to-zero (bit 15), denormals-are-zero (bit 6), rounding (bits 13-14).

namespace velunde
{

namespace
{
    constexpr std::uint64_t flushBits = 0x8040u, roundingBits = 0x6000u;
}

FloatMode FloatMode::current() noexcept { return FloatMode (_mm_getcsr()); }
// The cast loses nothing, as no mode sets a bit above the low 32.
void FloatMode::apply() const noexcept { _mm_setcsr ((unsigned) word); }
FloatMode FloatMode::plain() const noexcept { return FloatMode (word & ~(flushBits | roundingBits)); }
FloatMode FloatMode::flushingDenormals() const noexcept { return FloatMode (word | flushBits); }
// Both rounding bits set mean toward zero, so no clearing is needed first.
FloatMode FloatMode::roundingTowardZero() const noexcept { return FloatMode (word | roundingBits); }

} // namespace velunde
