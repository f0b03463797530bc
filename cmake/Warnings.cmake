# Every target of ours links quilmarch_warnings, so the flags live in one place.
add_library(quilmarch_warnings INTERFACE)
target_compile_options(quilmarch_warnings INTERFACE -Wall -Wextra -Wpedantic)
if(QUILMARCH_WERROR)
  target_compile_options(quilmarch_warnings INTERFACE -Werror)
endif()
# GCC 12 at -O3 reports overlaps inside std::string's own copies that cannot happen (its bug
# 105329), in the release and Windows builds of the tests.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(quilmarch_warnings INTERFACE -Wno-restrict)
endif()
