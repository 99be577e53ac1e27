// A second local user for the tests that run as root: the owner of the links, lock files and
// entries another user plants in a shared folder. Made once per machine with useradd, without a
// home, and kept (a system account that nothing runs as).
#pragma once

#include <pwd.h>
#include <sys/types.h>

#include <cstdlib>
#include <string>

namespace testing_support {

// The uid of the second user, made when missing; false when it cannot be made (not root, no
// useradd), and the test should skip.
inline bool SecondUserUid(uid_t* uid) {
  const char* name = "egressa-intruder";
  if (::getpwnam(name) == nullptr &&
      std::system((std::string("useradd --system --no-create-home ") + name + " 2>/dev/null").c_str()) != 0) {
    return false;
  }
  const passwd* entry = ::getpwnam(name);
  if (entry == nullptr) return false;
  *uid = entry->pw_uid;
  return true;
}

}  // namespace testing_support
