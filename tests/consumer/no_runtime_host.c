/* A host linked by a Microsoft-style linker against quorvel.lib alone, with no C
 * runtime: its entry point calls the library and reports through the exit code. */
#include <windows.h>

#include <quorvel.h>

void __cdecl HostEntry(void) {
    const Pixel pixels[4] = {0xFF000000u, 0xFF0000FFu, 0x80808080u, 0x00000000u};
    Image* image = Quorvel_Create(pixels, 2, 2);
    ImageSize size = Quorvel_GetDimensions(image);
    const int ok = size.width == 2 && size.height == 2 && Quorvel_GetPixels(image)[2] == 0x80808080u;
    Quorvel_Destroy(image);
    ExitProcess(ok ? 0 : 1);
}
