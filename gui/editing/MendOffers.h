// Mend offers: what the dialog offers for a floor that reads but is unusable, and the mended copy it writes
// beside the original, never over it.
//
// MendOffers() turns a diagnosis (floorplan/FloorMend.h) into offers, in this order:
//  - "This floor stands upright: lay it flat?" (Z up to Y up);
//  - "This floor looks like millimetres: scale by 0.01?" (or centimetres and 0.1: GuessSmallerUnit's rule);
//  - "The floor is off the origin: centre it?";
//  - when more than one of these applies, all of them in one copy ("Or lay it flat and centre it in one copy?").
// A floor that stands upright is offered the turn, and all mends at once, but not a scale or a centring alone: its
// size and middle are judged as it would lie, and a copy that still stands would show no more than the original.
//
// CopyName() names the copy: the original's name with the offer's suffix before its extension, beside it
// ("hall.xsi" laid flat: "hall-flat.xsi"; all three: "hall-flat-scaled-centred.xsi"), the n-th try with "-n"
// after the suffix ("hall-flat-2.xsi").
// WriteMendedCopy() reads the floor again through the seam (it may have changed since it was shown), mends it
// and meshes it anew (cad/MendedFloor.h), and writes the copy under the first of CopyName()'s names that is
// free, in one step: the seam's exclusive output, which takes the name only while nothing is there. Any entry
// counts as taken (a file, a folder, a link even one that leads nowhere, another user's), and so does a name
// taken while the copy is written: the next name is tried. A failure leaves nothing behind.
//
// Contract: no exceptions; failures are values naming the step, the file and the reason. The original is never
// written, nor anything else that has a name already.
#pragma once

#include <string>
#include <vector>

#include "floorplan/FloorMend.h"
#include "floorplan/FloorReader.h"
#include "platform/Failure.h"
#include "platform/FileSystem.h"

namespace egressa::cad {

enum class MendKind { kLayFlat, kScale, kCentre, kAll };

struct MendOffer {
  MendKind kind = MendKind::kLayFlat;
  std::string question;  // "This floor stands upright: lay it flat?"
  std::string action;    // "lay it flat"
  std::string done;      // for a status line once the copy is written: "laid flat"
  FloorMends mends;
  std::string suffix;  // "-flat"
};

std::vector<MendOffer> MendOffers(const FloorDiagnosis& diagnosis);
// The offers for a floor as read: none when it holds no floor.
std::vector<MendOffer> MendOffersFor(const FloorRead& read);

// How many numbered names ("-2" to "-99") are tried after the first.
constexpr int kCopyNameTries = 99;

// The `n`-th name (from 1) tried for the copy of `original` with `suffix`, beside it.
std::string CopyName(const std::string& original, const std::string& suffix, int n);

struct MendedCopy {
  Failure failure;   // none: written
  std::string path;  // the copy written
};

MendedCopy WriteMendedCopy(FileSystem& fileSystem, const std::string& original, const MendOffer& offer);

}  // namespace egressa::cad
