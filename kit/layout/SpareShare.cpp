#include "kit/layout/SpareShare.h"

#include <cmath>
#include <numeric>

namespace zt::layout
{

std::vector<float> shareSpare (float spare, const std::vector<float>& weights)
{
    std::vector<float> shares (weights.size(), 0.0f);
    const auto total = std::accumulate (weights.begin(), weights.end(), 0.0);

    if (shares.empty() || total <= 0.0)
        return shares;

    // Rounding each share on its own can leave the last child a negative remainder; rounding
    // the running total instead keeps every share within a pixel of its exact proportion.
    double cumulative = 0.0;
    double handedOut = 0.0;

    for (size_t i = 0; i + 1 < weights.size(); ++i)
    {
        cumulative += (double) weights[i];
        const auto upTo = std::floor ((double) spare * cumulative / total);
        shares[i] = (float) (upTo - handedOut);
        handedOut = upTo;
    }

    shares.back() = (float) ((double) spare - handedOut);
    return shares;
}

} // namespace zt::layout
