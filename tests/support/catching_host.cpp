#include "catching_host.h"

#include "import_target.h"
#include "quorvel.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace quorvel_test {

namespace {

#if defined(_WIN32) && !defined(_WIN64)
// Whether module's import table names dll.
bool Imports(HMODULE module, const char* dll) {
    const auto* base = reinterpret_cast<const unsigned char*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0) return false;
    for (const auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); d->Name != 0;
         ++d) {
        if (lstrcmpiA(reinterpret_cast<const char*>(base + d->Name), dll) == 0) return true;
    }
    return false;
}
#endif

}  // namespace

bool BadAllocationCanBeCaughtHere() {
#if defined(_WIN32) && !defined(_WIN64)
    // 32-bit code unwinds through the DWARF tables that libgcc_s_dw2-1.dll registers: the
    // program catches what a DLL throws only if that DLL shares that runtime with it, or
    // is no DLL but part of the program.
    HMODULE library = nullptr;
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCSTR>(ImportTarget(reinterpret_cast<const void*>(&Quorvel_Create))),
                            &library))
        return false;
    return library == GetModuleHandleA(nullptr) || Imports(library, "libgcc_s_dw2-1.dll");
#else
    // 64-bit Windows unwinds through the system's tables, whichever runtime threw.
    return true;
#endif
}

}  // namespace quorvel_test
