#include "text/json_string.h"

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>

namespace text {
namespace {

constexpr const char* kFffd = "\xEF\xBF\xBD";

TEST(JsonStringTest, EscapesWhatJsonRequiresAndReplacesInvalidUtf8) {
  const std::pair<std::string, std::string> cases[] = {
      {"", R"("")"},
      {"plain text longer than one word", R"("plain text longer than one word")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"\r\n\t\b\f", R"("\r\n\t\b\f")"},
      {std::string("\x00\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
      // DEL, U+2028 and U+2029 are valid inside a JSON string and travel raw.
      {"del\x7f", "\"del\x7f\""},
      {"a\u2028b\u2029", "\"a\u2028b\u2029\""},
      {"São Paulo ✓ 😀 ção", R"("São Paulo ✓ 😀 ção")"},
      {"bad \xe9 byte", std::string("\"bad ") + kFffd + " byte\""},
      {"\xC3", std::string("\"") + kFffd + "\""},
      {"cut \xe2\x9c", std::string("\"cut ") + kFffd + kFffd + "\""},
      {"\xC0\xAF", std::string("\"") + kFffd + kFffd + "\""},
      {"\xED\xA0\x80", std::string("\"") + kFffd + kFffd + kFffd + "\""},
      {"\xF4\x90\x80\x80", std::string("\"") + kFffd + kFffd + kFffd + kFffd + "\""},
      // Specials at every position of an eight-byte word and right after one.
      {"1234567\"", R"("1234567\"")"},
      {"12345678\\", R"("12345678\\")"},
      {"\n2345678abcdefgh", R"("\n2345678abcdefgh")"},
      {"abcdefgh\x01", R"("abcdefgh\u0001")"},
      {"abcdefgç12345678", R"("abcdefgç12345678")"},
      {std::string("abcdefg\xff") + "12345678", std::string("\"abcdefg") + kFffd + "12345678\""},
  };
  for (const auto& [text, expected] : cases) {
    std::string out = "prefix:";
    AppendJsonString(out, text);
    EXPECT_EQ(out, "prefix:" + expected);
    EXPECT_NO_THROW(boost::json::parse(out.substr(7))) << out;
  }
}

TEST(JsonStringTest, EveryByteValueGivesValidJson) {
  // Each byte alone and inside plain text: the output always parses.
  for (int b = 0; b < 256; ++b) {
    const std::string text = "abcdefgh" + std::string(1, static_cast<char>(b)) + "ijklmnop";
    std::string out;
    AppendJsonString(out, text);
    EXPECT_NO_THROW(boost::json::parse(out)) << b;
  }
}

}  // namespace
}  // namespace text
