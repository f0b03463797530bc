# Every target of ours links quilmarch_warnings, so the flags live in one place.
add_library(quilmarch_warnings INTERFACE)
target_compile_options(quilmarch_warnings INTERFACE -Wall -Wextra -Wpedantic)
if(QUILMARCH_WERROR)
  target_compile_options(quilmarch_warnings INTERFACE -Werror)
endif()
# Optimizing, GCC 12 warns of an overlapping copy wherever a literal and a std::string are
# added, where there is none: a known false warning, which would stop the Windows release build
# at each such line of the tests.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(quilmarch_warnings INTERFACE -Wno-restrict)
endif()
