// What the dialog tells the user after a command: the cause first, in one or two sentences with
// what to do about it, and every failed step behind Details.
//
// Contract: the text names the project's folder or the file at fault and ends with what to do;
// the simulator not started is said whenever it was not. Advice follows the cause: a file where
// the project folder belongs, one reason for every failed step (permission, a full disk, a link
// refused) or several. Empty text when all went well.
#pragma once

#include <string>

#include "platform/FileSystem.h"
#include "scenario/ScenarioCommand.h"
#include "scenario/WorkPlace.h"

namespace egressa {

// A message for the user: one short text with the cause first and what to do, and the full
// account (every failed step) for a Details part; details may be empty.
struct UserMessage {
  std::string text;
  std::string details;
};

// What to tell the user about `outcome` of a command run in `place`. `workFolder` (may be null) is
// looked into to tell a file where the project folder belongs from other causes.
UserMessage ExplainCommand(const CommandOutcome& outcome, const WorkPlace& place, FileSystem* workFolder);

}  // namespace egressa
