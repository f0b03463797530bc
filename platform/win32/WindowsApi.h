#pragma once

// <windows.h> as the Windows halves of the platform layer include it: the 8-bit (ANSI) API,
// which is the program's text, and none of the macros that would rename our own functions.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

// These would turn platform::DeleteFile and TApplication::MessageBox into the ...A and ...W
// functions of the system. We call the ...A forms by their full names.
#undef DeleteFile
#undef MessageBox
