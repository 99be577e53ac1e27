// SHA-256 through librhash.
#include "project/Sha256.h"

#include <rhash.h>

#include <new>

namespace egressa {

namespace {

// The library's tables are made once, before the first state is.
void InitialiseOnce() {
  // The initialiser of a function-local static runs on the first call alone, and concurrent first
  // callers wait for it, so states may be created from several threads.
  static const bool ready = [] {
    rhash_library_init();
    return true;
  }();
  (void)ready;
}

std::string Hex(const unsigned char* digest, std::size_t size) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(2 * size);
  for (std::size_t i = 0; i < size; ++i) {
    // High half first: byte 0x3a gives "3" and then "a".
    text += kDigits[digest[i] >> 4];
    text += kDigits[digest[i] & 15];
  }
  return text;
}

}  // namespace

Sha256::Sha256() {
  InitialiseOnce();
  m_state = rhash_init(RHASH_SHA256);
  // A constructor that throws runs no destructor, so no null state reaches rhash_free.
  if (m_state == nullptr) throw std::bad_alloc();
}

Sha256::~Sha256() { rhash_free(static_cast<rhash>(m_state)); }

void Sha256::Update(std::string_view bytes) {
  if (!bytes.empty()) rhash_update(static_cast<rhash>(m_state), bytes.data(), bytes.size());
}

std::string Sha256::HexDigest() {
  unsigned char digest[32];
  rhash_final(static_cast<rhash>(m_state), digest);
  // The finished state takes no more input until it is reset; HashProjectTree relies on this to
  // hash file after file with one object.
  rhash_reset(static_cast<rhash>(m_state));
  return Hex(digest, sizeof digest);
}

std::string Sha256Hex(std::string_view bytes) {
  Sha256 hash;
  hash.Update(bytes);
  return hash.HexDigest();
}

}  // namespace egressa
