# Cross build for 64-bit Windows with Debian's MinGW-w64 compilers (the posix thread model, so that
# std::thread and std::mutex are there). Every program is linked statically: libgcc, libstdc++ and
# winpthread go into the .exe, which then needs no DLL beside the ones Windows itself has.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(zmowy_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${zmowy_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${zmowy_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${zmowy_mingw}-windres)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Libraries and packages only from the target's tree; programs (python3, wine) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${zmowy_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
