// AVX-512 row kernels.
//
// The blend is the AVX2 level's fused single-precision one, the same sum in every lane
// with the same margins (why that is exact: the determinism contract in
// resample_kernels.h), four pixels per register instead of two and sixteen per group;
// the pixels it cannot decide go to BlendPixelExactly. Where a group's pixels lie
// within a window of source columns (InterpolationColumns), their neighbours come from
// two loads per source row and a permute, with no column index in a general register:
// 32-bit code has seven of those, and loading each pixel's pair by its own index
// spilled them. Only where the words come from changes, not the sum. Point sampling
// stays the AVX2 level's: a 512-bit window permute was not clearly faster.
//
// GCC 12 warns inside its own AVX-512 headers, where their intrinsics start from an
// undefined register (the warning points into the header, so it is silenced there only;
// clang has no such warning).
#if defined(__clang__)
#include <immintrin.h>
#else
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
#endif

#include "resample/resample_kernels.h"
#include "resample/walk_groups.h"

namespace quorvel {

namespace {

// The blend's inputs for four result pixels, one per 128-bit lane: the bytes a, the
// differences X, Y, Z, and the margin (0 in the lanes of a flat byte).
struct Terms {
    __m512 a, X, Y, Z, margin;
};

// kFusedMargin where X, Y or Z is nonzero, 0 where all three are.
inline __m512 MarginOf(__m512i X, __m512i Y, __m512i Z) {
    const __m512i any = _mm512_or_si512(_mm512_or_si512(X, Y), Z);
    return _mm512_maskz_mov_ps(_mm512_test_epi32_mask(any, any), _mm512_set1_ps(kFusedMargin));
}

// The left and right neighbours of four result pixels in one source row: each pixel's
// pair as one 8-byte load (never past column ix + 1), then the four left pixels and the
// four right ones in order.
inline void FourPairs(const Pixel* row, const int32_t* column, __m128i& left, __m128i& right) {
    const __m128 p01 = _mm_loadh_pi(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + column[0]))),
                                    reinterpret_cast<const __m64*>(row + column[1]));
    const __m128 p23 = _mm_loadh_pi(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + column[2]))),
                                    reinterpret_cast<const __m64*>(row + column[3]));
    left = _mm_castps_si128(_mm_shuffle_ps(p01, p23, _MM_SHUFFLE(2, 0, 2, 0)));
    right = _mm_castps_si128(_mm_shuffle_ps(p01, p23, _MM_SHUFFLE(3, 1, 3, 1)));
}

// Terms from the bytes of four pixels' neighbours, one byte per lane: a top left,
// b top right, c bottom left, d bottom right.
inline Terms TermsOfBytes(__m512i a, __m512i b, __m512i c, __m512i d) {
    const __m512i X = _mm512_sub_epi32(b, a), Y = _mm512_sub_epi32(c, a);
    const __m512i Z = _mm512_sub_epi32(_mm512_sub_epi32(d, c), X);
    return {_mm512_cvtepi32_ps(a), _mm512_cvtepi32_ps(X), _mm512_cvtepi32_ps(Y), _mm512_cvtepi32_ps(Z),
            MarginOf(X, Y, Z)};
}

// Terms of the four result pixels whose left source columns are column[0..3].
inline Terms DirectTerms(const Pixel* top, const Pixel* bottom, const int32_t* column) {
    __m128i top_left, top_right, bottom_left, bottom_right;
    FourPairs(top, column, top_left, top_right);
    FourPairs(bottom, column, bottom_left, bottom_right);
    return TermsOfBytes(_mm512_cvtepu8_epi32(top_left), _mm512_cvtepu8_epi32(top_right),
                        _mm512_cvtepu8_epi32(bottom_left), _mm512_cvtepu8_epi32(bottom_right));
}

// The four neighbours of a group's sixteen result pixels, picked from the group's
// window (two registers per source row) by their transposed offsets: pixel 4k + j of
// the group in dword k of 128-bit lane j. No column index reaches a general register.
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

