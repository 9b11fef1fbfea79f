// Credentials, password hashes and the hold-off of failing addresses, without sockets.
#include "remote/access.h"

#include <gtest/gtest.h>

#include "remote/password_hash.h"
#include "text/address_range.h"

namespace remote {
namespace {

using namespace std::chrono_literals;
using Outcome = AccessControl::Outcome;

// Cheap hashes: the cost is part of the stored text, so verification follows it.
constexpr int kTestCost = 10;

TEST(PasswordHashTest, VerifiesOnlyTheRightPasswordAndOnlyOurForm) {
  std::string stored = HashPassword("s3nha ç", kTestCost);
  EXPECT_TRUE(IsPasswordHash(stored));
  EXPECT_TRUE(VerifyPassword("s3nha ç", stored));
  EXPECT_FALSE(VerifyPassword("s3nha c", stored));
  EXPECT_FALSE(VerifyPassword("", stored));
  EXPECT_NE(HashPassword("s3nha ç", kTestCost), stored);  // a fresh salt each time
  EXPECT_EQ(stored.find("s3nha"), std::string::npos);

  std::string tampered = stored;
  tampered.back() = tampered.back() == '0' ? '1' : '0';
  for (const std::string& bad :
       {std::string("s3nha ç"), std::string(""), tampered.substr(0, tampered.size() - 1),
        std::string("scrypt$40$8$1$00$00"),  // a cost beyond what we accept
        std::string("bcrypt$10$8$1$00$00")}) {
    EXPECT_FALSE(VerifyPassword("s3nha ç", bad)) << bad;
  }
  EXPECT_FALSE(VerifyPassword("s3nha ç", tampered));
}

TEST(BasicAuthorizationTest, ReadsTheSchemeDevicesSend) {
  auto both = ParseBasicAuthorization(BasicAuthorization("vendedor", "a:b"));
  ASSERT_TRUE(both);
  EXPECT_EQ(both->user, "vendedor");
  EXPECT_EQ(both->password, "a:b");                    // the user ends at the first colon
  auto lower = ParseBasicAuthorization("basic dTpw");  // "u:p", scheme in any case
  ASSERT_TRUE(lower);
  EXPECT_EQ(lower->user, "u");
  for (const char* bad : {"", "Bearer dTpw", "Basic !!!", "Basic dXNlcg=="}) {  // last: no colon
    EXPECT_FALSE(ParseBasicAuthorization(bad)) << bad;
  }
}

class AccessControlTest : public testing::Test {
 protected:
  AccessControl Make(AuthMode mode, std::function<void(AccessSettings&)> adjust = {}) {
    AccessSettings settings;
    settings.mode = mode;
    settings.accounts = {{"ana", HashPassword("certa", kTestCost)}};
    settings.free_failures = 2;
    settings.first_hold = 100ms;
    settings.longest_hold = 350ms;
    settings.failure_memory = 10s;
    settings.log = [this](const std::string& line) { log_.push_back(line); };
    if (adjust) adjust(settings);
    return AccessControl(std::move(settings));
  }
  // Check, then Verify when Check cannot decide.
  AccessControl::Verdict Judge(AccessControl& access, std::optional<Credentials> credentials,
                               const std::string& address = "10.0.0.1") {
    if (auto verdict = access.Check(address, credentials)) return *verdict;
    return access.Verify(address, *credentials);
  }
  std::vector<std::string> log_;
};

TEST_F(AccessControlTest, ModesDecideWhatACallWithoutOrWithCredentialsGets) {
  const Credentials right{"ana", "certa"};
  const Credentials wrong{"ana", "errada"};
  const Credentials stranger{"bia", "certa"};
  struct Case {
    AuthMode mode;
    std::optional<Credentials> credentials;
    Outcome outcome;
    std::string account;
  };
  const Case cases[] = {
      {AuthMode::kOff, std::nullopt, Outcome::kAllowed, ""},
      {AuthMode::kOff, wrong, Outcome::kAllowed, ""},  // ignored when off
      {AuthMode::kTransition, std::nullopt, Outcome::kAllowed, ""},
      {AuthMode::kTransition, right, Outcome::kAllowed, "ana"},
      {AuthMode::kTransition, wrong, Outcome::kDenied, ""},
      {AuthMode::kRequired, std::nullopt, Outcome::kMissing, ""},
      {AuthMode::kRequired, right, Outcome::kAllowed, "ana"},
      {AuthMode::kRequired, wrong, Outcome::kDenied, ""},
      {AuthMode::kRequired, stranger, Outcome::kDenied, ""},
  };
  for (const Case& c : cases) {
    AccessControl access = Make(c.mode);
    AccessControl::Verdict verdict = Judge(access, c.credentials);
    EXPECT_EQ(verdict.outcome, c.outcome) << int(c.mode);
    EXPECT_EQ(verdict.account, c.account) << int(c.mode);
  }
}

TEST_F(AccessControlTest, VerifiedCredentialsAreRememberedWrongOnesNever) {
  AccessControl access = Make(AuthMode::kRequired);
  EXPECT_FALSE(access.Check("10.0.0.1", Credentials{"ana", "certa"}));
  EXPECT_EQ(access.Verify("10.0.0.1", {"ana", "certa"}).outcome, Outcome::kAllowed);
  auto again = access.Check("10.0.0.2", Credentials{"ana", "certa"});
  ASSERT_TRUE(again);  // no second derivation, from any address
  EXPECT_EQ(again->account, "ana");
  EXPECT_EQ(access.Verify("10.0.0.1", {"ana", "errada"}).outcome, Outcome::kDenied);
  EXPECT_FALSE(access.Check("10.0.0.1", Credentials{"ana", "errada"}));
}

TEST_F(AccessControlTest, FailuresAreLoggedAndHoldOffTheirAddress) {
  AccessControl access = Make(AuthMode::kRequired);
  auto now = AccessControl::Clock::now();
  access.set_clock([&] { return now; });
  const Credentials wrong{"ana", "x"};
  // Two free failures, then holds of 100, 200 and (capped) 350 ms.
  const std::chrono::milliseconds holds[] = {0ms, 0ms, 100ms, 200ms, 350ms, 350ms};
  for (auto hold : holds) {
    AccessControl::Verdict verdict = Judge(access, wrong);
    EXPECT_EQ(verdict.outcome, Outcome::kDenied);
    EXPECT_EQ(verdict.wait, hold);
    now += hold;
  }
  EXPECT_EQ(Judge(access, wrong).wait, 350ms);
  // While held, even the right password is not looked at; other addresses are unaffected.
  EXPECT_EQ(Judge(access, Credentials{"ana", "certa"}).outcome, Outcome::kThrottled);
  EXPECT_EQ(Judge(access, Credentials{"ana", "certa"}, "10.0.0.2").outcome, Outcome::kAllowed);
  ASSERT_EQ(log_.size(), 7u);
  EXPECT_EQ(log_[0], "Autenticação recusada: usuário 'ana', endereço 10.0.0.1, falhas seguidas: 1");
  EXPECT_EQ(log_[2],
            "Autenticação recusada: usuário 'ana', endereço 10.0.0.1, falhas seguidas: 3, espera "
            "de 100 ms");
  // An unknown user is refused alike, and cannot forge a line of the log.
  EXPECT_EQ(Judge(access, Credentials{"ana\nforjada", "x"}, "10.0.0.3").outcome, Outcome::kDenied);
  EXPECT_EQ(log_.back(),
            "Autenticação recusada: usuário 'ana?forjada', endereço 10.0.0.3, falhas seguidas: 1");

  // A verified credential is never held; its success forgets the failures, and so does a quiet
  // spell.
  EXPECT_EQ(Judge(access, Credentials{"ana", "certa"}).outcome, Outcome::kAllowed);
  EXPECT_EQ(Judge(access, wrong).wait, 0ms);
  EXPECT_EQ(Judge(access, wrong).wait, 0ms);
  EXPECT_EQ(Judge(access, wrong).wait, 100ms);
  now += 11s;
  EXPECT_EQ(Judge(access, wrong).wait, 0ms);
}

TEST_F(AccessControlTest, GuessesMeetAccountAndOverallBudgetsButNotAKnownCredential) {
  AccessControl access = Make(AuthMode::kRequired, [](AccessSettings& settings) {
    settings.account_free_failures = 2;
    settings.overall_free_failures = 4;
  });
  auto now = AccessControl::Clock::now();
  access.set_clock([&] { return now; });
  const Credentials right{"ana", "certa"};
  ASSERT_EQ(Judge(access, right, "10.9.9.9").outcome, Outcome::kAllowed);
  // Three guesses at "ana" from three addresses: the account is held off, from every address.
  for (const char* address : {"10.0.0.1", "10.0.0.2", "10.0.0.3"}) {
    EXPECT_EQ(Judge(access, Credentials{"ANA", "x"}, address).outcome, Outcome::kDenied);
  }
  EXPECT_EQ(Judge(access, Credentials{"ana", "y"}, "10.0.0.4").outcome, Outcome::kThrottled);
  // Two more at other names reach the overall budget: every new credential waits.
  EXPECT_EQ(Judge(access, Credentials{"bia", "x"}, "10.0.0.5").outcome, Outcome::kDenied);
  EXPECT_EQ(Judge(access, Credentials{"caio", "x"}, "10.0.0.6").outcome, Outcome::kDenied);
  EXPECT_EQ(Judge(access, Credentials{"davi", "x"}, "10.0.0.7").outcome, Outcome::kThrottled);
  // The device that already proved its credential goes on, from its own or a guesser's address.
  EXPECT_EQ(Judge(access, right, "10.9.9.9").outcome, Outcome::kAllowed);
  EXPECT_EQ(Judge(access, right, "10.0.0.1").outcome, Outcome::kAllowed);
}

TEST_F(AccessControlTest, GuessesBeingCheckedCountAgainstTheFreeFailures) {
  AccessControl access = Make(AuthMode::kRequired);
  // Two derivations under way from one address (free_failures = 2): a third is not started.
  EXPECT_FALSE(access.Check("10.0.0.1", Credentials{"ana", "a"}));
  EXPECT_FALSE(access.Check("10.0.0.1", Credentials{"ana", "b"}));
  auto third = access.Check("10.0.0.1", Credentials{"ana", "c"});
  ASSERT_TRUE(third);
  EXPECT_EQ(third->outcome, Outcome::kThrottled);
  EXPECT_FALSE(access.Check("10.0.0.2", Credentials{"ana", "d"}));
}

TEST_F(AccessControlTest, ForwardedAddressIsUsedOnlyFromATrustedProxy) {
  AccessControl access = Make(AuthMode::kRequired, [](AccessSettings& settings) {
    settings.trusted_proxies = text::ParseAddressRanges("10.0.0.0/8").ranges;
  });
  struct Case {
    std::string peer;
    std::string forwarded_for;
    std::string client;
  };
  const Case cases[] = {
      {"192.168.1.5", "1.2.3.4", "192.168.1.5"},  // not a proxy: its header is ignored
      {"10.0.0.1", "", "10.0.0.1"},
      {"10.0.0.1", "1.2.3.4", "1.2.3.4"},
      {"10.0.0.1", "6.6.6.6, 1.2.3.4 ,10.0.0.2", "1.2.3.4"},  // what the client wrote is skipped
      {"10.0.0.1", "10.0.0.2, 10.0.0.3", "10.0.0.1"},
      {"10.0.0.1", "not an address", "10.0.0.1"},
      {"10.0.0.1", "1.2.3.0/24", "10.0.0.1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(access.ClientAddress(c.peer, c.forwarded_for), c.client) << c.forwarded_for;
  }
}

}  // namespace
}  // namespace remote
