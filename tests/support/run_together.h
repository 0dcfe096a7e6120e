// Starting many threads on one piece of work at the same moment, to provoke races: each
// thread is made and parked, then all are released at once. Uses std::thread natively and
// CreateThread on Windows (GCC 12's win32 thread model has no std::thread).
#pragma once

#include <atomic>
#include <functional>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <thread>
#endif

namespace quorvel_test {

namespace detail {

struct StartLine {
    const std::function<void(int)>* work;
    std::atomic<int> parked{0};
    std::atomic<bool> go{false};
};

struct Runner {
    StartLine* line;
    int index;
};

inline void LetOthersRun() {
#if defined(_WIN32)
    Sleep(0);
#else
    std::this_thread::yield();
#endif
}

// Waiting threads yield, so that one core (or valgrind, which runs one thread at a
// time) still reaches the release quickly.
inline void ParkThenWork(Runner* runner) {
    runner->line->parked.fetch_add(1);
    while (!runner->line->go.load(std::memory_order_acquire)) LetOthersRun();
    (*runner->line->work)(runner->index);
}

#if defined(_WIN32)
inline DWORD WINAPI ThreadStart(LPVOID runner) {
    ParkThenWork(static_cast<Runner*>(runner));
    return 0;
}
#endif

}  // namespace detail

// Runs work(0) ... work(count - 1) on count threads that start together; returns when
// all have finished.
inline void RunTogether(int count, const std::function<void(int)>& work) {
    detail::StartLine line;
    line.work = &work;
    std::vector<detail::Runner> runners(count);
    for (int i = 0; i < count; ++i) runners[i] = {&line, i};
#if defined(_WIN32)
    std::vector<HANDLE> threads;
    for (auto& runner : runners) {
        threads.push_back(CreateThread(nullptr, 0, detail::ThreadStart, &runner, 0, nullptr));
    }
    while (line.parked.load() < count) detail::LetOthersRun();
    line.go.store(true, std::memory_order_release);
    for (HANDLE thread : threads) {
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
#else
    std::vector<std::thread> threads;
    for (auto& runner : runners) threads.emplace_back(detail::ParkThenWork, &runner);
    while (line.parked.load() < count) detail::LetOthersRun();
    line.go.store(true, std::memory_order_release);
    for (auto& thread : threads) thread.join();
#endif
}

}  // namespace quorvel_test
