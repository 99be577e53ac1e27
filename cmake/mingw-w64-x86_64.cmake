# Cross build for 64-bit Windows with Debian's mingw-w64 compilers (the "posix" thread flavour,
# which has std::thread). Use: cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake ...
#
# Programs come out statically linked (see EgressaOptions.cmake) and run on Windows or under
# wine; tests run through scripts/wine-run, the emulator CTest puts in front of each one.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(EGRESSA_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${EGRESSA_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${EGRESSA_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${EGRESSA_MINGW_TRIPLE}-windres)

# Libraries and headers only from the mingw tree and the install prefixes of the Windows toolkit,
# of GEOS, of Cairo and of librhash (EGRESSA_WX_PREFIX, EGRESSA_GEOS_PREFIX, EGRESSA_CAIRO_PREFIX and
# EGRESSA_RHASH_PREFIX, given by scripts/package-windows); build tools from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${EGRESSA_MINGW_TRIPLE} ${EGRESSA_WX_PREFIX} ${EGRESSA_GEOS_PREFIX}
  ${EGRESSA_CAIRO_PREFIX} ${EGRESSA_RHASH_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

get_filename_component(_egressa_root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR "${_egressa_root}/scripts/wine-run" CACHE FILEPATH "Runs a Windows program under wine")
