// The dialog's words for the outcome of a command.
#include "editing/CommandMessage.h"

#include <cerrno>
#include <system_error>

#include "platform/Failure.h"

namespace egressa {

namespace {

// The advice follows the code, whatever words the system has for it.
bool MayNotWrite(const std::error_code& code) {
  // Comparing with std::errc goes through the portable error conditions, so a system's own code
  // matches when its category maps it to one of these.
  return code == std::errc::permission_denied || code == std::errc::operation_not_permitted ||
         code == std::errc::read_only_file_system;
}

bool DiskFull(const std::error_code& code) {
#ifdef EDQUOT
  // std::errc has no name for an exceeded quota, so the condition is built from the errno value
  // where the platform defines it. The user then gets the same advice as for a full disk.
  if (code == std::error_condition(EDQUOT, std::generic_category())) return true;
#endif
  return code == std::errc::no_space_on_device;
}

}  // namespace

// Outcomes with wording of their own return from inside the switch; only kWriteFailed goes on
// below it. There the causes are tried from the most telling down: something other than a folder
// in the project folder's place, then several different reasons, then one shared reason with
// advice to match. An empty text means there is nothing to tell.
UserMessage ExplainCommand(const CommandOutcome& outcome, const WorkPlace& place, FileSystem* workFolder) {
  UserMessage message;
  const std::string& project = outcome.projectFolder;
  switch (outcome.status) {
    case CommandStatus::kWritten:
      // The text stays empty when no start was tried or the start reported no failure. Otherwise
      // the message must make clear that the project itself was written.
      if (!outcome.startAttempted || !outcome.launch) return message;
      message.text = "The project was written to " + project +
                     ", but the simulator could not be started: " + Describe(outcome.launch) +
                     ". Once the cause is mended, the simulator can be started in " + place.folder +
                     " by hand; the project stays as written.";
      return message;
    case CommandStatus::kFloorUnreadable: {
      // Takes the first failure as the cause, so an outcome with this status must carry at least
      // one; the same holds for kFloorInvalid and kLocked.
      const Failure& failure = outcome.failures.front();
      message.text = "The floor plan " + failure.path + " cannot be read (" + failure.Reason() +
                     "), so nothing was written. Mend it or choose another floor, then press the command again.";
      return message;
    }
    case CommandStatus::kFloorInvalid:
      message.text = "No floor mesh found in the floor plan " + outcome.floorPath +
                     ", so nothing was written. Choose another floor plan, then press the command again.";
      message.details = "floor plan: " + Describe(outcome.failures.front());
      return message;
    case CommandStatus::kTemplatesMissing:
      message.text = outcome.templates.message + " Choose a work folder that holds " + kTemplateFolder + ".";
      return message;
    case CommandStatus::kCheckFailed:
      message.text =
          outcome.templates.message + " Check that you may read the template folder, or choose another work folder.";
      return message;
    case CommandStatus::kChecksRefused:
      return message;  // the user went back: nothing to tell
    case CommandStatus::kLocked: {
      const Failure& lock = outcome.failures.front();
      // A busy lock passes by waiting, while any other lock failure needs a change of rights or
      // folder, so the two get different advice.
      message.text = lock.code == FileError::kBusy
                         ? "Another run is writing a project in " + place.folder +
                               " right now, so nothing was written. Wait until it has ended, then press the command "
                               "again."
                         : "The work folder " + place.folder + " cannot be locked for writing (" + lock.Reason() +
                               "), so nothing was written. Check that you may write there, or choose another work "
                               "folder.";
      message.text += " The simulator was not started.";
      message.details = Describe(lock);
      return message;
    }
    // Unlike kLocked, the run had already begun writing, so the text does not claim that nothing
    // was written.
    case CommandStatus::kLockLost:
      message.text = "The lock file of the work folder " + place.folder +
                     " was removed or replaced while the project was written, so another run may have been writing "
                     "there at the same time. This run stopped before putting the rest of the project in place. "
                     "Press the command again once no other run writes in that folder. The simulator was not "
                     "started.";
      for (const Failure& failure : outcome.failures) {
        message.details += (message.details.empty() ? "" : "\n") + Describe(failure);
      }
      return message;
    case CommandStatus::kWriteFailed:
      break;
  }
  for (const Failure& failure : outcome.failures) {
    // One failure a line: the line feed goes in only once details holds something, so two failures
    // give two lines with no empty one.
    message.details += (message.details.empty() ? "" : "\n") + Describe(failure);
  }
  const std::size_t failed = outcome.failures.size();
  const std::string notStarted = " The simulator was not started.";
  // first is read below whatever the list holds, so an empty list gets a general I/O error on the
  // project folder.
  const Failure first =
      failed > 0 ? outcome.failures.front() : Failure{"write", project, std::make_error_code(std::errc::io_error), {}};
  // A file (or anything but a folder) where the project folder belongs spoils every step.
  EntryInfo entry;
  // The look into the folder only refines the message: with no workFolder, or when Examine itself
  // fails, the reported failures decide the text. kNone, nothing there, is no obstacle of this
  // kind.
  if (workFolder != nullptr && !workFolder->Examine(kProjectFolder, &entry) && entry.kind != EntryKind::kNone &&
      entry.kind != EntryKind::kDirectory) {
    message.text = project +
                   " is a file, not a folder, so the project cannot be written there. Move or delete "
                   "that file, then press the command again." +
                   notStarted;
    return message;
  }
  bool oneReason = true;
  for (const Failure& failure : outcome.failures) {
    // The short text may quote one reason only if it is true of every step, so both the code and
    // the wording must agree. Two refused writes and one full disk count as several reasons.
    oneReason = oneReason && failure.code == first.code && failure.Reason() == first.Reason();
  }
  const std::string steps = std::to_string(failed) + (failed == 1 ? " step" : " steps");
  if (!oneReason) {
    message.text = "The project in " + project + " could not be written completely: " + steps +
                   " failed, the first: " + Describe(first) + ". Mend the cause, then press the command again." +
                   notStarted;
    return message;
  }
  // This general advice stays when the shared reason is none of those tested below.
  std::string advice = " Mend the cause, then press the command again.";
  if (MayNotWrite(first.code)) {
    advice = " Check that you may write to " + project + ", or choose another work folder.";
  } else if (DiskFull(first.code)) {
    advice = " Free some space on the disk, then press the command again.";
  } else if (first.code == FileError::kLinkRefused) {
    advice =
        " A symbolic link stands where a project folder or file belongs, and links are never followed there: "
        "remove it, then press the command again.";
  }
  // Only the number of steps and their shared reason go into the text; the steps themselves are
  // listed in details.
  message.text = "The project in " + project + " could not be written: " + steps + " failed with \"" + first.Reason() +
                 "\"." + advice + notStarted;
  return message;
}

}  // namespace egressa
