// Prints an FNV-1a fingerprint of every rendered built-in set, one line each
// ("index hash"). Two runs in separate processes must print the same lines.

#include "dsp/BuiltinRenderer.h"

#include <cstdint>
#include <cstdio>
#include <vector>

int main()
{
    std::vector<float> left ((size_t) velunde::builtinLength), right ((size_t) velunde::builtinLength);

    for (int i = 0; i < velunde::builtinCount; ++i)
    {
        velunde::renderBuiltin (i, left.data(), right.data());

        std::uint64_t h = 14695981039346656037ull;
        for (const std::vector<float>* channel : { &left, &right })
        {
            const auto* bytes = reinterpret_cast<const unsigned char*> (channel->data());
            for (size_t k = 0; k < channel->size() * sizeof (float); ++k)
                h = (h ^ bytes[k]) * 1099511628211ull;
        }
        std::printf ("%d %016llx\n", i, (unsigned long long) h);
    }
    return 0;
}