// Terms of the group's pixels 4k to 4k + 3, as DirectTerms gives them: dword k of each
// 128-bit lane, its bytes widened to the lane's four dwords.
inline Terms WindowTerms(const WindowPixels& w, int k) {
    const int byte = 4 * k;
    const __m512i widen = _mm512_set4_epi32(static_cast<int>(0x80808003u + byte), static_cast<int>(0x80808002u + byte),
                                            static_cast<int>(0x80808001u + byte), static_cast<int>(0x80808000u + byte));
    return TermsOfBytes(_mm512_shuffle_epi8(w.top_left, widen), _mm512_shuffle_epi8(w.top_right, widen),
                        _mm512_shuffle_epi8(w.bottom_left, widen), _mm512_shuffle_epi8(w.bottom_right, widen));
}

// The lanes where dx is coarse (dx * 64 is exact).
inline __mmask16 CoarseColumns(__m512 dx) {
    const __m512 scaled = _mm512_mul_ps(dx, _mm512_set1_ps(kCoarseFractionScale));
    const __m512 whole = _mm512_roundscale_ps(scaled, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    return _mm512_cmp_ps_mask(scaled, whole, _CMP_EQ_OQ);
}

// The truncated fused blend at s_f - margin (low) and s_f + margin (high), in the
// AVX2 level's order of operations.
inline void Blend(const Terms& t, __m512 margin, __m512 dx, __m512 dy, __m512 dydy, __m512i& low, __m512i& high) {
    __m512 s = _mm512_fmadd_ps(t.Y, dydy, t.a);
    s = _mm512_fmadd_ps(t.X, _mm512_mul_ps(dx, dx), s);
    s = _mm512_fmadd_ps(t.Z, _mm512_mul_ps(dx, dy), s);
    low = _mm512_cvttps_epi32(_mm512_sub_ps(s, margin));
    high = _mm512_cvttps_epi32(_mm512_add_ps(s, margin));
}

// Truncated values lie well inside 16 bits: the signed pack keeps them, the unsigned
// pack to 8 bits is the clamp to 0..255. Packing four registers v0..v3 puts, in lane
// i, v0's lane i, v1's, v2's and v3's: one permute then orders the sixteen pixels.
// Each pair is packed to words as soon as it is blended, so that few registers stay
// live (32-bit code has eight).
inline __m512i PackPair(const __m512i v[2]) { return _mm512_packs_epi32(v[0], v[1]); }
inline __m512i PackWords(const __m512i words[2], __m512i order) {
    return _mm512_permutexvar_epi32(order, _mm512_packus_epi16(words[0], words[1]));
}

// Sixteen result pixels per group, pixels 4k to 4k + 3 in register k.
template <bool kCoarseRow>
void BlendRowFromPixels(const InterpolationRow& row) {
    const Pixel* const top = row.top;
    const Pixel* const bottom = row.bottom;
    Pixel* const out = row.out;
    const int32_t count = row.count;
    const int32_t* source_column = row.columns.source_column;
    const float* fraction = row.columns.fraction_x4;
    const int32_t* window_start = row.columns.window_start;
    const int32_t* window_offset = row.columns.window_offset;
    const __m512 dy = _mm512_set1_ps(static_cast<float>(row.dy));  // exact: dy is a float
    const __m512 dydy = _mm512_set1_ps(static_cast<float>(row.dy_squared));
    // Pixel 4k + i lies in lane i of register k, packed to place 4i + k.
    const __m512i order = _mm512_setr_epi32(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
    if (count < 16) {  // no whole group: the AVX2 blend's groups are half as wide
        BlendRowAvx2(row);
        return;
    }
    // The last group ends at the row's end, over pixels already blended: it writes the
    // same words to them again, and no pixel goes to the exact blend for want of a group.
    // The pixels left undecided are blended exactly after each stretch of groups, so
    // that no call sits in the vector loop. (This blend keeps its own walk: in 32-bit
    // code the shared one, WalkGroups, ran it at 0.81-1.06x.)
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
                    if constexpr (kCoarseRow) margin = _mm512_maskz_mov_ps(~CoarseColumns(dx), margin);
                    Blend(terms, margin, dx, dy, dydy, low[k % 2], high[k % 2]);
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
                blend_group([&](int k) { return DirectTerms(top, bottom, source_column + x + 4 * k); });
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

#if defined(__i386__)
// 32-bit code has eight vector registers, too few for the blend from cells below (under
// Wine it ran at 0.89-1.01x of the AVX2 one): there the AVX2 level's cells serve.
constexpr decltype(&PrepareCellsAvx2) kPrepareCells = &PrepareCellsAvx2;
constexpr std::size_t kCellBytes = kCellBytesAvx2;
void BlendRowFromCells(const InterpolationRow& row) { BlendRowAvx2(row); }
void BlendTwoRowsFromCells(const InterpolationRow& first, const InterpolationRow& second) {
    BlendTwoRowsAvx2(first, second);
}
#else
// When enlarging, each source column's cell is prepared once per pair of source rows,
// in four planes (a, X, Y, Z: four floats per column each, the columns first..last in
// order), so that the cells of four neighbouring columns are one load per plane, and
// one lane permute hands each result pixel its own. Four result columns almost always
// lie within four source columns when enlarging; elsewhere each cell is loaded alone.
constexpr int32_t kPlanes = 4;
constexpr int32_t kFloatsPerColumn = kPlanes * 4;

// The cells of columns first..last; the planes are last - first + 1 columns long.
void PrepareCellsAvx512(const Pixel* top, const Pixel* bottom, int32_t first, int32_t last, void* cells) {
    float* const values = static_cast<float*>(cells);
    const std::size_t plane = std::size_t(last - first + 1) * 4;
    int32_t j = first;
    // Whole groups of neighbouring columns: widening pixels j to j + 3 and j + 1 to j + 4
    // of each row gives their left and right pixels in order, with no shuffle (pixel
    // j + 4 is at most last + 1, inside the row).
    for (; j + 3 <= last; j += 4) {
        auto widen = [](const Pixel* p) {
            return _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
        };
        const __m512i a = widen(top + j), b = widen(top + j + 1), c = widen(bottom + j), d = widen(bottom + j + 1);
        const __m512i X = _mm512_sub_epi32(b, a);
        float* at = values + std::size_t(j - first) * 4;
        _mm512_storeu_ps(at, _mm512_cvtepi32_ps(a));
        _mm512_storeu_ps(at + plane, _mm512_cvtepi32_ps(X));
        _mm512_storeu_ps(at + 2 * plane, _mm512_cvtepi32_ps(_mm512_sub_epi32(c, a)));
        _mm512_storeu_ps(at + 3 * plane, _mm512_cvtepi32_ps(_mm512_sub_epi32(_mm512_sub_epi32(d, c), X)));
    }
    for (; j <= last; j += 4) {
        // Columns past the last repeat it (its pair ends inside the row) and are not stored.
        int32_t column[4];
        for (int i = 0; i < 4; ++i) column[i] = j + i <= last ? j + i : last;
        const Terms t = DirectTerms(top, bottom, column);
        const int32_t stored = last - j + 1 < 4 ? last - j + 1 : 4;
        const __mmask16 lanes = static_cast<__mmask16>((1u << (4 * stored)) - 1);
        float* at = values + std::size_t(j - first) * 4;
        _mm512_mask_storeu_ps(at, lanes, t.a);
        _mm512_mask_storeu_ps(at + plane, lanes, t.X);
        _mm512_mask_storeu_ps(at + 2 * plane, lanes, t.Y);
        _mm512_mask_storeu_ps(at + 3 * plane, lanes, t.Z);
    }
}

inline __m512 FourLanes(const float* p0, const float* p1, const float* p2, const float* p3) {
    const __m256 low = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(p0)), _mm_loadu_ps(p1), 1);
    const __m256 high = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(p2)), _mm_loadu_ps(p3), 1);
    return _mm512_castpd_ps(_mm512_insertf64x4(_mm512_castpd256_pd512(_mm256_castps_pd(low)), _mm256_castps_pd(high), 1));
}

