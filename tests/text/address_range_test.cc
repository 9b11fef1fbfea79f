/*
 * Checks address ranges in two steps. First it parses single ranges and tests membership across
 * IPv4, IPv6 and IPv4-mapped IPv6 addresses. Then it reads comma-separated lists, where one bad
 * entry rejects the whole list.
 */
#include "text/address_range.h"

#include <gtest/gtest.h>

namespace text {
namespace {

TEST(AddressRangeTest, MatchesAddressesInsideTheRangeOnly) {
  struct Case {
    const char* range;
    const char* address;
    bool inside;
  };
  const Case cases[] = {
      {"10.0.0.0/8", "10.200.3.4", true},
      {"10.0.0.0/8", "11.0.0.1", false},
      {"192.168.1.7", "192.168.1.7", true},  // a bare address is a /32
      {"192.168.1.7", "192.168.1.8", false},
      {"192.168.1.0/25", "192.168.1.127", true},  // a prefix that ends inside a byte
      {"192.168.1.0/25", "192.168.1.128", false},
      {"0.0.0.0/0", "203.0.113.9", true},
      {"10.0.0.0/8", "::ffff:10.1.2.3", true},  // IPv4 seen through a mapped IPv6 address
      {"fd00::/8", "fd12::1", true},
      {"fd00::/8", "fe80::1", false},
      {"10.0.0.0/8", "fd00::a00:1", false},  // families never mix
      {"10.0.0.0/8", "not an address", false},
  };
  for (const Case& c : cases) {
    auto range = AddressRange::Parse(c.range);
    // ASSERT ends the test at the first range that fails to parse, so Contains is never called on
    // an empty result.
    ASSERT_TRUE(range) << c.range;
    EXPECT_EQ(range->Contains(c.address), c.inside) << c.range << " " << c.address;
  }
}

TEST(AddressRangeTest, ListsAreCommaSeparatedAndAnyBadEntryIsNamed) {
  AddressRangesRead read = ParseAddressRanges(" 10.0.0.0/8, 127.0.0.1 ,::1");
  ASSERT_EQ(read.error, "");
  EXPECT_EQ(read.ranges.size(), 3u);
  EXPECT_TRUE(AddressAllowed(read.ranges, "127.0.0.1"));
  EXPECT_FALSE(AddressAllowed(read.ranges, "127.0.0.2"));
  EXPECT_TRUE(AddressAllowed({}, "198.51.100.1"));  // no list: every address

  // An empty item between commas is refused as well. A bad entry anywhere leaves ranges empty
  // rather than keeping the good entries.
  for (const char* bad :
       {"10.0.0.0/33", "10.0.0/8", "10.0.0.0/", "::1/129", "host.example", "10.0.0.0/8,,x"}) {
    AddressRangesRead wrong = ParseAddressRanges(bad);
    EXPECT_NE(wrong.error, "") << bad;
    EXPECT_TRUE(wrong.ranges.empty()) << bad;
  }
  EXPECT_EQ(ParseAddressRanges("").ranges.size(), 0u);
}

}  // namespace
}  // namespace text
