/*
 * Checks the UTF-8 helpers. DecodeUtf8 reads one character at a byte offset and reports its code
 * point, length and validity. Utf8Characters and Utf8CharacterCount split text, with each invalid
 * byte counted as a character of its own. AppendUtf8 encodes code points that decode back
 * unchanged.
 */
#include "text/utf8.h"

#include <gtest/gtest.h>

namespace text {
namespace {

struct DecodeCase {
  const char* name;
  std::string bytes;
  // For an invalid start this holds the raw first byte, as the cases show with 0xC0 for the
  // overlong C0 AF.
  char32_t code_point;  // of the first character
  size_t length;
  bool valid;
};

TEST(Utf8Test, DecodesWellFormedCharactersAndRejectsTheRest) {
  // Rejected cases are lone continuation bytes, overlong forms, the surrogates D800 to DFFF and
  // anything above 10FFFF. Leads F5 and up, truncated sequences and a bad follow-on byte are
  // rejected too. Every rejection has length 1, so decoding resumes at the very next byte.
  const DecodeCase cases[] = {
      {"ascii", "A", U'A', 1, true},
      {"nul", std::string(1, '\0'), 0, 1, true},
      {"two bytes", "ç", 0xE7, 2, true},
      {"smallest two bytes", "\xC2\x80", 0x80, 2, true},
      {"three bytes", "€", 0x20AC, 3, true},
      {"line separator", "\xE2\x80\xA8", 0x2028, 3, true},
      {"last below surrogates", "\xED\x9F\xBF", 0xD7FF, 3, true},
      {"four bytes", "😀", 0x1F600, 4, true},
      {"largest code point", "\xF4\x8F\xBF\xBF", 0x10FFFF, 4, true},
      {"stray continuation", "\x80", 0x80, 1, false},
      {"overlong two bytes", "\xC0\xAF", 0xC0, 1, false},
      {"overlong C1", "\xC1\xBF", 0xC1, 1, false},
      {"overlong three bytes", "\xE0\x9F\xBF", 0xE0, 1, false},
      {"overlong four bytes", "\xF0\x8F\xBF\xBF", 0xF0, 1, false},
      {"high surrogate", "\xED\xA0\x80", 0xED, 1, false},
      {"low surrogate", "\xED\xBF\xBF", 0xED, 1, false},
      {"above U+10FFFF", "\xF4\x90\x80\x80", 0xF4, 1, false},
      {"lead F5", "\xF5\x80\x80\x80", 0xF5, 1, false},
      {"lead FF", "\xFF", 0xFF, 1, false},
      {"truncated two bytes", "\xC3", 0xC3, 1, false},
      {"truncated four bytes", "\xF0\x9F\x98", 0xF0, 1, false},
      {"lead before ASCII", "\xC3\x41", 0xC3, 1, false},  // "\xC3" then "A"
      {"bad third byte", "\xE2\x82\x41", 0xE2, 1, false},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Utf8Char decoded = DecodeUtf8(c.bytes, 0);
    EXPECT_EQ(decoded.code_point, c.code_point);
    EXPECT_EQ(decoded.length, c.length);
    EXPECT_EQ(decoded.valid, c.valid);
    // Each case holds one character, so IsUtf8 is true only when that character is valid and
    // covers all the bytes.
    EXPECT_EQ(IsUtf8(c.bytes), c.valid && c.length == c.bytes.size());
  }
}

TEST(Utf8Test, InvalidBytesAreCharactersOfTheirOwn) {
  // A truncated lead byte never swallows the ASCII after it.
  const std::string bytes = std::string("a\xC3") + "b€\xF0\x9F\x98";
  const std::vector<std::string_view> expected = {"a", "\xC3", "b", "€", "\xF0", "\x9F", "\x98"};
  EXPECT_EQ(Utf8Characters(bytes), expected);
  EXPECT_EQ(Utf8CharacterCount(bytes), expected.size());
  EXPECT_EQ(DecodeUtf8(bytes, 3).code_point, 0x20ACu);
  EXPECT_TRUE(Utf8Characters("").empty());
  // Five characters in six bytes, since ç takes two.
  EXPECT_EQ(Utf8CharacterCount("Março"), 5u);
}

TEST(Utf8Test, EncodesEveryLengthAndRoundTrips) {
  // The cases sit on each length's edges: 7F and 80 split one from two bytes, and 7FF and 800
  // split two from three. Four bytes run from 10000 to 10FFFF.
  const std::pair<char32_t, std::string> cases[] = {
      {U'A', "A"},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0xE7, "ç"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0x20AC, "€"},
      {0xFFFD, "\xEF\xBF\xBD"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const auto& [code_point, bytes] : cases) {
    std::string out;
    AppendUtf8(out, code_point);
    EXPECT_EQ(out, bytes) << static_cast<uint32_t>(code_point);
    const Utf8Char back = DecodeUtf8(out, 0);
    EXPECT_TRUE(back.valid);
    EXPECT_EQ(back.code_point, code_point);
  }
  EXPECT_EQ(std::string(kReplacementUtf8), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace text
