// Who may call: the allow-list of client addresses, and HTTP Basic credentials checked against
// the accounts of the settings (password hashes, password_hash.h).
//
// A password is derived (scrypt, about a tenth of a second) only the first time a given
// credential text is seen: verified credentials are remembered by a keyed digest of their text
// (never the text itself), so a device's later calls cost one SHA-256. Wrong credentials are
// never remembered; every one is logged. Failures are counted per client address, per account
// name and over all callers (failure_holds.h); whichever keeps failing is held off (Throttled)
// for a time that doubles with each further failure. A remembered credential is never held: a
// device whose account is being guessed, or that shares its address with a guesser, goes on.
//
// Thread-safe: every member may be called from any thread.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "remote/failure_holds.h"
#include "text/address_range.h"

typedef struct evp_md_ctx_st EVP_MD_CTX;

namespace remote {

enum class AuthMode {
  kOff,         // no credentials asked; any sent are ignored
  kTransition,  // calls without credentials pass; credentials sent must be right
  kRequired,    // every call needs right credentials
};

struct Account {
  std::string user;
  std::string password_hash;
};

struct AccessSettings {
  AuthMode mode = AuthMode::kOff;
  std::vector<Account> accounts;
  // Client addresses that may connect; empty lets every address in.
  std::vector<text::AddressRange> allowed_addresses;
  // Balancers and proxies whose X-Forwarded-For names the client: every per-address control
  // (failures, sessions, the log budget) then uses the address they forwarded.
  std::vector<text::AddressRange> trusted_proxies;
  // Failures in a row from one address before it is held off, the first hold, and the longest.
  int free_failures = 5;
  std::chrono::milliseconds first_hold{250};
  std::chrono::milliseconds longest_hold{60'000};
  // A quiet address's failures are forgotten after this long.
  std::chrono::milliseconds failure_memory{900'000};
  // Failures in a row naming one account (from any address), and of all callers together,
  // before new credentials naming it, or any new credentials, are held off alike.
  int account_free_failures = 10;
  int overall_free_failures = 50;
  // Receives one line per refused credential (no password in it).
  std::function<void(const std::string&)> log;
};

struct Credentials {
  std::string user;
  std::string password;
};

// The user and password of an "Authorization: Basic ..." header value; nullopt when it is not one.
std::optional<Credentials> ParseBasicAuthorization(std::string_view header);
// "Basic " + Base64("user:password").
std::string BasicAuthorization(std::string_view user, std::string_view password);

class AccessControl {
 public:
  using Clock = std::chrono::steady_clock;

  explicit AccessControl(AccessSettings settings);

  bool enabled() const { return settings_.mode != AuthMode::kOff; }
  bool AddressAllowed(std::string_view address) const;
  // The client a request stands for: `peer`, or when `peer` is a trusted proxy, the last address
  // of its X-Forwarded-For that is not one (an unreadable header leaves `peer`).
  std::string ClientAddress(const std::string& peer, std::string_view forwarded_for) const;

  enum class Outcome {
    kAllowed,    // `account` holds the user ("" for a call without credentials in transition)
    kMissing,    // no credentials where they are required
    kDenied,     // wrong credentials; answer after `wait`
    kThrottled,  // the address is held off for `wait`; nothing was checked
  };
  struct Verdict {
    Outcome outcome = Outcome::kAllowed;
    std::string account;
    std::chrono::milliseconds wait{0};
  };

  // The verdict when it needs no password derivation (off, missing, held off, remembered);
  // nullopt when Verify must run, which it then must (the attempt is counted as under way).
  // Cheap: fit for a network thread.
  std::optional<Verdict> Check(std::string_view address,
                               const std::optional<Credentials>& credentials);
  // Derives and compares the password (slow: run it on a worker), remembers a success, and
  // counts, logs and holds off a failure.
  Verdict Verify(std::string_view address, const Credentials& credentials);

  // For tests: the clock the holds are measured with.
  void set_clock(std::function<Clock::time_point()> clock) { clock_ = std::move(clock); }

 private:
  std::string Digest(const Credentials& credentials) const;
  Clock::time_point Now() const { return clock_ ? clock_() : Clock::now(); }

  const AccessSettings settings_;
  unsigned char digest_key_[32];
  // SHA-256 with the key already absorbed, made once: each digest copies it and adds the
  // credentials (no algorithm look-up per request).
  std::shared_ptr<EVP_MD_CTX> keyed_;
  std::function<Clock::time_point()> clock_;
  std::mutex mutex_;
  std::unordered_map<std::string, std::string> verified_;  // digest -> user
  FailureHolds by_address_;
  FailureHolds by_account_;  // by the user name in lower case
  FailureHolds overall_;     // one key, ""
};

}  // namespace remote
