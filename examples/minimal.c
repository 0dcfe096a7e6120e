#include <stdio.h>
#include <quorvel.h>

int main(void) {
    Pixel pixels[4 * 4];
    for (int i = 0; i < 4 * 4; ++i) pixels[i] = 0xFF000000u | (Pixel)(i * 0x111111u);

    Image* image = Quorvel_Create(pixels, 4, 4);
    Image* half = Quorvel_ResizeEx(image, 2, 2, QUORVEL_RESIZE_INTERPOLATED);
    ImageSize size = Quorvel_GetDimensions(half);
    printf("%d x %d, first pixel 0x%08X\n", (int)size.width, (int)size.height,
           (unsigned)Quorvel_GetPixels(half)[0]);

    Quorvel_Destroy(half);
    Quorvel_Destroy(image);
    return 0;
}
