// Each level's table, made of its kernel files' parts and, where it has none of its own
// for a job, another level's; and what several levels derive alike.
#include "resample/resample_kernels.h"

namespace quorvel {

const ResampleKernels kResampleKernelsScalar = {KernelLevel::kScalar, &kPointSamplingScalar, &kInterpolationScalar,
                                                nullptr};

const ResampleKernels kResampleKernelsSse2 = {KernelLevel::kSse2, &kPointSamplingSse2, &kInterpolationFromPixelsSse2,
                                              &kInterpolationFromCellsSse2};

const ResampleKernels kResampleKernelsAvx2 = {KernelLevel::kAvx2, &kPointSamplingAvx2, &kInterpolationFromPixelsAvx2,
                                              &kInterpolationFromCellsAvx2};

// Point sampling stays the AVX2 level's: a 512-bit window permute was not clearly
// faster. Rows of fewer than sixteen blended columns go to the AVX2 blend from pixels
// (the ways say so themselves). 32-bit code has eight vector registers, too few for the
// blend from cells in planes: there the AVX2 level's cells serve.
const ResampleKernels kResampleKernelsAvx512 = {KernelLevel::kAvx512, &kPointSamplingAvx2,
                                                &kInterpolationFromPixelsAvx512,
#if defined(__i386__)
                                                &kInterpolationFromCellsAvx2};
#else
                                                &kInterpolationFromCellsAvx512};
#endif

const ResampleKernels& ResampleKernelsFor(KernelLevel level) {
    static const KernelsByLevel<ResampleKernels> tables(kResampleKernelsOfTheLevels);
    return tables[level];
}

const InterpolationKernels& InterpolationKernelsFor(const InterpolationKernels& way, int32_t count) {
    return count < way.fewest_columns ? *way.narrow_rows : way;
}

bool IsCoarseFraction(const float& fraction) {
    const float scaled = fraction * kCoarseFractionScale;
    return scaled == static_cast<float>(static_cast<int32_t>(scaled));
}

void FractionsFourTimesOver(const double* fraction, int32_t count, float* fraction_x4, float* fraction_squared_x4) {
    for (int32_t x = 0; x < count; ++x) {
        const float dx = static_cast<float>(fraction[x]);  // exact: dx is a float
        const float dxdx = dx * dx;
        for (int lane = 0; lane < 4; ++lane) {
            fraction_x4[4 * std::size_t(x) + lane] = dx;
            if (fraction_squared_x4 != nullptr) fraction_squared_x4[4 * std::size_t(x) + lane] = dxdx;
        }
    }
}

uint64_t FractionsFourTimesOverBytes(int32_t count) { return uint64_t(count) * 4 * sizeof(float); }

void PrepareFractionsFourTimesOver(const int32_t*, const double* fraction, int32_t count, int32_t, void* level_data) {
    FractionsFourTimesOver(fraction, count, static_cast<float*>(level_data), nullptr);
}

int32_t WindowStart(int32_t first, int32_t last, int32_t sw, int32_t window) {
    if (sw < window || last - first >= window) return -1;
    return first < sw - window ? first : sw - window;
}

}  // namespace quorvel
