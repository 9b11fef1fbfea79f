/*
 * Checks the media Base64 encoder and decoder against known vectors, through round trips of every
 * length from 0 to 199 bytes at several line widths, for MIME line breaking, and for which
 * malformed inputs the decoder accepts or refuses. Each vector is checked in both directions
 * separately, so a mistake shared by encoder and decoder still fails.
 */
#include "media/base64.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace media {
namespace {

TEST(Base64, KnownVectors) {
  // The last input is built with an explicit length of 3 so its leading NUL byte is kept.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\x00\xff\xfe", 3), "AP/+"},
  };
  for (const auto& [plain, encoded] : cases) {
    EXPECT_EQ(EncodeBase64(plain), encoded);
    EXPECT_EQ(DecodeBase64(encoded), plain);
  }
}

TEST(Base64, MimeLinesAre76CharactersWithCrLf) {
  std::string data(1000, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
  std::string text = EncodeBase64Mime(data);
  size_t start = 0;
  size_t lines = 0;
  while (true) {
    size_t end = text.find("\r\n", start);
    std::string line = text.substr(start, end == std::string::npos ? end : end - start);
    ++lines;
    if (end == std::string::npos) {
      EXPECT_LE(line.size(), 76u);
      EXPECT_GT(line.size(), 0u);
      break;
    }
    EXPECT_EQ(line.size(), 76u);
    start = end + 2;
  }
  // 1000 bytes are 334 groups of three, so 1336 characters: 17 full lines of 76 and a last line of
  // 44, 18 lines in all.
  EXPECT_EQ(lines, (1336 + 75) / 76);  // 1000 bytes -> 1336 characters
  EXPECT_EQ(text.find("\r\n"), 76u);
  EXPECT_NE(text.substr(text.size() - 2), "\r\n");  // no break after the last line
  EXPECT_EQ(DecodeBase64(text), data);
  // Exactly one full line: no break at all.
  EXPECT_EQ(EncodeBase64Mime(std::string(57, 'x')).find('\r'), std::string::npos);
}

TEST(Base64, RoundTripsEveryLengthAndLineWidth) {
  std::mt19937 rng(7);
  for (size_t n = 0; n < 200; ++n) {
    std::string data(n, '\0');
    for (char& c : data) c = static_cast<char>(rng());
    for (size_t width : {0u, 4u, 76u}) {
      EXPECT_EQ(DecodeBase64(EncodeBase64(data, width)), data) << n << " " << width;
    }
  }
}

TEST(Base64, DecoderLeniencyAndRefusals) {
  EXPECT_EQ(DecodeBase64("Zm9v\r\nYmE="), "fooba");
  EXPECT_EQ(DecodeBase64(" Zm 9v\tYg "), "foob");
  // Six characters leave two after the first group, which still carry one byte, the 'b'.
  EXPECT_EQ(DecodeBase64("Zm9vYg"), "foob");  // padding left out
  EXPECT_EQ(DecodeBase64("Zm9vYmE"), "fooba");
  // Each refused input breaks a different rule: one or five characters leave an incomplete group,
  // padding appears mid-group or before more data, padding has the wrong count or stands alone, or
  // a byte lies outside the alphabet.
  for (const char* bad :
       {"Z", "Zm9vY", "Zm=v", "Zg==Zg==", "Zg=", "Zg===", "Zm9v!", "====", "Zm9v\x80"}) {
    EXPECT_FALSE(DecodeBase64(bad).has_value()) << bad;
  }
}

}  // namespace
}  // namespace media
