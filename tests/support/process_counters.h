// What a long-running host would watch grow: resident memory, and on Windows under Wine
// the number of GDI objects the process holds.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
#include <windows.h>
#include <psapi.h>
#else
#include <unistd.h>

#include <cstdio>
#endif

namespace quorvel_test {

// Bytes of the process's memory resident right now.
inline std::size_t ResidentBytes() {
#if defined(_WIN32)
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
    return counters.WorkingSetSize;
#else
    unsigned long size = 0, resident = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) return 0;
    const int read = std::fscanf(statm, "%lu %lu", &size, &resident);
    std::fclose(statm);
    return read == 2 ? resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) : 0;
#endif
}

#if defined(_WIN32) && defined(__i386__)
// GDI objects alive in this process, counted in Wine's shared GDI handle table: the PEB
// points to it at offset 0x94; 65,536 entries of 24 bytes, an entry in use has a nonzero
// type byte (offset 14). GetGuiResources is a stub under Wine. The layout is Wine's own,
// so this serves tests only; on a system without the table it returns -1.
inline long WineGdiObjectCount() {
    const unsigned char* peb;
    __asm__ volatile("movl %%fs:0x30, %0" : "=r"(peb));
    const unsigned char* table = *reinterpret_cast<const unsigned char* const*>(peb + 0x94);
    if (table == nullptr) return -1;
    long used = 0;
    for (long i = 0; i < 65536; ++i) used += table[i * 24 + 14] != 0;
    return used;
}
#endif

}  // namespace quorvel_test
