#pragma once

// <windows.h> as the Windows halves of the platform layer include it: none of the macros that
// would rename our own functions. They call the wide-character functions by their full names,
// with the texts of platform/win32/Wide.h.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

// These would turn platform::DeleteFile and TApplication::MessageBox into the ...A and ...W
// functions of the system.
#undef DeleteFile
#undef MessageBox
