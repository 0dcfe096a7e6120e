// The scalar copy: the reference the vector copies must match, and the forward walk.
#include "image/copy_kernels.h"

namespace quorvel {

// A plain forward loop, not memcpy or memmove: on an array that overlaps itself it must
// be the pixel-by-pixel walk, each read seeing the pixels already written.
void CopyRowForward(const Pixel* source, Pixel* destination, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const Pixel p = source[i];
        destination[i] = p;
    }
}

namespace {

void CopyRowScalar(const Pixel* source, Pixel* destination, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) destination[i] = source[i];
}

}  // namespace

const CopyKernels kCopyKernelsScalar = {KernelLevel::kScalar, CopyRowScalar, CopyRowScalar, CopyRowScalar};

}  // namespace quorvel
