// The AVX-512 blend from the source pixels (shrinking, and wherever cells do not pay).
// Where a group's sixteen pixels lie within a window of source columns, their
// neighbours come from two loads per source row and a permute, with no column index in
// a general register: 32-bit code has seven of those, and loading each pixel's pair by
// its own index spilled them. Only where the words come from changes, not the sum.
//
// From a band's mapping the level derives dx four times over, and per whole group of
// kBlendGroup its window of kBlendWindow columns that holds the left and right
// neighbours of all its pixels (-1 where they spread wider, or the row is narrower than a
// window), with each pixel's left column as its offset from the window's start.
#include "resample/blend_avx512.h"

namespace quorvel {

namespace {

// Where the derived parts lie, in bytes from the start: dx four times over, then the
// offsets (from a cache line, as each group loads sixteen of them at once), then the
// windows' starts.
struct Layout {
    std::size_t window_offset, window_start, bytes;
};

Layout LayoutOf(int32_t count) {
    const std::size_t window_offset = (std::size_t(FractionsFourTimesOverBytes(count)) + 63) / 64 * 64;
    const std::size_t window_start = window_offset + std::size_t(count) * sizeof(int32_t);
    return {window_offset, window_start, window_start + std::size_t(count / kBlendGroup) * sizeof(int32_t)};
}

uint64_t ColumnBytes(int32_t count) { return LayoutOf(count).bytes; }

// A group's offsets go in transposed: its sixteen offsets read as a 4 x 4 matrix, place
// 4j + k holds the offset of its pixel 4k + j, so that the pixels 4k to 4k + 3 that the
// blend takes into register k come out of the window in dword k of each 128-bit lane.
// Columns never decrease, so a group's pairs lie between its first pixel's left
// neighbour and its last pixel's right one.
void PrepareColumns(const int32_t* source_column, const double* fraction, int32_t count, int32_t sw,
                    void* level_data) {
    static_assert(kBlendGroup == 16, "a group's offsets are a 4 x 4 matrix");
    unsigned char* const bytes = static_cast<unsigned char*>(level_data);
    const Layout layout = LayoutOf(count);
    int32_t* const window_offset = reinterpret_cast<int32_t*>(bytes + layout.window_offset);
    int32_t* const window_start = reinterpret_cast<int32_t*>(bytes + layout.window_start);
    FractionsFourTimesOver(fraction, count, reinterpret_cast<float*>(bytes), nullptr);
    for (int32_t group = 0; (group + 1) * kBlendGroup <= count; ++group) {
        const int32_t* first = source_column + group * kBlendGroup;
        const int32_t start = WindowStart(first[0], first[kBlendGroup - 1] + 1, sw, kBlendWindow);
        window_start[group] = start;
        for (int32_t j = 0; j < 4; ++j)
            for (int32_t k = 0; k < 4; ++k)
                window_offset[group * kBlendGroup + 4 * j + k] = start < 0 ? 0 : first[4 * k + j] - start;
    }
}

// The four neighbours of a group's sixteen result pixels, picked from the group's
// window (two registers per source row) by their transposed offsets: pixel 4k + j of
// the group in dword k of 128-bit lane j.
struct WindowPixels {
    __m512i top_left, top_right, bottom_left, bottom_right;
};

inline __m512i PickFromWindow(const Pixel* window, __m512i offset) {
    return _mm512_permutex2var_epi32(_mm512_loadu_si512(window), offset, _mm512_loadu_si512(window + 16));
}

inline WindowPixels PickGroup(const Pixel* top, const Pixel* bottom, int32_t start, const int32_t* offset) {
    static_assert(kBlendGroup == 16 && kBlendWindow == 32, "one register of results, two of source pixels");
    const __m512i left = _mm512_loadu_si512(offset);
    const __m512i right = _mm512_add_epi32(left, _mm512_set1_epi32(1));
    return {PickFromWindow(top + start, left), PickFromWindow(top + start, right),
            PickFromWindow(bottom + start, left), PickFromWindow(bottom + start, right)};
}

// Terms of the group's pixels 4k to 4k + 3, as PixelTerms gives them: dword k of each
// 128-bit lane, its bytes widened to the lane's four dwords.
inline Terms WindowTerms(const WindowPixels& w, int k) {
    const int byte = 4 * k;
    const __m512i widen = _mm512_set4_epi32(static_cast<int>(0x80808003u + byte), static_cast<int>(0x80808002u + byte),
                                            static_cast<int>(0x80808001u + byte), static_cast<int>(0x80808000u + byte));
    return TermsOfBytes(_mm512_shuffle_epi8(w.top_left, widen), _mm512_shuffle_epi8(w.top_right, widen),
                        _mm512_shuffle_epi8(w.bottom_left, widen), _mm512_shuffle_epi8(w.bottom_right, widen));
}

// Sixteen result pixels per group, pixels 4k to 4k + 3 in register k; rows of at least
// sixteen (the table sends narrower ones elsewhere).
template <bool kCoarseRow>
void BlendRow(const InterpolationRow& row) {
    const Pixel* const top = row.top;
    const Pixel* const bottom = row.bottom;
    Pixel* const out = row.out;
    const int32_t count = row.count;
    const int32_t* source_column = row.columns.source_column;
    const unsigned char* const bytes = static_cast<const unsigned char*>(row.columns.level_data);
    const Layout layout = LayoutOf(count);
    const float* fraction = reinterpret_cast<const float*>(bytes);
    const int32_t* window_offset = reinterpret_cast<const int32_t*>(bytes + layout.window_offset);
    const int32_t* window_start = reinterpret_cast<const int32_t*>(bytes + layout.window_start);
    const __m512 dy = _mm512_set1_ps(static_cast<float>(row.dy));  // exact: dy is a float
    const __m512 dydy = _mm512_set1_ps(static_cast<float>(row.dy_squared));
    const __m512i order = GroupOrder();
    // The last group ends at the row's end, over pixels already blended: it writes the
    // same words to them again, and no pixel goes to the exact blend for want of a group.
    // The pixels left undecided are blended exactly after each stretch of groups, so
    // that no call sits in the vector loop. (This blend keeps its own walk: in 32-bit
    // code the shared one, WalkGroups, ran it slower.)
    for (int32_t stretch = 0; stretch < count; stretch += kStretch) {
        const int32_t stretch_end = count - stretch < kStretch ? count : stretch + kStretch;
        int32_t undecided_x[kStretch / 16];
        unsigned undecided_lanes[kStretch / 16];
        int pending = 0;
        for (int32_t next = stretch; next < stretch_end; next += 16) {
            const bool whole = next + 16 <= count;
            const int32_t x = whole ? next : count - 16;
            const int32_t start = whole ? window_start[next / kBlendGroup] : -1;
            // The group's pixels 4k to 4k + 3 blended into register k: unrolled, so that
            // the register arrays stay in registers.
            __m512i low16, high16;
            auto blend_group = [&](auto terms_of) {
                __m512i low[2], high[2], low_words[2], high_words[2];
#pragma GCC unroll 4
                for (int k = 0; k < 4; ++k) {
                    const Terms terms = terms_of(k);
                    const __m512 dx = _mm512_loadu_ps(fraction + 4 * (std::size_t(x) + 4 * k));
                    __m512 margin = terms.margin;
                    if constexpr (kCoarseRow) margin = _mm512_maskz_mov_ps(~CoarseFractions(dx), margin);
                    FusedBlend(terms, margin, dx, dy, dydy, low[k % 2], high[k % 2]);
                    if (k % 2 == 1) {
                        low_words[k / 2] = PackPair(low);
                        high_words[k / 2] = PackPair(high);
                    }
                }
                low16 = PackWords(low_words, order);
                high16 = PackWords(high_words, order);
            };
            if (start >= 0) {
                const WindowPixels pixels = PickGroup(top, bottom, start, window_offset + x);
                blend_group([&](int k) { return WindowTerms(pixels, k); });
            } else {
                blend_group([&](int k) { return PixelTerms(top, bottom, source_column + x + 4 * k); });
            }
            _mm512_storeu_si512(out + x, high16);
            if (const unsigned undecided = _mm512_cmpneq_epi32_mask(low16, high16)) {
                undecided_x[pending] = x;
                undecided_lanes[pending++] = undecided;
            }
        }
        for (int g = 0; g < pending; ++g) {
            const int32_t x = undecided_x[g];
            const unsigned undecided = undecided_lanes[g];
            for (int i = 0; i < 16; ++i)
                if (undecided & (1u << i)) out[x + i] = BlendPixelExactly(row, x + i);
        }
    }
}

void BlendRowFromPixels(const InterpolationRow& row) {
    WithFlag(row.dy_is_coarse, [&](auto coarse) { BlendRow<decltype(coarse)::value>(row); });
}

}  // namespace

// Without cells each row reads its own pixels: nothing is shared between two rows. Rows
// of fewer than a group go to the AVX2 blend, whose groups are half as wide.
const InterpolationKernels kInterpolationFromPixelsAvx512 = {
    ColumnBytes, PrepareColumns, nullptr, nullptr, BlendRowFromPixels, nullptr, kBlendGroup,
    &kInterpolationFromPixelsAvx2};

}  // namespace quorvel