// Terms of the four result pixels whose left source columns are column[0..3], from the
// planes. A load of four columns from column[0] may read up to three columns (48
// bytes) past the last plane's end: the cells' storage holds kFloatsPerColumn floats
// for every column of the source row, and the planes span at most all but one.
inline Terms PlaneTerms(const float* values, std::size_t plane, int32_t first, const int32_t* column) {
    const int32_t base = column[0];
    Terms t;
    if (column[3] - base <= 3) {
        const __m128i offsets = _mm_slli_epi32(
            _mm_sub_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(column)), _mm_set1_epi32(base)), 2);
        const __m512i spread = _mm512_permutexvar_epi32(
            _mm512_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3), _mm512_castsi128_si512(offsets));
        const __m512i index =
            _mm512_add_epi32(spread, _mm512_setr_epi32(0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3));
        const float* at = values + std::size_t(base - first) * 4;
        t.a = _mm512_permutexvar_ps(index, _mm512_loadu_ps(at));
        t.X = _mm512_permutexvar_ps(index, _mm512_loadu_ps(at + plane));
        t.Y = _mm512_permutexvar_ps(index, _mm512_loadu_ps(at + 2 * plane));
        t.Z = _mm512_permutexvar_ps(index, _mm512_loadu_ps(at + 3 * plane));
    } else {
        const float* p[4];
        for (int i = 0; i < 4; ++i) p[i] = values + std::size_t(column[i] - first) * 4;
        t.a = FourLanes(p[0], p[1], p[2], p[3]);
        t.X = FourLanes(p[0] + plane, p[1] + plane, p[2] + plane, p[3] + plane);
        t.Y = FourLanes(p[0] + 2 * plane, p[1] + 2 * plane, p[2] + 2 * plane, p[3] + 2 * plane);
        t.Z = FourLanes(p[0] + 3 * plane, p[1] + 3 * plane, p[2] + 3 * plane, p[3] + 3 * plane);
    }
    // The margin from the differences themselves: whole numbers, so +0.0f where zero.
    const __m512i any = _mm512_ternarylogic_epi32(_mm512_castps_si512(t.X), _mm512_castps_si512(t.Y),
                                                  _mm512_castps_si512(t.Z), 0xFE);
    t.margin = _mm512_maskz_mov_ps(_mm512_test_epi32_mask(any, any), _mm512_set1_ps(kFusedMargin));
    return t;
}

