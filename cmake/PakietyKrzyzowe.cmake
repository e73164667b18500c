# What a cross build uses of the build machine's packages. Its libraries are for Linux and its include
# folder holds Linux's C headers, so the cross build sees neither: the header-only libraries (CLI11,
# nlohmann_json) come through a folder of their own, and GoogleTest is built for the target from the
# source Debian ships. Each is offered to find_package through its redirect folder, so the CMake files
# use the same find_package calls and targets as in a native build.

set(zmowy_naglowki ${CMAKE_BINARY_DIR}/naglowki_gospodarza)
file(MAKE_DIRECTORY ${zmowy_naglowki})

# zmowy_naglowki_gospodarza(package target folder...): the host's /usr/include/<folder> as that
# package's include root, and find_package(<package>) answered with the target.
function(zmowy_naglowki_gospodarza pakiet cel)
  foreach(folder IN LISTS ARGN)
    if(NOT EXISTS /usr/include/${folder})
      message(FATAL_ERROR "/usr/include/${folder} is missing (bash tools/instaluj.sh)")
    endif()
    file(CREATE_LINK /usr/include/${folder} ${zmowy_naglowki}/${folder} SYMBOLIC)
  endforeach()
  add_library(${cel} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${cel} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${zmowy_naglowki})
  string(TOLOWER ${pakiet} plik)
  file(WRITE ${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/${plik}-config.cmake
       "# ${cel}: headers of the build machine (cmake/PakietyKrzyzowe.cmake)\n")
endfunction()

zmowy_naglowki_gospodarza(nlohmann_json nlohmann_json::nlohmann_json nlohmann)
zmowy_naglowki_gospodarza(CLI11 CLI11::CLI11 CLI)
zmowy_naglowki_gospodarza(Boost Boost::headers boost)

set(ZMOWY_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's source, built for the target")
if(ZMOWY_TESTS)
  if(NOT EXISTS ${ZMOWY_GTEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "GoogleTest's source is not in ${ZMOWY_GTEST_SOURCE} (bash tools/instaluj.sh)")
  endif()
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${ZMOWY_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  file(WRITE ${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/gtest-config.cmake
       "# GTest::gtest and GTest::gtest_main: built from ${ZMOWY_GTEST_SOURCE}\n")
endif()
