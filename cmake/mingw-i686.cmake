# Cross-compiling for 32-bit Windows with Debian's mingw-w64 (win32 thread model).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-win32)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-win32)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_AR i686-w64-mingw32-ar)
set(CMAKE_RANLIB i686-w64-mingw32-ranlib)

set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Exact results need SSE2 arithmetic: the default x87 keeps extended precision and
# breaks bit-exact rounding. No FMA contraction, for the same reason. 32-bit callers
# only promise a 4-byte aligned stack, so every function realigns when it needs to.
set(QUORVEL_WIN32_FLAGS "-march=i686 -mtune=generic -msse2 -mfpmath=sse -ffp-contract=off -mincoming-stack-boundary=2")
set(CMAKE_C_FLAGS_INIT "${QUORVEL_WIN32_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "${QUORVEL_WIN32_FLAGS}")
