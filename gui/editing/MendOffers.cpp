/*
 * Turns the diagnosis of a floor into offers to mend it, and carries out a chosen offer by writing
 * a changed copy beside the original. An offer holds both the wording shown to the user and the
 * mends and name suffix, so it can be handed back to WriteMendedCopy as it is. That function reads
 * the floor again, applies the mends and tries the names from CopyName until one is free. Nothing
 * is kept between calls, and failures come back in the result.
 */
#include "editing/MendOffers.h"

#include <system_error>

#include "cad/CadImport.h"
#include "cad/MendedFloor.h"
#include "floorplan/FloorReader.h"
#include "platform/MessageText.h"
#include "platform/Paths.h"

namespace egressa::cad {

namespace {

MendOffer LayFlat() {
  MendOffer offer;
  offer.kind = MendKind::kLayFlat;
  offer.action = "lay it flat";
  offer.question = "This floor stands upright: " + offer.action + "?";
  offer.done = "laid flat";
  offer.mends.zUp = true;
  offer.suffix = "-flat";
  return offer;
}

// The guessed factor goes into both the wording and the mends, so what the user agrees to is what
// is applied.
MendOffer Scale(const UnitGuess& guess) {
  MendOffer offer;
  offer.kind = MendKind::kScale;
  offer.action = "scale by " + text::MessageNumber(guess.factor);
  offer.question = "This floor looks like " + std::string(guess.unit) + ": " + offer.action + "?";
  offer.done = "scaled by " + text::MessageNumber(guess.factor);
  offer.mends.scale = guess.factor;
  offer.suffix = "-scaled";
  return offer;
}

MendOffer Centre() {
  MendOffer offer;
  offer.kind = MendKind::kCentre;
  offer.action = "centre it";
  offer.question = "The floor is off the origin: " + offer.action + "?";
  offer.done = "centred";
  offer.mends.centre = true;
  offer.suffix = "-centred";
  return offer;
}

}  // namespace

// The order of these checks fixes the order of the offers and of the words and suffixes in the
// combined one. With fewer than two offers there is nothing to combine.
std::vector<MendOffer> MendOffers(const FloorDiagnosis& d) {
  std::vector<MendOffer> each;
  if (d.standsUpright) each.push_back(LayFlat());
  if (d.smallerUnit) each.push_back(Scale(*d.smallerUnit));
  if (d.offOrigin) each.push_back(Centre());
  if (each.size() < 2) return each;
  MendOffer all;
  all.kind = MendKind::kAll;
  for (std::size_t i = 0; i < each.size(); ++i) {
    const MendOffer& o = each[i];
    all.mends.zUp = all.mends.zUp || o.mends.zUp;
    // Scales multiply, so an offer that does not scale must carry a factor of 1.
    all.mends.scale *= o.mends.scale;
    all.mends.centre = all.mends.centre || o.mends.centre;
    // Three offers read "lay it flat, scale by 0.01 and centre it"; with two, only " and " is
    // used.
    const char* joint = i == 0 ? "" : i + 1 == each.size() ? " and " : ", ";
    all.action += joint + o.action;
    all.done += joint + o.done;
    all.suffix += o.suffix;
  }
  all.question = "Or " + all.action + " in one copy?";
  // Cut down only after the loop has read every offer. The turn is pushed first, so it is the one
  // that stays.
  if (d.standsUpright) each.resize(1);  // alone, the others would judge a floor that still stands
  each.push_back(all);
  return each;
}

std::vector<MendOffer> MendOffersFor(const FloorRead& read) {
  return read.ok() ? MendOffers(DiagnoseFloor(read.vertices)) : std::vector<MendOffer>();
}

std::string CopyName(const std::string& original, const std::string& suffix, int n) {
  // The extension is taken from the file name, not the whole path, so a dot in a folder's name
  // plays no part.
  const std::string name = paths::FileName(original);
  const std::string extension = paths::Extension(name);
  const std::string stem = name.substr(0, name.size() - extension.size());
  return paths::ResolveAgainst(paths::Parent(original),
                               stem + suffix + (n == 1 ? "" : "-" + std::to_string(n)) + extension);
}

MendedCopy WriteMendedCopy(FileSystem& fileSystem, const std::string& original, const MendOffer& offer) {
  MendedCopy result;
  FloorFile floor = LoadFloorFile(fileSystem, original, FloorBytes::kDrop);
  if (floor.failure) {
    result.failure = std::move(floor.failure);
    return result;
  }
  const FloorRead& read = floor.read;
  // A file can load without a failure and still hold no floor, so this is checked apart from the
  // loading.
  if (!read.ok()) {
    result.failure = Failure{"mend", original, make_error_code(FailureCode::kNoFloor), Describe(read.failure)};
    return result;
  }
  const MendedFloor mended = MendFloorScene(read, offer.mends, "mended by egressa (" + offer.done + ")");
  if (mended.failure == MendFailure::kTooLarge) {
    result.failure = Failure{"mend", original, make_error_code(FailureCode::kUnusable),
                             "scaled, its coordinates would be too large for the floor's numbers"};
    return result;
  }
  if (mended.failure == MendFailure::kTooSmall) {
    result.failure = Failure{"mend", original, make_error_code(FailureCode::kUnusable),
                             "scaled, the floor would be too small for the floor's numbers"};
    return result;
  }
  if (mended.failure == MendFailure::kNoArea) {
    // The reason depends on the floor after mending: one that still stands upright is told so, any
    // other is pointed to its outline.
    result.failure = Failure{"mend", original, make_error_code(FailureCode::kUnusable),
                             mended.error + " seen from above once " + offer.done +
                                 (mended.diagnosis.standsUpright ? ": the floor would still stand upright"
                                                                 : ": its outline must enclose its area")};
    return result;
  }
  OutputOptions options;
  // The loop below relies on this: a taken name comes back as file_exists instead of being
  // overwritten.
  options.exclusive = true;
  for (int n = 1; n <= kCopyNameTries; ++n) {
    const std::string copy = CopyName(original, offer.suffix, n);
    Failure failed = WriteOutputFile(fileSystem, copy, mended.scene, options);
    // Only a taken name leads to the next try; any other failure ends the attempt and is returned
    // as it is.
    if (failed.code == std::errc::file_exists) continue;  // taken, before the write or while it went on
    if (failed) {
      result.failure = std::move(failed);
      return result;
    }
    result.path = copy;
    return result;
  }
  // Reached only when every try found its name taken. For "hall.xsi" laid flat the message runs
  // from "hall-flat.xsi" to "hall-flat-99.xsi".
  const std::string first = paths::FileName(CopyName(original, offer.suffix, 1));
  const std::string last = paths::FileName(CopyName(original, offer.suffix, kCopyNameTries));
  result.failure = Failure{"name a copy of", original, make_error_code(FailureCode::kNamesTaken),
                           "the names " + first + " to " + last + " are all taken: move some of them away"};
  return result;
}

}  // namespace egressa::cad