// kRows rows between the same pair of source rows (1 or 2), sixteen result columns per
// group: each register's cells are put together once and blended for every row.
template <int kRows, bool kAnyCoarseRow>
void BlendRowsFromCells(const InterpolationRow* const rows[kRows], const float* values) {
    const InterpolationRow& lead = *rows[0];
    const int32_t count = lead.count;
    if (count < 16) {  // no whole group: the AVX2 blend from the pixels
        for (int r = 0; r < kRows; ++r) {
            InterpolationRow from_pixels = *rows[r];
            from_pixels.cells = nullptr;
            BlendRowAvx2(from_pixels);
        }
        return;
    }
    const int32_t* source_column = lead.columns.source_column;
    const float* fraction = lead.columns.fraction_x4;
    const int32_t first = source_column[0];
    const std::size_t plane = std::size_t(source_column[count - 1] - first + 1) * 4;
    __m512 dy[kRows], dydy[kRows];
    bool coarse_row[kRows];
    for (int r = 0; r < kRows; ++r) {
        dy[r] = _mm512_set1_ps(static_cast<float>(rows[r]->dy));
        dydy[r] = _mm512_set1_ps(static_cast<float>(rows[r]->dy_squared));
        coarse_row[r] = rows[r]->dy_is_coarse;
    }
    const __m512i order = _mm512_setr_epi32(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
    // Blends and stores the group at x in every row; the undecided lanes of row r are
    // bits 16r to 16r + 15.
    auto group = [&](int32_t x) {
        __m512i low[kRows][2], high[kRows][2], low_words[kRows][2], high_words[kRows][2];
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k) {
            const std::size_t p = std::size_t(x) + 4 * k;
            const Terms terms = PlaneTerms(values, plane, first, source_column + p);
            const __m512 dx = _mm512_loadu_ps(fraction + 4 * p);
            __mmask16 coarse_columns = 0;
            if constexpr (kAnyCoarseRow) coarse_columns = CoarseColumns(dx);
            for (int r = 0; r < kRows; ++r) {
                __m512 margin = terms.margin;
                if (kAnyCoarseRow && coarse_row[r]) margin = _mm512_maskz_mov_ps(~coarse_columns, margin);
                Blend(terms, margin, dx, dy[r], dydy[r], low[r][k % 2], high[r][k % 2]);
                if (k % 2 == 1) {
                    low_words[r][k / 2] = PackPair(low[r]);
                    high_words[r][k / 2] = PackPair(high[r]);
                }
            }
        }
        uint32_t lanes = 0;
        for (int r = 0; r < kRows; ++r) {
            const __m512i low16 = PackWords(low_words[r], order), high16 = PackWords(high_words[r], order);
            _mm512_storeu_si512(rows[r]->out + x, high16);
            lanes |= uint32_t{_mm512_cmpneq_epi32_mask(low16, high16)} << (16 * r);
        }
        return lanes;
    };
    WalkGroups<16>(count, group, [&](int32_t x, uint32_t lanes) {
        for (int r = 0; r < kRows; ++r)
            for (int i = 0; i < 16; ++i)
                if (lanes & (1u << (16 * r + i))) rows[r]->out[x + i] = BlendPixelExactly(*rows[r], x + i);
    });
}

