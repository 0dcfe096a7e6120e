/* A host of Microsoft's ABI with a main and no C runtime, for the README's lld-link
 * lines as pasted: its mainCRTStartup stands in for the one a C runtime's library
 * brings, so the lines link it with nothing added. The exit code reports. */
#include <quorvel.h>

__declspec(dllimport) void __stdcall ExitProcess(unsigned int code);

int main(void) {
    static const Pixel pixels[4] = {0xFF102030u, 0xFF0000FFu, 0x80808080u, 0x00000000u};
    Image* image = Quorvel_Create(pixels, 2, 2);
    Image* resized = Quorvel_Resize(image, 4, 4);
    const ImageSize size = Quorvel_GetDimensions(resized);
    const int ok = size.width == 4 && size.height == 4 && Quorvel_GetPixels(resized)[15] == 0u;
    Quorvel_Destroy(resized);
    Quorvel_Destroy(image);
    return ok ? 0 : 1;
}

void __cdecl mainCRTStartup(void) { ExitProcess((unsigned int)main()); }
