#include "infra/status_login.h"

#include <gtest/gtest.h>

namespace infra {
namespace {

TEST(StatusLoginTest, AMadeLoginAcceptsOnlyItsUserAndPassword) {
  std::string text = MakeStatusLogin("admin", "s3cret ç");
  EXPECT_EQ(text.find("s3cret"), std::string::npos);  // the password is never kept
  std::optional<StatusLogin> login = ParseStatusLogin(text);
  ASSERT_TRUE(login);
  EXPECT_TRUE(CheckStatusLogin(*login, "admin", "s3cret ç"));
  EXPECT_FALSE(CheckStatusLogin(*login, "admin", "s3cret"));
  EXPECT_FALSE(CheckStatusLogin(*login, "Admin", "s3cret ç"));
  EXPECT_FALSE(CheckStatusLogin(*login, "admin", ""));
  // A fresh salt each time: the same password never gives the same text.
  EXPECT_NE(MakeStatusLogin("admin", "s3cret ç"), text);
  EXPECT_THROW(MakeStatusLogin("ad:min", "x"), std::invalid_argument);
}

TEST(StatusLoginTest, MalformedSettingsAreRefused) {
  const std::string salt = "00112233445566778899aabbccddeeff";
  const std::string key(64, 'a');
  const std::string cases[] = {
      "",
      "admin",
      "admin:pbkdf2-sha256:200000:" + salt,                       // no key
      "admin:pbkdf2-sha1:200000:" + salt + ":" + key,             // another scheme
      "admin:pbkdf2-sha256:999:" + salt + ":" + key,              // too few iterations
      "admin:pbkdf2-sha256:2e5:" + salt + ":" + key,              // not a whole number
      "admin:pbkdf2-sha256:200000:" + salt + ":" + key + "00",    // key of another length
      "admin:pbkdf2-sha256:200000:0g" + salt + ":" + key,         // not hex
      "ad min:pbkdf2-sha256:200000:" + salt + ":" + key,          // a space in the user
      "admin:pbkdf2-sha256:200000:" + salt + ":" + key + ":more"  // a sixth part
  };
  for (const std::string& text : cases) EXPECT_FALSE(ParseStatusLogin(text)) << text;
  EXPECT_TRUE(ParseStatusLogin("admin:pbkdf2-sha256:200000:" + salt + ":" + key));
}

}  // namespace
}  // namespace infra
