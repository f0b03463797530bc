# Cross build of the Windows program with Debian's MinGW-w64, for 32-bit x86: the game itself is
# a 32-bit program, played on 32-bit Windows too, and 64-bit Windows runs a 32-bit program as
# well. The posix-thread compilers are the ones with std::mutex and std::thread, which
# GoogleTest needs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(QUILMARCH_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${QUILMARCH_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUILMARCH_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${QUILMARCH_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${QUILMARCH_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One self-contained .exe: the C and C++ runtimes and winpthread are linked in, so nothing
# but the system's own DLLs is needed beside it. winpthread calls GetTickCount64 and the program
# SetFileInformationByHandle and SetProcessDPIAware, all of Vista, which the header therefore
# names as the oldest Windows (subsystem and system version 6.0): an older Windows refuses the
# program with its own message instead of failing on a missing function.
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-static -Wl,--major-subsystem-version,6,--minor-subsystem-version,0,--major-os-version,6,--minor-os-version,0")

# The test programs run under Wine (its 32-bit half, Debian's wine32); CTest and test discovery
# put this in front of them.
find_program(QUILMARCH_WINE NAMES wine)
if(QUILMARCH_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QUILMARCH_WINE})
endif()
