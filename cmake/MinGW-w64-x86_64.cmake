# Cross build of the Windows program with Debian's MinGW-w64. The posix-thread compilers are
# the ones with std::mutex and std::thread, which GoogleTest needs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QUILMARCH_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QUILMARCH_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUILMARCH_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${QUILMARCH_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${QUILMARCH_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One self-contained .exe: the C and C++ runtimes and winpthread are linked in, so nothing
# but the system's own DLLs is needed beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# The test programs run under Wine; CTest and test discovery put this in front of them.
find_program(QUILMARCH_WINE NAMES wine wine64)
if(QUILMARCH_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QUILMARCH_WINE})
endif()
