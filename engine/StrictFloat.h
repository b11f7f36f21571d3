#pragma once

// Included ahead of the functions whose float results must not depend on build flags: every product
// and sum is rounded on its own, since fusing a multiply and an add (as compilers may when
// FMA instructions are enabled) would change the bits.
#if defined(__clang__)
 #pragma STDC FP_CONTRACT OFF
#elif defined(__GNUC__)
 #pragma GCC optimize ("fp-contract=off")
#elif defined(_MSC_VER)
 #pragma fp_contract (off)
#endif
