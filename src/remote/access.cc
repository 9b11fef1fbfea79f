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
// Addresses whose failures are counted; beyond it the quiet ones are forgotten first.
constexpr size_t kMaxFailingAddresses = 10'000;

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
  for (char c : user.substr(0, 64)) shown += (c >= ' ' && c <= '~') ? c : '?';
  return shown;
}

}  // namespace

std::optional<Credentials> ParseBasicAuthorization(std::string_view header) {
  while (!header.empty() && header.front() == ' ') header.remove_prefix(1);
  if (!IEqualsPrefix(header, "basic ")) return std::nullopt;
  header.remove_prefix(6);
  std::optional<std::string> decoded = media::DecodeBase64(header);
  if (!decoded) return std::nullopt;
  size_t colon = decoded->find(':');
  if (colon == std::string::npos) return std::nullopt;
  return Credentials{decoded->substr(0, colon), decoded->substr(colon + 1)};
}

std::string BasicAuthorization(std::string_view user, std::string_view password) {
  std::string plain(user);
  plain += ':';
  plain += password;
  return "Basic " + media::EncodeBase64(plain);
}

AccessControl::AccessControl(AccessSettings settings) : settings_(std::move(settings)) {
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

std::string AccessControl::Digest(const Credentials& credentials) const {
  // key || length-prefixed user || password: no two credentials share an input.
  thread_local std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                               EVP_MD_CTX_free);
  const std::string length = std::to_string(credentials.user.size()) + ':';
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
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
  if (settings_.mode == AuthMode::kOff) return Verdict{};
  if (!credentials) {
    if (settings_.mode == AuthMode::kTransition) return Verdict{};
    return Verdict{Outcome::kMissing, {}, {}};
  }
  std::string digest = Digest(*credentials);
  std::lock_guard lock(mutex_);
  if (auto it = failures_.empty() ? failures_.end() : failures_.find(std::string(address));
      it != failures_.end()) {
    auto now = Now();
    if (now < it->second.held_until) {
      auto wait = std::chrono::ceil<std::chrono::milliseconds>(it->second.held_until - now);
      return Verdict{Outcome::kThrottled, {}, wait};
    }
  }
  if (auto it = verified_.find(digest); it != verified_.end()) {
    if (!failures_.empty()) failures_.erase(std::string(address));
    return Verdict{Outcome::kAllowed, it->second, {}};
  }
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
  bool right = VerifyPassword(credentials.password, account ? account->password_hash : kDecoy) &&
               account != nullptr;
  std::string key(address);
  std::chrono::milliseconds wait{0};
  int count = 0;
  {
    std::lock_guard lock(mutex_);
    if (right) {
      if (verified_.size() >= kMaxRemembered) verified_.clear();
      verified_.emplace(Digest(credentials), account->user);
      failures_.erase(key);
      return Verdict{Outcome::kAllowed, account->user, {}};
    }
    auto now = Now();
    if (failures_.size() >= kMaxFailingAddresses && !failures_.contains(key)) {
      std::erase_if(failures_, [&](const auto& entry) {
        return now - entry.second.last > settings_.failure_memory;
      });
      if (failures_.size() >= kMaxFailingAddresses) failures_.erase(failures_.begin());
    }
    Failures& failures = failures_[key];
    if (failures.count > 0 && now - failures.last > settings_.failure_memory) failures.count = 0;
    count = ++failures.count;
    failures.last = now;
    if (int over = count - settings_.free_failures; over > 0) {
      wait = settings_.longest_hold;
      if (over <= 20) {
        wait = std::min(settings_.longest_hold, settings_.first_hold * (1 << (over - 1)));
      }
      failures.held_until = now + wait;
    }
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
