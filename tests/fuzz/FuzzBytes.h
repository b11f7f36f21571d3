#pragma once

// The fuzz targets read choices from the fuzzer's bytes front to back; the seed writer writes
// the same choices with the same encoding, so that every seed means what it was written for.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace fuzzing
{

/** A choice among count values takes one byte when count is at most 256, else two (high first):
    one choice sits in one place of the input, where the fuzzer can mutate it alone. */
constexpr bool choiceTakesTwoBytes (int count) noexcept { return count > 256; }

/** Takes the fuzzer's bytes from the front; once they are used up every read gives 0. */
class ByteReader
{
public:
    ByteReader (const std::uint8_t* bytes, std::size_t size) noexcept : data (bytes), remaining (size) {}

    std::uint8_t byte() noexcept
    {
        if (remaining == 0)
            return 0;

        --remaining;
        return *data++;
    }

    /** A value in [0, count); count must be positive and at most 65536. */
    int below (int count) noexcept
    {
        const auto high = choiceTakesTwoBytes (count) ? (int) byte() << 8 : 0;
        return (high | (int) byte()) % count;
    }

    /** Up to n bytes, fewer when the input runs out; advances past them. */
    std::pair<const std::uint8_t*, std::size_t> take (std::size_t n) noexcept
    {
        const auto count = std::min (n, remaining);
        const auto* start = data;
        data += count;
        remaining -= count;
        return { start, count };
    }

    bool empty() const noexcept { return remaining == 0; }

private:
    const std::uint8_t* data;
    std::size_t remaining;
};

/** Writes what a ByteReader reads back. */
class ByteWriter
{
public:
    void byte (std::uint8_t value) { bytes.push_back (value); }

    /** The choice value among count, read back by ByteReader::below (count). */
    void choice (int value, int count)
    {
        if (choiceTakesTwoBytes (count))
            byte ((std::uint8_t) (value >> 8));
        byte ((std::uint8_t) (value & 0xff));
    }

    void append (const std::vector<std::uint8_t>& more) { bytes.insert (bytes.end(), more.begin(), more.end()); }

    const std::vector<std::uint8_t>& data() const noexcept { return bytes; }

private:
    std::vector<std::uint8_t> bytes;
};

} // namespace fuzzing
