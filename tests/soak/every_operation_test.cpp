// A million short cycles of making, resizing, blending, flipping and releasing images,
// calling every export of the list: resident memory must end where it began (after a
// warm-up that lets the allocator reach its steady state).
#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "export_list.h"
#include "process_counters.h"
#include "test_support.h"

using namespace quorvel_test;

namespace {

#if defined(_WIN32)
constexpr long kCycles = 200000;  // Wine's heap is slower; still far past any steady state
#else
constexpr long kCycles = 1000000;
#endif
// More than the allocator's own bookkeeping may drift by, far less than a million
// leaked records (16 MB and up).
constexpr std::size_t kAllowedGrowth = 2u << 20;

// Calls an export and notes which it was: the warm-up shows that the cycle walks every
// export of the list.
struct RecordingCall {
    std::set<const void*>* called;
    template <typename Fn, typename... Args>
    auto operator()(Fn* fn, Args... args) const {
        called->insert(reinterpret_cast<const void*>(fn));
        return fn(args...);
    }
};

// Sizes vary so that the allocator serves several size classes and, now and then, one
// large block; the resize alternates between the modes. Every export is called through
// call.
template <typename Call>
void Cycle(const Call& call, long i, const std::vector<Pixel>& pixels, Image* background) {
    const int32_t width = 1 + static_cast<int32_t>(i % 23);
    const int32_t height = 1 + static_cast<int32_t>(i % 7);
    Image* image = call(&Quorvel_Create, pixels.data(), width, height);
    const Image* source = image;
    Image* copy = call(&Quorvel_CreateCopy, source);
    Image* resized = call(&Quorvel_ResizeEx, source, height + 1, width + 1,
                          i % 2 ? QUORVEL_RESIZE_NEAREST : QUORVEL_RESIZE_INTERPOLATED);
    call(&Quorvel_AlphaBlend, static_cast<const Image*>(resized), background, static_cast<int32_t>(i % 40) - 8, 3);
    call(&Quorvel_BitBlt, static_cast<const Image*>(copy), background, 30, static_cast<int32_t>(i % 20) - 4);
    call(&Quorvel_FlipHorizontal, copy);
    // What a host reads back.
    const ImageSize size = call(&Quorvel_GetDimensions, source);
    if (size.width != width || call(&Quorvel_GetPixels, source) == nullptr) ADD_FAILURE() << "cycle " << i;
    if (i % 1000 == 0) {
        call(&Quorvel_Destroy, call(&Quorvel_Resize, source, 256, 256));
#if defined(_WIN32)
        for (HBITMAP bitmap : {call(&Quorvel_CreateHBITMAP, source), call(&Quorvel_CreateCompatibleHBITMAP, source)}) {
            call(&Quorvel_Destroy, call(&Quorvel_CreateFromHBITMAP, bitmap));
            DeleteObject(bitmap);
        }
#endif
    }
    for (Image* made : {resized, copy, image}) call(&Quorvel_Destroy, made);
}

TEST(Soak, CreateResizeBlendDestroyKeepsMemoryFlat) {
    const std::vector<Pixel> pixels = Rng(1).Pixels(256 * 256);
    const ImagePtr background = Make(Rng(4).Pixels(48 * 16), 48, 16);
    std::set<const void*> called;
    for (long i = 0; i < 10000; ++i) Cycle(RecordingCall{&called}, i, pixels, background.get());
    for (const Export& e : Exports())
        EXPECT_EQ(called.count(e.address), 1u)
            << e.name << " is in src/exports.txt but the soak's cycle (tests/soak/every_operation_test.cpp) "
            << "does not call it";
    const std::size_t before = ResidentBytes();
    ASSERT_GT(before, 0u);
    for (long i = 0; i < kCycles; ++i) Cycle(DirectCall{}, i, pixels, background.get());
    const std::size_t after = ResidentBytes();
    std::printf("soak: %ld create/copy/resize/blend/copy/flip/destroy cycles, resident %zu KiB before, %zu KiB after\n", kCycles,
                before >> 10, after >> 10);
    EXPECT_LE(after, before + kAllowedGrowth);
}

#if defined(_WIN32) && defined(__i386__)
// The handle-table count sees GDI objects come and go, so a conversion that leaked a
// device context or bitmap would show.
TEST(Soak, WineGdiObjectCountSeesLeaks) {
    DeleteDC(CreateCompatibleDC(nullptr));  // the first DC makes stock objects that stay
    const long before = WineGdiObjectCount();
    if (before < 0) GTEST_SKIP() << "no Wine GDI handle table";
    std::vector<HDC> contexts;
    for (int i = 0; i < 10; ++i) contexts.push_back(CreateCompatibleDC(nullptr));
    EXPECT_EQ(WineGdiObjectCount(), before + 10);
    for (HDC dc : contexts) DeleteDC(dc);
    EXPECT_EQ(WineGdiObjectCount(), before);
}
#endif

}  // namespace
