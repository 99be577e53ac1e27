# Compiler settings shared by every target of the tree.

add_compile_options(-Wall -Wextra -Wpedantic -Wshadow)

if(CMAKE_CROSSCOMPILING)
  # Header-only nlohmann_json from the host: its own CMake package points at /usr/include, which
  # also holds the host's C library headers, so the cross build gets a package of its own over
  # a copy of the library's folder.
  find_path(EGRESSA_NLOHMANN_JSON_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(EGRESSA_NLOHMANN_JSON_INCLUDE)
    file(COPY ${EGRESSA_NLOHMANN_JSON_INCLUDE}/nlohmann DESTINATION ${CMAKE_BINARY_DIR}/host-headers)
    file(WRITE ${CMAKE_BINARY_DIR}/host-packages/nlohmann_json/nlohmann_jsonConfig.cmake
      "if(NOT TARGET nlohmann_json::nlohmann_json)\n"
      "  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)\n"
      "  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES\n"
      "    INTERFACE_INCLUDE_DIRECTORIES \"${CMAKE_BINARY_DIR}/host-headers\")\n"
      "endif()\n")
    set(nlohmann_json_DIR ${CMAKE_BINARY_DIR}/host-packages/nlohmann_json CACHE PATH "" FORCE)
  endif()
endif()

if(WIN32)
  # Self-contained programs: the C and C++ runtimes and winpthread linked in, so they import
  # only DLLs that Windows itself ships.
  add_link_options(-static -static-libgcc -static-libstdc++)
endif()

if(EGRESSA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(EGRESSA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "EGRESSA_FUZZ needs clang (configure with CC=clang-14 CXX=clang++-14)")
  endif()
  # The libraries are instrumented for coverage; each fuzz target adds -fsanitize=fuzzer itself.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Windows: GEOS comes as two DLLs and Cairo as one (LGPL-2.1, shipped beside the programs); a
# program or test gets them copied beside it, so it starts from its own folder under wine.
function(egressa_copy_geos_dlls target)
  if(WIN32)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:GEOS::geos> $<TARGET_FILE:GEOS::geos_c>
              $<TARGET_FILE:Cairo::cairo> $<TARGET_FILE_DIR:${target}>)
  endif()
endfunction()

# Registers a GoogleTest executable with CTest. Tests that need a display carry the label "gui".
function(egressa_add_test name)
  cmake_parse_arguments(T "GUI" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  # Helpers and test doubles shared by the suites (tests/support); they find the repository's
  # files through $EGRESSA_SOURCE_DIR, or else the folder the tests were built from.
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  target_compile_definitions(${name} PRIVATE EGRESSA_SOURCE_DIR_FALLBACK="${PROJECT_SOURCE_DIR}")
  set(labels unit)
  if(T_GUI)
    set(labels gui)
    if(NOT WIN32)
      target_link_libraries(${name} PRIVATE X11::X11)
    endif()
  endif()
  if(WIN32)
    # The shared disk helpers ask the system for its own error messages.
    target_link_libraries(${name} PRIVATE egressa_platform)
    egressa_copy_geos_dlls(${name})
  endif()
  if(CMAKE_CROSSCOMPILING)
    # One CTest entry per suite: each run starts the program once under the emulator (scripts/wine-run), in a
    # wine prefix with a wine server of its own (EGRESSA_WINE_SUITE). Every test is named as it starts, so the
    # output of a suite that dies shows where; the emulator ends a suite that runs for 25 minutes, and says so,
    # CTest one that runs for 30 (neither comes near on a loaded machine of two cores).
    add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${name} PROPERTIES LABELS "${labels}" TIMEOUT 1800
      ENVIRONMENT "EGRESSA_SOURCE_DIR=${PROJECT_SOURCE_DIR};EGRESSA_WINE_SUITE=1;EGRESSA_WINE_TIMEOUT=1500")
    return()
  endif()
  # NO_PRETTY_VALUES: a parameterised case is listed under its own name (Table/Suite.Test/<name>);
  # without it CMake appends the printed parameter to every case that is not numbered. A case that
  # hangs is ended after 15 minutes (the slowest take seconds, the sanitizers' build included).
  gtest_discover_tests(${name} NO_PRETTY_VALUES
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES LABELS "${labels}" ENVIRONMENT "EGRESSA_SOURCE_DIR=${PROJECT_SOURCE_DIR}" TIMEOUT 900
    DISCOVERY_TIMEOUT 60)
endfunction()
