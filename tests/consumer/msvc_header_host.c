/* A host built for Microsoft's ABI (clang for *-pc-windows-msvc, linked by lld-link)
 * that includes quorvel.h with no Windows SDK and no C library, compiled freestanding:
 * the header must need nothing beyond <stdint.h>. It runs beside the self-contained DLL
 * only; the exit code reports. */
#include <quorvel.h>

__declspec(dllimport) void __stdcall ExitProcess(unsigned int code);

static const Pixel kPixels[4] = {0xFF102030u, 0xFF0000FFu, 0x80808080u, 0x00000000u};

void __cdecl HostEntry(void) {
    Image* image = Quorvel_Create(kPixels, 2, 2);
    Image* resized = Quorvel_ResizeEx(image, 3, 5, QUORVEL_RESIZE_INTERPOLATED);
    const ImageSize size = Quorvel_GetDimensions(resized);
    const int ok = size.width == 3 && size.height == 5 && Quorvel_GetPixels(resized)[0] == kPixels[0];
    Quorvel_Destroy(resized);
    Quorvel_Destroy(image);
    ExitProcess(ok ? 0 : 1);
}
