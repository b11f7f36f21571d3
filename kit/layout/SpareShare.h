#pragma once

#include <vector>

namespace zt::layout
{

/** Splits spare pixels over children in proportion to their weights. Each share is its exact
    proportion rounded down or up, so shares of equal weights differ by at most one pixel and
    no share of a positive spare is negative; together they add up to exactly the spare. */
std::vector<float> shareSpare (float spare, const std::vector<float>& weights);

} // namespace zt::layout
