/* A host built for Microsoft's ABI (clang for *-pc-windows-msvc, linked by lld-link)
 * with no header of ours, Windows' or the C library's: it declares the exports from
 * the README alone, as a host in another language would, and runs beside the
 * self-contained DLL only. A 3 x 5 result tells width from height, so an ImageSize
 * read from the wrong registers shows; the exit code reports. */
typedef unsigned int Pixel;
typedef struct Image Image;
typedef struct { int width, height; } ImageSize;

__declspec(dllimport) Image* __cdecl Quorvel_Create(const Pixel* pixels, int width, int height);
__declspec(dllimport) Image* __cdecl Quorvel_Resize(const Image* image, int width, int height);
__declspec(dllimport) ImageSize __cdecl Quorvel_GetDimensions(const Image* image);
__declspec(dllimport) Pixel* __cdecl Quorvel_GetPixels(const Image* image);
__declspec(dllimport) void __cdecl Quorvel_Destroy(Image* image);
__declspec(dllimport) void __stdcall ExitProcess(unsigned int code);

static const Pixel kPixels[4] = {0xFF102030u, 0xFF0000FFu, 0x80808080u, 0x00000000u};

void __cdecl HostEntry(void) {
    Image* image = Quorvel_Create(kPixels, 2, 2);
    Image* resized = Quorvel_Resize(image, 3, 5);
    const ImageSize size = Quorvel_GetDimensions(resized);
    const int ok = size.width == 3 && size.height == 5 && Quorvel_GetPixels(resized)[0] == kPixels[0];
    Quorvel_Destroy(resized);
    Quorvel_Destroy(image);
    ExitProcess(ok ? 0 : 1);
}
