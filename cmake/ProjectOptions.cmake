# Warnings and sanitizers live on INTERFACE targets that each project target links PRIVATE.
add_library(zmowy_warnings INTERFACE)
target_compile_options(zmowy_warnings INTERFACE -Wall -Wextra -Wshadow -Wconversion
                                                -Wno-sign-conversion -Wold-style-cast)
if(ZMOWY_WERROR)
  target_compile_options(zmowy_warnings INTERFACE -Werror)
endif()

add_library(zmowy_sanitizers INTERFACE)
if(ZMOWY_SANITIZE)
  target_compile_options(zmowy_sanitizers INTERFACE -fsanitize=address,undefined
                                                    -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(zmowy_sanitizers INTERFACE -fsanitize=address,undefined)
endif()

add_library(zmowy_options INTERFACE)
target_link_libraries(zmowy_options INTERFACE zmowy_warnings zmowy_sanitizers)
target_include_directories(zmowy_options INTERFACE ${CMAKE_BINARY_DIR}/generated)
