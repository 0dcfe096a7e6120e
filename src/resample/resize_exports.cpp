// The exported resizes: the mode switch and nothing else.
#include "resample/resize.h"

extern "C" {

Image* QUORVEL_CALL Quorvel_Resize(const Image* image, int32_t width, int32_t height) {
    return quorvel::ResizeNearest(image, width, height);
}

Image* QUORVEL_CALL Quorvel_ResizeEx(const Image* image, int32_t width, int32_t height, int32_t mode) {
    switch (mode) {
        case QUORVEL_RESIZE_NEAREST: return quorvel::ResizeNearest(image, width, height);
        case QUORVEL_RESIZE_INTERPOLATED: return quorvel::ResizeInterpolated(image, width, height);
        default: return nullptr;  // nothing read, nothing obtained
    }
}

}  // extern "C"
