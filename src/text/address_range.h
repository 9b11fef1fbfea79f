// Client address ranges in CIDR notation ("10.0.0.0/8", "192.168.1.7", "fd00::/8"), for the
// allow-list of the transports. An IPv4 client seen through an IPv4-mapped IPv6 address
// (::ffff:a.b.c.d) matches IPv4 ranges.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace text {

struct AddressRange {
  bool v6 = false;
  std::array<unsigned char, 16> bytes{};  // the network's address (v4 in the first 4 bytes)
  int prefix = 0;                         // leading bits that must match

  // nullopt for text that is not a numeric address with an optional "/bits" within the family.
  static std::optional<AddressRange> Parse(std::string_view text);
  bool Contains(std::string_view address) const;
};

// A comma-separated list of ranges; `error` names the first entry that is not one.
struct AddressRangesRead {
  std::vector<AddressRange> ranges;
  std::string error;
};
[[nodiscard]] AddressRangesRead ParseAddressRanges(std::string_view list);

// True when `ranges` is empty (no allow-list) or one of them holds `address`.
bool AddressAllowed(const std::vector<AddressRange>& ranges, std::string_view address);

}  // namespace text
