# The layers of the tree, enforced by the build: each library exports one include root that
# holds only its own folder, so `#include "scenario/X.h"` compiles only in code that links the
# scenario library (directly or through a library above it). An include that climbs from a
# lower layer to a higher one fails to compile.
#
# The root of folder F is ${CMAKE_BINARY_DIR}/include/F, which holds one entry: F, a link to
# the source folder. Headers are named as "F/Header.h" everywhere.

# egressa_include_root(<target> <folder> [INTERFACE]): gives <target> the include root of
# setup/<folder> (PUBLIC, or INTERFACE for a header-only library).
function(egressa_include_root target folder)
  set(root ${CMAKE_BINARY_DIR}/include/${folder})
  if(NOT EXISTS ${root}/${folder})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/setup/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  set(scope PUBLIC)
  if(ARGV2 STREQUAL "INTERFACE")
    set(scope INTERFACE)
  endif()
  target_include_directories(${target} ${scope} ${root})
endfunction()
