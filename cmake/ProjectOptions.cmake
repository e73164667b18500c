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

# Fuzzing: every target gets libFuzzer's coverage and the sanitizers; only the fuzz targets link libFuzzer.
if(ZMOWY_FUZZ)
  target_compile_options(zmowy_sanitizers INTERFACE -fsanitize=fuzzer-no-link,address,undefined
                                                    -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(zmowy_sanitizers INTERFACE -fsanitize=address,undefined)
endif()

add_library(zmowy_options INTERFACE)
target_link_libraries(zmowy_options INTERFACE zmowy_warnings zmowy_sanitizers)
# One include root for every layer: the source tree, and the generated headers beside it.
target_include_directories(zmowy_options INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/include)

# The include root, for the libraries' users (the libraries themselves get it from zmowy_options).
add_library(zmowy_include INTERFACE)
target_include_directories(zmowy_include INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/include)
