// One case for every export of the list (export_list.h): calls that exercise it, and the
// words they leave. Every call goes through `call`, a test's way of calling an export:
// call(fn, args...) calls fn with args and returns what it returns (DirectCall below,
// SkewedCall in misaligned_stack.h, or a test's own). So a test compares the same calls
// made two ways, or watches what each export does around it, and a test that walks every
// export runs ForEachExportCase, which fails for an export that has no case here.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "export_list.h"
#include "test_support.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace quorvel_test {

using Words = std::vector<Pixel>;

namespace export_cases {

template <typename Call>
Image* Created(const Call& call, const Words& pixels, int32_t width, int32_t height) {
    return call(&Quorvel_Create, pixels.data(), width, height);
}

// The image's words, and the image released.
template <typename Call>
Words Finished(const Call& call, Image* image) {
    Words words = PixelsOf(image);
    call(&Quorvel_Destroy, image);
    return words;
}

inline void Append(Words& all, const Words& more) { all.insert(all.end(), more.begin(), more.end()); }

template <typename Call>
Words Create(const Call& call) {
    Rng rng(1);
    return Finished(call, Created(call, rng.Pixels(77 * 9), 77, 9));
}

template <typename Call>
Words CreateCopy(const Call& call) {
    Rng rng(1);
    Image* image = Created(call, rng.Pixels(77 * 9), 77, 9);
    Image* copy = call(&Quorvel_CreateCopy, static_cast<const Image*>(image));
    call(&Quorvel_Destroy, image);
    Words words = Finished(call, copy);
    words.push_back(call(&Quorvel_CreateCopy, static_cast<const Image*>(nullptr)) == nullptr);
    return words;
}

template <typename Call>
Words Destroy(const Call& call) {
    call(&Quorvel_Destroy, static_cast<Image*>(nullptr));
    Image* image = Created(call, Words(15, 7), 5, 3);
    call(&Quorvel_Destroy, image);
    return {1};  // released without a fault
}

template <typename Call>
Words GetPixels(const Call& call) {
    Rng rng(2);
    Image* image = Created(call, rng.Pixels(45 * 5), 45, 5);
    const Pixel* pixels = call(&Quorvel_GetPixels, static_cast<const Image*>(image));
    Words words(pixels, pixels + 45 * 5);
    words.push_back(call(&Quorvel_GetPixels, static_cast<const Image*>(nullptr)) == nullptr);
    call(&Quorvel_Destroy, image);
    return words;
}

template <typename Call>
Words GetDimensions(const Call& call) {
    Image* image = Created(call, Words(45 * 5, 1), 45, 5);
    const ImageSize size = call(&Quorvel_GetDimensions, static_cast<const Image*>(image));
    const ImageSize none = call(&Quorvel_GetDimensions, static_cast<const Image*>(nullptr));
    call(&Quorvel_Destroy, image);
    return {Pixel(size.width), Pixel(size.height), Pixel(none.width), Pixel(none.height)};
}

// What resizes(source) gives of the resizes' source, which is released after.
template <typename Call, typename Resizes>
Words OfResizes(const Call& call, Resizes resizes) {
    Rng rng(5);
    Image* source = Created(call, rng.Pixels(37 * 23), 37, 23);
    Words words = resizes(static_cast<const Image*>(source));
    call(&Quorvel_Destroy, source);
    return words;
}

template <typename Call>
Words Resize(const Call& call) {
    return OfResizes(call, [&](const Image* source) { return Finished(call, call(&Quorvel_Resize, source, 19, 61)); });
}

template <typename Call>
Words ResizeEx(const Call& call) {
    return OfResizes(call, [&](const Image* source) {
        Words all;
        for (int32_t mode : {QUORVEL_RESIZE_NEAREST, QUORVEL_RESIZE_INTERPOLATED})
            Append(all, Finished(call, call(&Quorvel_ResizeEx, source, 61, 19, mode)));
        return all;
    });
}

// Separate images, the same image shifted right (the forward walk) and left, and one
// copy large enough to stream past the caches.
template <typename Call>
Words BitBlt(const Call& call) {
    Rng rng(2);
    Image* source = Created(call, rng.Pixels(45 * 5), 45, 5);
    Image* destination = Created(call, rng.Pixels(45 * 5), 45, 5);
    const auto blit = [&](Image* from, Image* to, int32_t x, int32_t y) {
        call(&Quorvel_BitBlt, static_cast<const Image*>(from), to, x, y);
    };
    blit(source, destination, -7, 3);
    blit(destination, destination, 3, 0);
    blit(destination, destination, -5, 1);
    call(&Quorvel_Destroy, source);
    Image* large_source = Created(call, rng.Pixels(2048 * 2048), 2048, 2048);
    Image* large = Created(call, Words(2048 * 2048, 0), 2048, 2048);
    blit(large_source, large, 0, 0);
    blit(large, destination, -100, -100);
    call(&Quorvel_Destroy, large_source);
    call(&Quorvel_Destroy, large);
    return Finished(call, destination);
}

// Small and cache-sized blends, and one large enough for the blend without shortcuts.
template <typename Call>
Words AlphaBlend(const Call& call) {
    Rng rng(3);
    Image* source = Created(call, MixedBlendPixels(rng, 520 * 260, 24), 520, 260);
    Image* destination = Created(call, MixedBlendPixels(rng, 520 * 260, 24), 520, 260);
    const auto blend = [&](Image* from, int32_t x, int32_t y) {
        call(&Quorvel_AlphaBlend, static_cast<const Image*>(from), destination, x, y);
    };
    blend(source, 0, 0);
    blend(source, 3, 1);
    blend(destination, 2, 0);
    call(&Quorvel_Destroy, source);
    return Finished(call, destination);
}

template <typename Call>
Words FlipHorizontal(const Call& call) {
    Rng rng(4);
    Image* image = Created(call, rng.Pixels(45 * 7), 45, 7);
    call(&Quorvel_FlipHorizontal, image);
    return Finished(call, image);
}

#if defined(_WIN32)
// A bitmap's words, imported back through the export that imports, and the bitmap
// deleted; none where there is no bitmap.
template <typename Call>
Words Imported(const Call& call, HBITMAP bitmap) {
    if (bitmap == nullptr) return {};
    Words words = Finished(call, call(&Quorvel_CreateFromHBITMAP, bitmap));
    DeleteObject(bitmap);
    return words;
}

template <typename Call>
Words CreateFromHBITMAP(const Call& call) {
    Rng rng(6);
    ImagePtr image(Created(call, rng.Pixels(45 * 3), 45, 3));
    return Imported(call, Quorvel_CreateHBITMAP(image.get()));
}

template <typename Call>
Words CreateHBITMAP(const Call& call) {
    Rng rng(6);
    ImagePtr image(Created(call, rng.Pixels(45 * 3), 45, 3));
    return Imported(call, call(&Quorvel_CreateHBITMAP, static_cast<const Image*>(image.get())));
}

template <typename Call>
Words CreateCompatibleHBITMAP(const Call& call) {
    Rng rng(6);
    ImagePtr image(Created(call, rng.Pixels(45 * 3), 45, 3));
    return Imported(call, call(&Quorvel_CreateCompatibleHBITMAP, static_cast<const Image*>(image.get())));
}
#endif

}  // namespace export_cases

