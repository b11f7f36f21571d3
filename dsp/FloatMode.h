#pragma once

#include <cstdint>

// The calling thread's floating-point mode (x86's MXCSR, ARM's FPCR): whether it flushes
// denormals to zero and how it rounds. One source per processor family implements it.

namespace velunde
{

class FloatMode
{
public:
    /** The calling thread's mode. */
    static FloatMode current() noexcept;

    /** Makes this the calling thread's mode. */
    void apply() const noexcept;

    /** This mode rounding to nearest without flushing denormals. */
    FloatMode plain() const noexcept;
    /** This mode flushing denormals to zero, as audio threads run. */
    FloatMode flushingDenormals() const noexcept;
    /** This mode rounding toward zero. */
    FloatMode roundingTowardZero() const noexcept;

    bool operator== (const FloatMode& other) const noexcept { return word == other.word; }

private:
    explicit FloatMode (std::uint64_t w) noexcept : word (w) {}
    std::uint64_t word;
};

/** Puts a mode in place for a scope and restores the caller's afterwards. */
class ScopedFloatMode
{
public:
    explicit ScopedFloatMode (FloatMode mode) noexcept : saved (FloatMode::current()) { mode.apply(); }
    ~ScopedFloatMode() { saved.apply(); }
    ScopedFloatMode (const ScopedFloatMode&) = delete;
    ScopedFloatMode& operator= (const ScopedFloatMode&) = delete;

private:
    FloatMode saved;
};

} // namespace velunde
