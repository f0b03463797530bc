# Every target of ours links quilmarch_warnings, so the flags live in one place.
add_library(quilmarch_warnings INTERFACE)
target_compile_options(quilmarch_warnings INTERFACE -Wall -Wextra -Wpedantic)
if(QUILMARCH_WERROR)
  target_compile_options(quilmarch_warnings INTERFACE -Werror)
endif()
