/* A host that makes quorvel.dll crash on purpose, by handing it pixels it may not read,
 * and reports the crash as Windows does: the module and the offset of the faulting
 * instruction in it (quorvel.dll+0x3859), then the address and the load address. It
 * first occupies the address where the DLL loaded, then loads it again, so that the
 * loader relocates it as Windows may: only the offset then names the place.
 * Usage: crash_host create|resize|resize_interpolated|blend
 * Exits 0 after the report, 1 when the call did not crash, 2 on a setup failure. */
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include <quorvel.h>

typedef Image* (QUORVEL_CALL* CreateFunction)(const Pixel*, int32_t, int32_t);
typedef Image* (QUORVEL_CALL* ResizeFunction)(const Image*, int32_t, int32_t, int32_t);
typedef void (QUORVEL_CALL* BlendFunction)(const Image*, Image*, int32_t, int32_t);
typedef Pixel* (QUORVEL_CALL* PixelsFunction)(const Image*);

enum { kSide = 256, kPage = 4096 };
static Pixel g_pixels[kSide * kSide];

static LONG CALLBACK ReportCrash(EXCEPTION_POINTERS* exception) {
    if (exception->ExceptionRecord->ExceptionCode != EXCEPTION_ACCESS_VIOLATION)
        return EXCEPTION_CONTINUE_SEARCH;
    const char* address = (const char*)exception->ExceptionRecord->ExceptionAddress;
    HMODULE module = NULL;
    char path[MAX_PATH] = "?";
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                           GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       address, &module);
    if (module != NULL) GetModuleFileNameA(module, path, sizeof path);
    const char* name = strrchr(path, '\\') ? strrchr(path, '\\') + 1 : path;
    printf("access violation at %s+0x%lx\n", name,
           (unsigned long)(address - (const char*)module));
    printf("address %p, load address %p\n", (const void*)address, (const void*)module);
    fflush(stdout);
    ExitProcess(0);
    return EXCEPTION_CONTINUE_SEARCH;
}

/* The pages that lie wholly inside an image's array, made unreadable: a call that
 * reads the image faults part way through its first rows. */
static void MakeUnreadable(Pixel* pixels) {
    char* first = (char*)(((ULONG_PTR)pixels + kPage - 1) & ~(ULONG_PTR)(kPage - 1));
    DWORD was;
    if (!VirtualProtect(first, kSide * kSide * sizeof(Pixel) - 2 * kPage, PAGE_NOACCESS, &was)) {
        printf("FAIL: VirtualProtect (error %lu)\n", GetLastError());
        ExitProcess(2);
    }
}

static FARPROC Export(HMODULE dll, const char* name) {
    FARPROC function = GetProcAddress(dll, name);
    if (function == NULL) {
        printf("FAIL: quorvel.dll does not export %s\n", name);
        ExitProcess(2);
    }
    return function;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        printf("usage: crash_host create|resize|resize_interpolated|blend\n");
        return 2;
    }
    HMODULE first = LoadLibraryA("quorvel.dll");
    if (first == NULL) {
        printf("FAIL: cannot load quorvel.dll (error %lu)\n", GetLastError());
        return 2;
    }
    const IMAGE_NT_HEADERS* headers =
        (const IMAGE_NT_HEADERS*)((const char*)first + ((const IMAGE_DOS_HEADER*)first)->e_lfanew);
    const SIZE_T image_size = headers->OptionalHeader.SizeOfImage;
    FreeLibrary(first);
    if (VirtualAlloc(first, image_size, MEM_RESERVE, PAGE_NOACCESS) != first) {
        printf("FAIL: cannot reserve %p (error %lu)\n", (void*)first, GetLastError());
        return 2;
    }
    HMODULE dll = LoadLibraryA("quorvel.dll");
    if (dll == NULL || dll == first) {
        printf("FAIL: quorvel.dll did not load elsewhere (error %lu)\n", GetLastError());
        return 2;
    }
    printf("quorvel.dll loaded at %p, its first place %p taken\n", (void*)dll, (void*)first);

    CreateFunction create = (CreateFunction)(void (*)(void))Export(dll, "Quorvel_Create");
    ResizeFunction resize = (ResizeFunction)(void (*)(void))Export(dll, "Quorvel_ResizeEx");
    BlendFunction blend = (BlendFunction)(void (*)(void))Export(dll, "Quorvel_AlphaBlend");
    PixelsFunction pixels_of = (PixelsFunction)(void (*)(void))Export(dll, "Quorvel_GetPixels");
    AddVectoredExceptionHandler(1, ReportCrash);
    fflush(stdout);

    const char* call = argv[1];
    if (strcmp(call, "create") == 0) {
        /* One readable page, then none: the copy faults on its second page. */
        char* pixels = VirtualAlloc(NULL, 2 * kPage, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
        DWORD was;
        VirtualProtect(pixels + kPage, kPage, PAGE_NOACCESS, &was);
        create((const Pixel*)pixels, kSide, kSide);
    } else {
        Image* image = create(g_pixels, kSide, kSide);
        MakeUnreadable(pixels_of(image));
        if (strcmp(call, "resize") == 0) {
            resize(image, kSide / 2, kSide / 2, QUORVEL_RESIZE_NEAREST);
        } else if (strcmp(call, "resize_interpolated") == 0) {
            resize(image, kSide / 2, kSide / 2, QUORVEL_RESIZE_INTERPOLATED);
        } else if (strcmp(call, "blend") == 0) {
            Image* destination = create(g_pixels, kSide, kSide);
            blend(image, destination, 0, 0);
        } else {
            printf("unknown call %s\n", call);
            return 2;
        }
    }
    printf("FAIL: %s did not crash\n", call);
    return 1;
}
