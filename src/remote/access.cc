/*
 * Decides whether a request may pass: ParseBasicAuthorization reads the credentials, ClientAddress
 * picks the address the holds go by, and AccessControl::Check and Verify rule on them. Check
 * answers at once from the settings' mode, from a cache of credentials already verified, or with a
 * hold taken from three failure counters: per address, per lower-cased account, and overall.
 * Otherwise Check returns nullopt after Begin on the address, and the caller runs Verify. Verify
 * does the password derivation, calls End on all three counters, and either caches the credential
 * or logs the refusal. mutex_ guards the counters and the cache; both digesting and the derivation
 * run outside it.
 */
#include "remote/access.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "media/base64.h"
#include "remote/password_hash.h"

namespace remote {
namespace {

// Remembered credentials beyond this are all forgotten at once (a fleet has far fewer).
constexpr size_t kMaxRemembered = 10'000;

// Only `text` is lowered, so `prefix` must be given in lower case, as "basic " is.
bool IEqualsPrefix(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

// A user name as the log shows it: printable ASCII kept, anything else as '?', at most 64.
std::string Printable(std::string_view user) {
  std::string shown;
  // Works byte by byte, so a multibyte UTF-8 name shows one '?' per byte, and no unprintable byte
  // from the request reaches the log.
  for (char c : user.substr(0, 64)) shown += (c >= ' ' && c <= '~') ? c : '?';
  return shown;
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  // Used as the key of the account counter, so "Admin" and "admin" share one hold.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// The three counters share the hold durations and the failure memory, and differ only in how many
// failures each lets pass.
HoldLimits Limits(const AccessSettings& settings, int free_failures) {
  return HoldLimits{free_failures, settings.first_hold, settings.longest_hold,
                    settings.failure_memory};
}

}  // namespace

std::optional<Credentials> ParseBasicAuthorization(std::string_view header) {
  while (!header.empty() && header.front() == ' ') header.remove_prefix(1);
  // Leading spaces are dropped and the scheme is matched in any case; DecodeBase64 skips blanks
  // itself, so trailing spaces pass too.
  if (!IEqualsPrefix(header, "basic ")) return std::nullopt;
  header.remove_prefix(6);
  std::optional<std::string> decoded = media::DecodeBase64(header);
  if (!decoded) return std::nullopt;
  // Splits at the first colon: the user cannot contain one but the password may, so "u:p:q" gives
  // user "u" and password "p:q".
  size_t colon = decoded->find(':');
  if (colon == std::string::npos) return std::nullopt;
  return Credentials{decoded->substr(0, colon), decoded->substr(colon + 1)};
}

std::string BasicAuthorization(std::string_view user, std::string_view password) {
  std::string plain(user);
  plain += ':';
  plain += password;
  // Encoded without line breaks, so the header value stays on one line.
  return "Basic " + media::EncodeBase64(plain);
}

AccessControl::AccessControl(AccessSettings settings)
    : settings_(std::move(settings)),
      by_address_(Limits(settings_, settings_.free_failures)),
      by_account_(Limits(settings_, settings_.account_free_failures)),
      overall_(Limits(settings_, settings_.overall_free_failures)) {
  // A fresh random key for each AccessControl. It is hashed once into keyed_, and Digest copies
  // that context for every credential instead of hashing the key again.
  if (RAND_bytes(digest_key_, sizeof digest_key_) != 1) {
    throw std::runtime_error("no random bytes for the credential cache");
  }
  keyed_.reset(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!keyed_ || EVP_DigestInit_ex(keyed_.get(), EVP_sha256(), nullptr) != 1 ||
      EVP_DigestUpdate(keyed_.get(), digest_key_, sizeof digest_key_) != 1) {
    throw std::runtime_error("no SHA-256 for the credential cache");
  }
}

bool AccessControl::AddressAllowed(std::string_view address) const {
  return text::AddressAllowed(settings_.allowed_addresses, address);
}

std::string AccessControl::ClientAddress(const std::string& peer,
                                         std::string_view forwarded_for) const {
  // The forwarded list counts only when the direct peer is a configured trusted proxy; otherwise
  // the peer itself is the client.
  if (settings_.trusted_proxies.empty() || forwarded_for.empty() ||
      !text::AddressAllowed(settings_.trusted_proxies, peer)) {
    return peer;
  }
  // Right to left: each trusted hop appended the address it received from.
  while (!forwarded_for.empty()) {
    size_t comma = forwarded_for.rfind(',');
    std::string_view hop =
        comma == std::string_view::npos ? forwarded_for : forwarded_for.substr(comma + 1);
    forwarded_for = comma == std::string_view::npos ? "" : forwarded_for.substr(0, comma);
    while (!hop.empty() && (hop.front() == ' ' || hop.front() == '\t')) hop.remove_prefix(1);
    while (!hop.empty() && (hop.back() == ' ' || hop.back() == '\t')) hop.remove_suffix(1);
    std::optional<text::AddressRange> single = text::AddressRange::Parse(hop);
    if (!single || hop.find('/') != std::string_view::npos) return peer;
    if (!text::AddressAllowed(settings_.trusted_proxies, hop)) return std::string(hop);
  }
  // Every hop was a trusted proxy, so the peer stands as the client.
  return peer;
}

std::string AccessControl::Digest(const Credentials& credentials) const {
  // key || length-prefixed user || password: no two credentials share an input.
  thread_local std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                               EVP_MD_CTX_free);
  // The length prefix keeps user and password apart: user "ab" with password "c" hashes "2:abc",
  // while user "a" with password "bc" hashes "1:abc".
  const std::string length = std::to_string(credentials.user.size()) + ':';
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  // The thread-local context lets concurrent calls digest without the mutex; copying keyed_ resets
  // it to the keyed state before each credential.
  if (!context || EVP_MD_CTX_copy_ex(context.get(), keyed_.get()) != 1 ||
      EVP_DigestUpdate(context.get(), length.data(), length.size()) != 1 ||
      EVP_DigestUpdate(context.get(), credentials.user.data(), credentials.user.size()) != 1 ||
      EVP_DigestUpdate(context.get(), credentials.password.data(), credentials.password.size()) !=
          1 ||
      EVP_DigestFinal_ex(context.get(), digest, &size) != 1) {
    throw std::runtime_error("SHA-256 failed");
  }
  return std::string(reinterpret_cast<const char*>(digest), size);
}

std::optional<AccessControl::Verdict> AccessControl::Check(
    std::string_view address, const std::optional<Credentials>& credentials) {
  // Mode off lets everyone in with no user. Transition lets requests without credentials in but
  // still checks those that bring some.
  if (settings_.mode == AuthMode::kOff) return Verdict{};
  if (!credentials) {
    if (settings_.mode == AuthMode::kTransition) return Verdict{};
    return Verdict{Outcome::kMissing, {}, {}};
  }
  // Digest, key and lower-cased user are computed before the lock, so hashing does not serialize
  // requests.
  std::string digest = Digest(*credentials);
  std::string key(address);
  std::string user = Lower(credentials->user);
  std::lock_guard lock(mutex_);
  // A credential already verified is never held, whoever else fails from its address or names
  // its account.
  if (auto it = verified_.find(digest); it != verified_.end()) {
    by_address_.Forget(key);
    return Verdict{Outcome::kAllowed, it->second, {}};
  }
  auto now = Now();
  // The hold is the longest any of the three counters asks for; the overall counter is keyed by
  // the empty string.
  auto wait =
      std::max({by_address_.Wait(key, now), by_account_.Wait(user, now), overall_.Wait("", now)});
  if (wait.count() > 0) return Verdict{Outcome::kThrottled, {}, wait};
  // Derivations under way count against their address only: a fleet logging in at once after a
  // restart shares its account, and the first success serves them all from memory.
  by_address_.Begin(key);
  // nullopt tells the caller to run Verify, whose End calls close this Begin.
  return std::nullopt;
}

AccessControl::Verdict AccessControl::Verify(std::string_view address,
                                             const Credentials& credentials) {
  const Account* account = nullptr;
  // User names match in any letter case, as the settings file's keys do.
  for (const Account& candidate : settings_.accounts) {
    if (candidate.user.size() == credentials.user.size() &&
        std::equal(candidate.user.begin(), candidate.user.end(), credentials.user.begin(),
                   [](char a, char b) {
                     return std::tolower(static_cast<unsigned char>(a)) ==
                            std::tolower(static_cast<unsigned char>(b));
                   })) {
      account = &candidate;
    }
  }
  // An unknown user costs the same derivation, so timing does not tell which users exist.
  static const std::string kDecoy = HashPassword("");
  // VerifyPassword comes first in the &&, so the derivation runs even when no account matched;
  // kDecoy is hashed once, on the first call.
  bool right = VerifyPassword(credentials.password, account ? account->password_hash : kDecoy) &&
               account != nullptr;
  std::string key(address);
  std::string user = Lower(credentials.user);
  std::chrono::milliseconds wait{0};
  int count = 0;
  {
    std::lock_guard lock(mutex_);
    auto now = Now();
    // Each call ends the pending derivation on all three counters, passing whether the password
    // was wrong.
    by_address_.End(key, now, !right);
    by_account_.End(user, now, !right);
    overall_.End("", now, !right);
    if (right) {
      // At the cap the whole cache is dropped, and those credentials are derived again on their
      // next use.
      if (verified_.size() >= kMaxRemembered) verified_.clear();
      // The cache keeps the account's user as the settings spell it, which is what Check reports
      // on later hits.
      verified_.emplace(Digest(credentials), account->user);
      by_address_.Forget(key);
      by_account_.Forget(user);
      return Verdict{Outcome::kAllowed, account->user, {}};
    }
    // Count and wait are taken under the lock; the log line is built after the lock is released.
    count = by_address_.Failures(key);
    wait =
        std::max({by_address_.Wait(key, now), by_account_.Wait(user, now), overall_.Wait("", now)});
  }
  if (settings_.log) {
    std::string line = "Autenticação recusada: usuário '" + Printable(credentials.user) +
                       "', endereço " + key + ", falhas seguidas: " + std::to_string(count);
    if (wait.count() > 0) line += ", espera de " + std::to_string(wait.count()) + " ms";
    settings_.log(line);
  }
  return Verdict{Outcome::kDenied, {}, wait};
}

}  // namespace remote
