// The DLL's entry routine: the loader's notifications need nothing from us. Images and
// the blend table are made on demand, never at load.
#if defined(_WIN32)
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
#endif
