// The export list (src/exports.txt), for the tests that walk every export: they take the
// exports from here, so that an export without a case of theirs fails by its name, and
// one that quorvel.h does not declare does not compile.
#pragma once

#include <vector>

#include "quorvel.h"

namespace quorvel_test {

struct Export {
    const char* name;
    const void* address;         // as this program calls it
    bool raises_bad_allocation;  // whether a call can end in std::bad_alloc
};

// The exports this program has, in the list's order: those for Windows only on Windows.
// The addresses are read when the program runs: a table made when it is linked would
// hold the import's stub in the program, not the function in the DLL, on 64-bit Windows.
inline const std::vector<Export>& Exports() {
    static const std::vector<Export> exports = [] {
        std::vector<Export> list;
#define QUORVEL_EXPORT(name, raises) list.push_back({#name, reinterpret_cast<const void*>(&name), raises});
#if defined(_WIN32)
#define QUORVEL_WINDOWS_EXPORT(name, raises) QUORVEL_EXPORT(name, raises)
#else
#define QUORVEL_WINDOWS_EXPORT(name, raises)
#endif
#include "export_list.inc"
#undef QUORVEL_EXPORT
#undef QUORVEL_WINDOWS_EXPORT
        return list;
    }();
    return exports;
}

// Calls an export itself: the plainest of the ways a test calls every export.
struct DirectCall {
    template <typename Fn, typename... Args>
    auto operator()(Fn* fn, Args... args) const {
        return fn(args...);
    }
};

}  // namespace quorvel_test
