// Deciphering takes text from a file anyone with write access may have edited: it must reject
// or decode any input without reading out of bounds, and every encipherment must decipher.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "infra/cipher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const infra::Cipher cipher;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)cipher.Decipher(text);
  std::string enciphered = cipher.Encipher(text);
  if (enciphered.size() % 2 != 0 || !cipher.Decipher(enciphered)) std::abort();
  return 0;
}
