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

#if defined(_WIN32)
// Wine's shared GDI handle table, found through the process environment block:
// 65,536 entries of 24 bytes whose byte 14 is the object type (0 for a free entry, 1 for
// a device context). GetGuiResources is a stub under Wine. The layout is Wine's own, so
// this serves tests only.
constexpr int kWineGdiEntries = 65536;
constexpr int kWineGdiEntryBytes = 24;
constexpr int kWineGdiTypeOffset = 14;

inline const unsigned char* WineGdiHandleTable() {
    const unsigned char* peb;
#if defined(__x86_64__)
    __asm__ volatile("movq %%gs:0x60, %0" : "=r"(peb));
    return *reinterpret_cast<const unsigned char* const*>(peb + 0xF8);
#else
    // Read directly: GCC 12 misjudges the bounds of mingw's __readfsdword.
    __asm__ volatile("movl %%fs:0x30, %0" : "=r"(peb));
    return *reinterpret_cast<const unsigned char* const*>(peb + 0x94);
#endif
}

// GDI objects alive in this process; -1 on a system without the table.
inline long WineGdiObjectCount() {
    const unsigned char* table = WineGdiHandleTable();
    if (table == nullptr) return -1;
    long used = 0;
    for (long i = 0; i < kWineGdiEntries; ++i) used += table[i * kWineGdiEntryBytes + kWineGdiTypeOffset] != 0;
    return used;
}
#endif

}  // namespace quorvel_test