template <typename Call>
struct ExportCase {
    const void* address;  // of the export the case is for
    Words (*run)(const Call& call);
};

// (Made when the program runs, as Exports() is.)
template <typename Call>
const std::vector<ExportCase<Call>>& ExportCases() {
    static const std::vector<ExportCase<Call>> cases = [] {
        using namespace export_cases;
        std::vector<ExportCase<Call>> list;
        const auto add = [&](auto* fn, Words (*run)(const Call&)) {
            list.push_back({reinterpret_cast<const void*>(fn), run});
        };
        add(&Quorvel_Create, Create<Call>);
        add(&Quorvel_CreateCopy, CreateCopy<Call>);
        add(&Quorvel_Destroy, Destroy<Call>);
        add(&Quorvel_GetPixels, GetPixels<Call>);
        add(&Quorvel_GetDimensions, GetDimensions<Call>);
        add(&Quorvel_Resize, Resize<Call>);
        add(&Quorvel_ResizeEx, ResizeEx<Call>);
        add(&Quorvel_BitBlt, BitBlt<Call>);
        add(&Quorvel_AlphaBlend, AlphaBlend<Call>);
        add(&Quorvel_FlipHorizontal, FlipHorizontal<Call>);
#if defined(_WIN32)
        add(&Quorvel_CreateFromHBITMAP, CreateFromHBITMAP<Call>);
        add(&Quorvel_CreateHBITMAP, CreateHBITMAP<Call>);
        add(&Quorvel_CreateCompatibleHBITMAP, CreateCompatibleHBITMAP<Call>);
#endif
        return list;
    }();
    return cases;
}

// body(export, run) for every export of the list, in its order, run being the export's
// case; an export without a case fails the calling test.
template <typename Call, typename Body>
void ForEachExportCase(Body body) {
    const std::vector<ExportCase<Call>>& cases = ExportCases<Call>();
    for (const Export& e : Exports()) {
        const auto found = std::find_if(cases.begin(), cases.end(),
                                        [&](const ExportCase<Call>& c) { return c.address == e.address; });
        if (found == cases.end()) {
            ADD_FAILURE() << e.name << " is in src/exports.txt but has no case in tests/support/export_cases.h";
            continue;
        }
        SCOPED_TRACE(e.name);
        body(e, found->run);
    }
}

}  // namespace quorvel_test
