/*
 * Works out which characters a font can draw by reading the character map in its raw data. The
 * constructor finds the "cmap" table, chooses one Unicode subtable and passes it to the reader for
 * its format, which collects ranges of codes; mergeRanges() then puts them in the order that
 * covers() needs for its binary search. Offsets and counts are compared with the data's size
 * before the bytes behind them are read, and a table that fails its check adds no ranges.
 */
#include "kit/GlyphCoverage.h"

#include <algorithm>

namespace zt
{

namespace
{
    // Font files store numbers with the high byte first; putting them together byte by byte gives
    // the same result on any processor and needs no alignment. The bytes 01 02 give 258.
    juce::uint32 u16 (const juce::uint8* p) { return (juce::uint32) (p[0] << 8 | p[1]); }
    juce::uint32 u32 (const juce::uint8* p) { return u16 (p) << 16 | u16 (p + 2); }
}

GlyphCoverage::GlyphCoverage (const void* fontData, size_t size)
{
    const auto* font = static_cast<const juce::uint8*> (fontData);
    if (font == nullptr || size < 12)
        return;

    const auto tables = u16 (font + 4);
    // The table directory has 16-byte records after a 12-byte header; the second condition ends
    // the walk where the data is cut short.
    for (juce::uint32 t = 0; t < tables && 12 + 16 * (size_t) (t + 1) <= size; ++t)
    {
        const auto* record = font + 12 + 16 * t;
        if (std::memcmp (record, "cmap", 4) != 0)
            continue;

        const size_t offset = u32 (record + 8), length = u32 (record + 12);
        // The offset is tested first, because size - offset would wrap round to a huge number if
        // the offset were larger.
        if (offset > size || length > size - offset || length < 4)
            return;

        const auto* cmap = font + offset;
        const auto subtables = u16 (cmap + 2);
        // The fullest Unicode map wins: format 12 reaches beyond the Basic Multilingual Plane.
        const juce::uint8* best = nullptr;
        size_t bestSize = 0;
        juce::uint32 bestFormat = 0;

        for (juce::uint32 s = 0; s < subtables && 4 + 8 * (size_t) (s + 1) <= length; ++s)
        {
            const auto* entry = cmap + 4 + 8 * s;
            const auto platform = u16 (entry), encoding = u16 (entry + 2);
            const size_t at = u32 (entry + 4);
            // Platform 0 is Unicode; on platform 3, Windows, encoding 1 covers the Basic
            // Multilingual Plane and 10 the full range.
            const bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
            if (! unicode || at + 4 > length)
                continue;

            const auto format = u16 (cmap + at);
            if ((format == 4 || format == 12) && format > bestFormat)
            {
                best = cmap + at;
                bestSize = length - at;
                bestFormat = format;
            }
        }

        if (bestFormat == 4)
            readFormat4 (best, bestSize);
        else if (bestFormat == 12)
            readFormat12 (best, bestSize);

        mergeRanges();
        return;
    }
}

void GlyphCoverage::readFormat4 (const juce::uint8* table, size_t size)
{
    if (size < 14)
        return;

    // The field holds twice the segment count. With 40 segments it reads 80, and the four arrays
    // of two-byte entries need 16 + 320 = 336 bytes.
    const size_t segments = u16 (table + 6) / 2;
    if (16 + 8 * segments > size)
        return;

    const auto* ends = table + 14;
    // The extra 2 steps over a padding field between the end codes and the start codes.
    const auto* starts = ends + 2 * segments + 2;
    const auto* deltas = starts + 2 * segments;
    const auto* rangeOffsets = deltas + 2 * segments;

    for (size_t i = 0; i < segments; ++i)
    {
        const auto first = u16 (starts + 2 * i), last = u16 (ends + 2 * i);
        // The format closes its list with a segment at 0xffff, which stands for no real character.
        if (first > last || first == 0xffff)
            continue;

        // Segments that go through the glyph array may map some codes to no glyph; every
        // code is looked at there, so that a hole is a hole.
        if (u16 (rangeOffsets + 2 * i) == 0)
        {
            ranges.emplace_back (first, last);
            continue;
        }

        // The offset counts from the place where it is itself stored, not from the start of the
        // table. Each code then takes two bytes, so the third code of a segment is looked up at at
        // + 4.
        const auto at = (size_t) (rangeOffsets - table) + 2 * i + u16 (rangeOffsets + 2 * i);
        for (auto c = first; c <= last; ++c)
        {
            const auto glyph = at + 2 * (size_t) (c - first);
            if (glyph + 2 <= size && u16 (table + glyph) != 0)
                ranges.emplace_back (c, c);
        }
    }
}

void GlyphCoverage::readFormat12 (const juce::uint8* table, size_t size)
{
    if (size < 16)
        return;

    const size_t groups = u32 (table + 12);
    // Dividing the space left, instead of multiplying the count, keeps a huge count from
    // overflowing. A table of 40 bytes has room for (40 - 16) / 12 = 2 groups.
    if (groups > (size - 16) / 12)
        return;

    for (size_t i = 0; i < groups; ++i)
    {
        const auto* group = table + 16 + 12 * i;
        if (u32 (group) <= u32 (group + 4))
            ranges.emplace_back (u32 (group), u32 (group + 4));
    }
}

void GlyphCoverage::mergeRanges()
{
    // Sorted and joined where they touch or overlap, one search finds a character's range.
    std::sort (ranges.begin(), ranges.end());
    std::vector<std::pair<juce::uint32, juce::uint32>> merged;
    for (const auto& r : ranges)
    {
        // The + 1 also joins ranges that only touch: 65 to 70 and 71 to 80 become 65 to 80.
        if (! merged.empty() && r.first <= merged.back().second + 1)
            merged.back().second = std::max (merged.back().second, r.second);
        else
            merged.push_back (r);
    }
    ranges = std::move (merged);
}

bool GlyphCoverage::covers (juce::juce_wchar character) const
{
    const auto c = (juce::uint32) character;
    // This finds the first range that starts after the character, so only the one before it can
    // hold it. With ranges 32 to 126 and 160 to 255, code 130 is tested against the first and
    // fails, as 130 is above 126. If no range starts at or below the code, or there are none, the
    // result is begin() and the answer is no.
    const auto after = std::upper_bound (ranges.begin(), ranges.end(), c,
                                         [] (juce::uint32 code, const auto& r) { return code < r.first; });
    return after != ranges.begin() && c <= std::prev (after)->second;
}

bool GlyphCoverage::coversAll (const juce::String& text) const
{
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (c >= 0x20 && c != 0x7f && ! covers (c))
            return false;
    }
    return true;
}

} // namespace zt
