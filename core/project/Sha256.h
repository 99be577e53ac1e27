// SHA-256 of bytes, as `sha256sum` prints it: 64 lower-case hexadecimal digits.
//
// The digest comes from librhash (Debian's librhash-dev on Linux; for Windows the static library of
// scripts/build-rhash-windows), fed in pieces of any size: the same bytes give the same digest
// however they are split. Thread-safe: each Sha256 is its own state. Nothing thrown but
// std::bad_alloc when memory runs out.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace egressa {

class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void Update(std::string_view bytes);
  // The digest of everything given so far, in hexadecimal; the state starts afresh after it.
  std::string HexDigest();

 private:
  void* m_state;
};

// The digest of `bytes` in one call.
std::string Sha256Hex(std::string_view bytes);

}  // namespace egressa
