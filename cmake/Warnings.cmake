# One interface target carries the project's warning set, so every target
# compiles with the same flags and CI can turn them into errors in one place.
add_library(tw_warnings INTERFACE)
target_compile_options(tw_warnings INTERFACE -Wall -Wextra -Wpedantic)
if(TW_WERROR)
  target_compile_options(tw_warnings INTERFACE -Werror)
endif()
