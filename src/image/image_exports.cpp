// The exported image-object functions: thin wrappers over the creation path.
#include "image/image.h"

extern "C" {

Image* QUORVEL_CALL Quorvel_Create(const Pixel* pixels, int32_t width, int32_t height) {
    return quorvel::CreateImage(pixels, width, height);
}

Image* QUORVEL_CALL Quorvel_CreateCopy(const Image* image) {
    if (image == nullptr) return nullptr;
    return quorvel::CreateImage(image->pixels, image->width, image->height);
}

void QUORVEL_CALL Quorvel_Destroy(Image* image) { quorvel::DestroyImage(image); }

Pixel* QUORVEL_CALL Quorvel_GetPixels(const Image* image) {
    return image == nullptr ? nullptr : image->pixels;
}

ImageSize QUORVEL_CALL Quorvel_GetDimensions(const Image* image) {
    if (image == nullptr) return ImageSize{0, 0};
    return ImageSize{image->width, image->height};
}

}  // extern "C"