constexpr decltype(&PrepareCellsAvx512) kPrepareCells = &PrepareCellsAvx512;
constexpr std::size_t kCellBytes = kFloatsPerColumn * sizeof(float);

void BlendRowFromCells(const InterpolationRow& row) {
    const InterpolationRow* const rows[1] = {&row};
    const float* values = static_cast<const float*>(row.cells);
    if (row.dy_is_coarse) {
        BlendRowsFromCells<1, true>(rows, values);
    } else {
        BlendRowsFromCells<1, false>(rows, values);
    }
}

void BlendTwoRowsFromCells(const InterpolationRow& first, const InterpolationRow& second) {
    const InterpolationRow* const rows[2] = {&first, &second};
    const float* values = static_cast<const float*>(first.cells);
    if (first.dy_is_coarse || second.dy_is_coarse) {
        BlendRowsFromCells<2, true>(rows, values);
    } else {
        BlendRowsFromCells<2, false>(rows, values);
    }
}
#endif

void BlendRowAvx512(const InterpolationRow& row) {
    if (row.cells != nullptr) {
        BlendRowFromCells(row);
    } else if (row.dy_is_coarse) {
        BlendRowFromPixels<true>(row);
    } else {
        BlendRowFromPixels<false>(row);
    }
}

// Without cells each row reads its own pixels: nothing is shared between the two.
void BlendTwoRowsAvx512(const InterpolationRow& first, const InterpolationRow& second) {
    if (first.cells != nullptr) {
        BlendTwoRowsFromCells(first, second);
    } else {
        BlendRowAvx512(first);
        BlendRowAvx512(second);
    }
}

}  // namespace

const ResampleKernels kResampleKernelsAvx512 = {GatherRowAvx2, GatherGroupedRowAvx2, kPrepareCells,
                                                kCellBytes,    BlendRowAvx512,       BlendTwoRowsAvx512};

}  // namespace quorvel
