/*
 * Checks DerivePorts, which reads a port text into three ports. In the cases, http is the number
 * kept to its low 16 bits, ds_port is the text with "213" appended, and tcp is the text with "212"
 * appended, kept to 16 bits.
 */
#include "service/ports.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace service {
namespace {

TEST(DerivePortsTest, ConcatenatesAndKeepsTheLow16Bits) {
  struct Case {
    const char* text;
    uint16_t http;
    int64_t ds_port;
    uint16_t tcp;
  };
  const Case cases[] = {
      {"211", 211, 211213, 14604},  // 211212 mod 65536
      {"8", 8, 8213, 8212},
      {"8080", 8080, 8080213, 19284},
      {"70000", 4464, 70000213, 7764},  // the HTTP port wraps as well
  };
  for (const Case& c : cases) {
    Ports ports = DerivePorts(c.text);
    EXPECT_EQ(ports.http, c.http) << c.text;
    EXPECT_EQ(ports.ds_port, c.ds_port) << c.text;
    EXPECT_EQ(ports.tcp, c.tcp) << c.text;
  }
}

TEST(DerivePortsTest, TextThatIsNotADecimalIntegerFails) {
  // The cases are empty text, letters, an inner space, a hex prefix, a trailing letter and an
  // eight-digit number.
  for (const char* text : {"", "abc", "21 1", "0x10", "211a", "99999999"}) {
    EXPECT_THROW(DerivePorts(text), std::invalid_argument) << text;
  }
}

}  // namespace
}  // namespace service
