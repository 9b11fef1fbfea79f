// Account passwords at rest: scrypt (OpenSSL) with a random salt, stored as one text
//   scrypt$<log2 N>$<r>$<p>$<salt, hex>$<key, hex>
// so the cost can be raised later without invalidating the hashes already written.
#pragma once

#include <string>
#include <string_view>

namespace remote {

inline constexpr int kPasswordCost = 15;

// A new hash of `password` with a fresh 16-byte salt from the system's random source and cost
// N = 2^log_n, r = 8, p = 1 (the default: about 32 MiB and a tenth of a second; tests take less).
// Throws std::runtime_error when OpenSSL fails.
std::string HashPassword(std::string_view password, int log_n = kPasswordCost);

// True when `password` matches `stored`; false as well for a text that is not a hash of ours
// (or whose cost is outside what we accept). Compares in constant time.
bool VerifyPassword(std::string_view password, std::string_view stored);

// True when `stored` has the form above, with parameters we accept.
bool IsPasswordHash(std::string_view stored);

}  // namespace remote
