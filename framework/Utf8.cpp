/*
 * Walks the text one sequence at a time, checking a lead byte and then its continuation bytes.
 */
#include "framework/Utf8.h"

namespace ambient
{

bool isWellFormedUtf8 (const char* bytes, std::size_t size) noexcept
{
    const auto* c = reinterpret_cast<const unsigned char*> (bytes);
    const auto* const end = c + size;

    while (c < end && *c != 0)
    {
        const auto lead = *c++;
        if (lead < 0x80)
            continue;

        // The continuation bytes' range: the first one's depends on the lead byte.
        const int more = lead >= 0xf0 ? 3 : (lead >= 0xe0 ? 2 : 1);
        const unsigned char low = lead == 0xe0 ? 0xa0 : (lead == 0xf0 ? 0x90 : 0x80);
        const unsigned char high = lead == 0xed ? 0x9f : (lead == 0xf4 ? 0x8f : 0xbf);

        // The length test comes before *c is read, so a cut-off sequence gives false without
        // reading past the end. Leads from 80 to C1 are stray continuations or overlong forms.
        if (lead < 0xc2 || lead > 0xf4 || end - c < more || *c < low || *c > high)
            return false;

        for (int i = 1; i < more; ++i)
            if (c[i] < 0x80 || c[i] > 0xbf)
                return false;

        c += more;
    }

    return true;
}

} // namespace ambient
