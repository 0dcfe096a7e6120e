// The fused single-precision blend of the determinism contract (resample_kernels.h),
// written once for 256- and 512-bit registers: the AVX2 and AVX-512 levels prove their
// pixels with the same margin only because both form the same sum, lane for lane.
//
// For AVX2- and AVX-512-compiled files only; each width is instantiated by the files
// of its level alone. Everything here has internal linkage, so that no copy built for
// one file's instruction sets can stand in for another's.
#pragma once

#include <immintrin.h>

namespace quorvel {
namespace {

template <typename Floats>
inline Floats FusedMultiplyAdd(Floats a, Floats b, Floats c) {
    if constexpr (sizeof(Floats) == 32) {
        return _mm256_fmadd_ps(a, b, c);
    } else {
        return _mm512_fmadd_ps(a, b, c);
    }
}

template <typename Floats>
inline Floats Multiply(Floats a, Floats b) {
    if constexpr (sizeof(Floats) == 32) {
        return _mm256_mul_ps(a, b);
    } else {
        return _mm512_mul_ps(a, b);
    }
}

template <typename Floats>
inline Floats Add(Floats a, Floats b) {
    if constexpr (sizeof(Floats) == 32) {
        return _mm256_add_ps(a, b);
    } else {
        return _mm512_add_ps(a, b);
    }
}

template <typename Floats>
inline Floats Subtract(Floats a, Floats b) {
    if constexpr (sizeof(Floats) == 32) {
        return _mm256_sub_ps(a, b);
    } else {
        return _mm512_sub_ps(a, b);
    }
}

template <typename Floats>
inline auto TruncateToIntegers(Floats a) {
    if constexpr (sizeof(Floats) == 32) {
        return _mm256_cvttps_epi32(a);
    } else {
        return _mm512_cvttps_epi32(a);
    }
}

// The truncated fused blend at s_f - margin (low) and s_f + margin (high) of the terms
// t (the bytes a, the differences X, Y, Z, each a register of Floats):
//   s_f = fma(Z, fl(dx * dy), fma(X, fl(dx * dx), fma(Y, fl(dy * dy), a)))
// with the weights of dx formed here.
template <typename Terms, typename Floats, typename Integers>
inline void FusedBlend(const Terms& t, Floats margin, Floats dx, Floats dy, Floats dydy, Integers& low,
                       Integers& high) {
    Floats s = FusedMultiplyAdd(t.Y, dydy, t.a);
    s = FusedMultiplyAdd(t.X, Multiply(dx, dx), s);
    s = FusedMultiplyAdd(t.Z, Multiply(dx, dy), s);
    low = TruncateToIntegers(Subtract(s, margin));
    high = TruncateToIntegers(Add(s, margin));
}

}  // namespace
}  // namespace quorvel
