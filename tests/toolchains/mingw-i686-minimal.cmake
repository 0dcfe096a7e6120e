# A toolchain file as a packager writes one: system and compilers, no flags. The
# library must come out exact and stack-safe from this alone (the win32-minimal preset).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-win32)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-win32)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
