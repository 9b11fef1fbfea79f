/*
 * Checks the Cipher that turns text into upper-case hexadecimal and back. Crypt with "C" and "D"
 * must round-trip any text, and the output is two digits for an offset plus two per UTF-16 code
 * unit. Each Encipher call draws a new offset, and malformed input or another key must not
 * decipher. Most tests use the built-in key; one passes its own key and offset source to the
 * constructor.
 */
#include "infra/cipher.h"

#include <gtest/gtest.h>

#include <set>

namespace infra {
namespace {

TEST(CipherTest, RoundTripsEveryTextOfCodesOneTo254) {
  // Code points 1 to 254 as UTF-8; starting at 1 keeps a NUL out of the text.
  std::string all_latin1;
  for (unsigned code = 1; code <= 254; ++code) {
    if (code < 0x80) {
      all_latin1 += static_cast<char>(code);
    } else {
      // Two-byte UTF-8 for 0x80 and up: 0xE7 gives 0xC0|3 = 0xC3, then 0x80|0x27 = 0xA7.
      all_latin1 += static_cast<char>(0xC0 | (code >> 6));
      all_latin1 += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  const std::string cases[] = {
      "a",
      "USUARIO",
      "sqlite:/var/lib/syncserver/erp.db",
      "Usuário ção ÁÉÍÓÚ",
      std::string(300, 'x'),  // longer than the key: it is used cyclically
      all_latin1,
  };
  Cipher cipher;
  for (const std::string& plain : cases) {
    std::string enciphered = cipher.Crypt("C", plain);
    EXPECT_EQ(cipher.Crypt("D", enciphered), plain) << plain;
  }
}

TEST(CipherTest, EnciphersUtf16CodeUnitsAsTwoUpperCaseHexDigitsEach) {
  Cipher cipher;
  EXPECT_EQ(cipher.Encipher("abc").size(), 2u + 2 * 3);
  EXPECT_EQ(cipher.Encipher("ção").size(), 2u + 2 * 3);  // 3 units, 5 UTF-8 bytes
  EXPECT_EQ(cipher.Encipher("a😀").size(), 2u + 2 * 3);   // a surrogate pair is two units
  for (char c : cipher.Encipher("Usuário")) EXPECT_TRUE(isdigit(c) || (c >= 'A' && c <= 'F'));
}

TEST(CipherTest, KnownVectorWithFixedOffset) {
  // key "A" (65), R = 0x10: v = (97 + 16) mod 255 = 113, 113 XOR 65 = 48 = 0x30.
  Cipher cipher("A", [] { return uint8_t{0x10}; });
  // The leading 10 is the offset and 30 the one enciphered unit: two digits plus two per unit.
  EXPECT_EQ(cipher.Encipher("a"), "1030");
  EXPECT_EQ(cipher.Decipher("1030"), "a");
  // The key restarts at its first character on every call.
  EXPECT_EQ(cipher.Encipher("aa"), cipher.Encipher("aa"));
}

TEST(CipherTest, EveryEncipherDrawsAFreshOffset) {
  Cipher cipher;
  std::set<std::string> seen;
  for (int i = 0; i < 8; ++i) {
    std::string enciphered = cipher.Encipher("CONEXAO");
    EXPECT_EQ(cipher.Crypt("D", enciphered), "CONEXAO");
    seen.insert(enciphered);
  }
  // Eight identical outputs would mean every call drew the same offset; two or more distinct texts
  // show it changes between calls.
  EXPECT_GT(seen.size(), 1u);
}

TEST(CipherTest, ActionsAndEdges) {
  Cipher cipher;
  std::string good = cipher.Encipher("PASS");
  std::string lower = good;
  for (char& c : lower) c = static_cast<char>(tolower(c));
  struct Case {
    const char* name;
    std::string action;
    std::string src;
    std::string expected;
  };
  // Actions compare case-sensitively, so "c", "d" or any other word give empty text rather than an
  // error. A trailing odd digit is dropped, and lower-case hex is accepted.
  const Case cases[] = {
      {"lower-case encipher action", "c", "PASS", ""},
      {"lower-case decipher action", "d", good, ""},
      {"unknown action", "X", "PASS", ""},
      {"empty source enciphers to empty", "C", "", ""},
      {"empty source deciphers to empty", "D", "", ""},
      {"odd length ignores the last character", "D", good + "7", "PASS"},
      {"lower-case hexadecimal digits", "D", lower, "PASS"},
  };
  for (const Case& c : cases) EXPECT_EQ(cipher.Crypt(c.action, c.src), c.expected) << c.name;
}

TEST(CipherTest, TextThatIsNotEncipheredFailsToDecipher) {
  Cipher cipher;
  // "1G30" holds a non-hex digit, "10" an offset with no unit, "1" is shorter than an offset and
  // "10 3" holds a space. Unlike the empty source, each is refused.
  for (const char* text : {"CONEXAO", "1G30", "10", "1", "10 3"}) {
    EXPECT_FALSE(cipher.Decipher(text).has_value()) << text;
    EXPECT_THROW(cipher.Crypt("D", text), std::invalid_argument) << text;
  }
}

TEST(CipherTest, KeysMustMatch) {
  Cipher built_in;
  Cipher other("OTHERKEY123");
  // Another key gives either no value or different text, so both ends must share one key.
  EXPECT_NE(other.Decipher(built_in.Encipher("USUARIO")), "USUARIO");
  EXPECT_EQ(other.Decipher(other.Encipher("USUARIO")), "USUARIO");
}

TEST(CipherTest, BuiltInKeyHasTheRequiredComposition) {
  int upper = 0, digits = 0, bracket = 0;
  for (char c : kDefaultCipherKey) {
    upper += c >= 'A' && c <= 'Z';
    digits += c >= '0' && c <= '9';
    bracket += c == '[';
  }
  // 79 + 18 + 1 = 98, so the key holds only upper-case letters, digits and a single '['.
  EXPECT_EQ(kDefaultCipherKey.size(), 98u);
  EXPECT_EQ(upper, 79);
  EXPECT_EQ(digits, 18);
  EXPECT_EQ(bracket, 1);
}

}  // namespace
}  // namespace infra
