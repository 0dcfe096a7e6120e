/* A host that knows the library only through its installed package: makes and copies
 * an image, checks what comes back and, on Windows, that the loaded quorvel.dll
 * carries a version resource agreeing with the header it was compiled against (the
 * static library has no DLL to ask). */
#include <stdio.h>
#include <string.h>

#include <quorvel.h>

static int failures = 0;

static void Expect(int ok, const char* what) {
    if (!ok) {
        printf("FAIL: %s\n", what);
        ++failures;
    }
}

#if defined(_WIN32) && !defined(CONSUMER_LINKS_STATICALLY)
#  define CONSUMER_READS_VERSION_RESOURCE
#  include <windows.h>
#endif

#if defined(CONSUMER_READS_VERSION_RESOURCE)
static void ExpectVersionResource(void) {
    char path[MAX_PATH];
    HMODULE dll = GetModuleHandleA("quorvel.dll");
    Expect(dll != NULL, "quorvel.dll is loaded");
    if (dll == NULL || GetModuleFileNameA(dll, path, sizeof path) == 0) return;

    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeA(path, &ignored);
    Expect(size > 0, "quorvel.dll has a version resource");
    static char info[4096];
    if (size == 0 || size > sizeof info || !GetFileVersionInfoA(path, 0, size, info)) return;

    VS_FIXEDFILEINFO* fixed = NULL;
    UINT length = 0;
    Expect(VerQueryValueA(info, "\\", (void**)&fixed, &length) && length >= sizeof *fixed,
           "the version resource has fixed file info");
    if (fixed != NULL) {
        Expect(fixed->dwFileVersionMS == ((DWORD)QUORVEL_VERSION_MAJOR << 16 | QUORVEL_VERSION_MINOR) &&
                   fixed->dwFileVersionLS == ((DWORD)QUORVEL_VERSION_PATCH << 16),
               "file version matches QUORVEL_VERSION_*");
        printf("file version %lu.%lu.%lu.%lu\n", fixed->dwFileVersionMS >> 16,
               fixed->dwFileVersionMS & 0xFFFF, fixed->dwFileVersionLS >> 16,
               fixed->dwFileVersionLS & 0xFFFF);
    }

    static const struct { const char* key; const char* value; } strings[] = {
        {"ProductName", "Quorvel"},
        {"FileVersion", QUORVEL_VERSION_STRING},
        {"ProductVersion", QUORVEL_VERSION_STRING},
        {"OriginalFilename", "quorvel.dll"},
        {"CompanyName", "the Quorvel authors"},
        {"LegalCopyright", "Copyright (c) 2026 the Quorvel authors, MIT licence"},
    };
    for (size_t i = 0; i < sizeof strings / sizeof strings[0]; ++i) {
        char query[96];
        char* value = NULL;
        snprintf(query, sizeof query, "\\StringFileInfo\\040904B0\\%s", strings[i].key);
        int found = VerQueryValueA(info, query, (void**)&value, &length) && value != NULL;
        printf("%s: %s\n", strings[i].key, found ? value : "(missing)");
        Expect(found && strcmp(value, strings[i].value) == 0, strings[i].key);
    }
    char* description = NULL;
    Expect(VerQueryValueA(info, "\\StringFileInfo\\040904B0\\FileDescription",
                          (void**)&description, &length) && length > 1,
           "FileDescription is set");
}
#endif

int main(void) {
    const Pixel pixels[6] = {0xFF000000u, 0xFFFFFFFFu, 0x80402010u,
                             0x00000000u, 0xFF0000FFu, 0x7F7F7F7Fu};
    Image* image = Quorvel_Create(pixels, 3, 2);
    Image* copy = Quorvel_CreateCopy(image);
    ImageSize size = Quorvel_GetDimensions(copy);
    Expect(size.width == 3 && size.height == 2, "the copy is 3 x 2");
    Expect(memcmp(Quorvel_GetPixels(copy), pixels, sizeof pixels) == 0, "the copy holds the pixels");
    Expect(Quorvel_GetPixels(copy) != Quorvel_GetPixels(image), "the copy has its own array");
    Quorvel_Destroy(copy);
    Quorvel_Destroy(image);
#if defined(CONSUMER_READS_VERSION_RESOURCE)
    ExpectVersionResource();
#endif
    printf("consumer of Quorvel %s: %s\n", QUORVEL_VERSION_STRING, failures ? "FAILED" : "ok");
    return failures ? 1 : 0;
}
