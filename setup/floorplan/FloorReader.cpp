/*
 * Both entry points return a result that is not ok, carrying the extent passed in and an error
 * beginning with the name or path.
 */
#include "floorplan/FloorReader.h"

FloorRead ReadFloor(std::string_view, float extent, std::string_view name) {
  FloorRead result;
  result.extent = extent;
  result.error = std::string(name) + ": not read yet";
  return result;
}

FloorRead ReadFloorFile(const std::string& path, float extent) {
  return ReadFloor({}, extent, path);
}
