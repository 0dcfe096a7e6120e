#include <new>

#include "cpu/cpu_features.h"
#include "image/bad_allocation.h"
#include "image/copy_kernels.h"
#include "image/image.h"

namespace quorvel {

namespace {

struct RecordDeleter {
    void operator()(Image* record) const noexcept { ::operator delete(record); }
};
using Record = std::unique_ptr<Image, RecordDeleter>;

Record AllocateRecord() { return Record(static_cast<Image*>(AllocateBytes(sizeof(Image)))); }

}  // namespace

void CopyPixels(const Pixel* source, Pixel* destination, std::size_t count) {
    CopyKernelsFor(BestKernelLevel()).copy_row(source, destination, count);
}

Image* CreateUnfilledImage(int32_t width, int32_t height) {
    Record record = AllocateRecord();
    // If the array cannot be had, the record goes back before the exception leaves.
    Pixel* pixels = AllocatePixels(width, height);
    return new (record.release()) Image{pixels, width, height};
}

Image* CreateImage(const Pixel* pixels, int32_t width, int32_t height) {
    Image* image = CreateUnfilledImage(width, height);
    const std::size_t count = PixelCount(width, height);
    if (count != 0) CopyPixels(pixels, image->pixels, count);
    return image;
}

void DestroyImage(Image* image) noexcept {
    if (image == nullptr) return;
    ReleasePixels(image->pixels);
    ::operator delete(image);
}

}  // namespace quorvel
