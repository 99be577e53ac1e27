// Structure templates: the scan that keeps the records of models, transforms and meshes of a dotXSI file, and the
// full reading of one mesh or transform from its body, each a run of the template parser.
#include "floorplan/detail/StructureTemplates.h"

#include <algorithm>
#include <utility>

#include "floorplan/detail/StructureTokens.h"
#include "floorplan/detail/TemplateParser.h"
#include "platform/MessageText.h"

namespace egressa::structure {

// Puts the template parser to work for its callers: each reader builds a Parser over the bytes,
// enters a frame when the text starts inside a template, runs it and hands back what was gathered.
// ScanFile leaves places in the bytes, which ReadMesh and ReadTransform take as the start of a
// body and WordAt turns back into a name.
std::string Quoted(std::string_view name) { return "\"" + text::Printable(name) + "\""; }

std::string_view WordAt(std::string_view bytes, std::size_t at) {
  if (at == kNowhere || at >= bytes.size()) return {};
  const std::array<unsigned char, 256>& classes = CharClasses();
  std::size_t end = at;
  while (end < bytes.size() && classes[static_cast<unsigned char>(bytes[end])] == kWordChar) ++end;
  return bytes.substr(at, end - at);
}

Mesh ReadMesh(std::string_view bytes, std::size_t body, MeshParts parts) {
  const bool positions = parts == MeshParts::kPositions;
  Parser parser(bytes, nullptr, positions ? Parser::Shapes::kKeep : Parser::Shapes::kSkip, !positions);
  parser.EnterMesh(false);
  if (positions) parser.EndWithTheShape();
  // The entered mesh is the second level, so a minimum depth of 2 ends the run at its own closing
  // brace.
  parser.Run(body, bytes.size(), 2);
  parser.Finish();
  // Without records, closing a mesh leaves it in the parser, so it can still be moved out after
  // Finish.
  return std::move(parser.CurrentMesh());
}

Mesh ReadMeshTail(std::string_view tail) {
  Parser parser(tail, nullptr, Parser::Shapes::kSkip, true);
  parser.EnterMesh(true);
  parser.Run(0, tail.size(), 2);
  parser.Finish();
  return std::move(parser.CurrentMesh());
}

Transform ReadTransform(std::string_view bytes, std::size_t body, bool fileEnds) {
  Parser parser(bytes, nullptr, Parser::Shapes::kSkip, false);
  parser.EnterTransform();
  parser.Run(body, bytes.size(), 2);
  // Closing marks a transform with fewer than nine values as bad, which holds only if no more
  // bytes follow.
  if (fileEnds) parser.Finish();
  return parser.CurrentTransform();
}

Scan ScanFile(std::string_view bytes, Preference prefer) {
  Scan scan;
  Parser parser(bytes, &scan.records, Parser::Shapes::kCount, false, prefer);
  parser.Run(0, bytes.size(), 0);
  parser.Finish();
  scan.refusedAt = parser.RefusedAt();
  scan.refusal = parser.Refusal();
  return scan;
}

OpenModels ModelsOpenAt(std::string_view prefix) {
  OpenModels open;
  // Skipped shapes give no vertices, so no mesh is recorded and each model that closes drops its
  // record. Finish is not called, as it would close the open models too.
  Parser parser(prefix, &open.records, Parser::Shapes::kSkip, false);
  parser.Run(0, prefix.size(), 0);
  open.innermost = parser.OpenModel();
  return open;
}

}  // namespace egressa::structure
