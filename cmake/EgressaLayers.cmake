# The layers of the tree, enforced by the build: each library exports one include root that
# holds only its own folder, so `#include "scenario/X.h"` compiles only in code that links the
# scenario library (directly or through a library above it). An include that climbs from a
# lower layer to a higher one fails to compile. The layers themselves: docs/architecture.md.
#
# The root of a library named N is ${CMAKE_BINARY_DIR}/include/N, which holds one entry: N, a
# link to the library's source folder. Headers are named as "N/Header.h" everywhere.

# egressa_include_root(<target> <name> [INTERFACE]): gives <target> the include root that names
# the folder of the calling CMakeLists.txt as <name> (PUBLIC, or INTERFACE for a header-only
# library).
function(egressa_include_root target name)
  set(root ${CMAKE_BINARY_DIR}/include/${name})
  if(NOT EXISTS ${root}/${name})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${name} SYMBOLIC)
  endif()
  set(scope PUBLIC)
  if(ARGV2 STREQUAL "INTERFACE")
    set(scope INTERFACE)
  endif()
  target_include_directories(${target} ${scope} ${root})
endfunction()
