/*
 * Parses allow-list entries into a family flag, 16 address bytes and a prefix length, and tests
 * client address texts against them. ReadAddress is the one reader for both range texts and client
 * addresses. An IPv4-mapped IPv6 client is therefore folded to IPv4 bytes the same way on both
 * sides and compares equal to an IPv4 range. ParseAddressRanges builds the list and AddressAllowed
 * checks a client against it.
 */
#include "text/address_range.h"

#include <arpa/inet.h>

#include <charconv>
#include <cstring>

namespace text {
namespace {

// The client address as family and bytes; IPv4-mapped IPv6 addresses become IPv4.
bool ReadAddress(std::string_view text, bool& v6, std::array<unsigned char, 16>& bytes) {
  // inet_pton needs a NUL-terminated string, and a string_view slice such as the part before '/'
  // has none, so the text is copied.
  std::string copy(text);
  // Zero-filled so that the unused 12 bytes of an IPv4 address are zero and compare equal in
  // Contains.
  bytes.fill(0);
  if (inet_pton(AF_INET, copy.c_str(), bytes.data()) == 1) {
    v6 = false;
    return true;
  }
  if (inet_pton(AF_INET6, copy.c_str(), bytes.data()) != 1) return false;
  static constexpr unsigned char kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
  if (std::memcmp(bytes.data(), kMapped, sizeof kMapped) == 0) {
    // Moves the last four bytes to the front and clears the rest, giving the same layout
    // inet_pton(AF_INET) produces for the dotted form.
    std::memmove(bytes.data(), bytes.data() + 12, 4);
    std::memset(bytes.data() + 4, 0, 12);
    v6 = false;
  } else {
    v6 = true;
  }
  return true;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

std::optional<AddressRange> AddressRange::Parse(std::string_view text) {
  text = Trim(text);
  size_t slash = text.find('/');
  AddressRange range;
  if (!ReadAddress(text.substr(0, slash), range.v6, range.bytes)) return std::nullopt;
  int bits = range.v6 ? 128 : 32;
  // Without "/bits" the range is one host: all 32 or 128 bits must match.
  range.prefix = bits;
  if (slash != std::string_view::npos) {
    std::string_view digits = text.substr(slash + 1);
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), range.prefix);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() ||
        range.prefix < 0 || range.prefix > bits) {
      return std::nullopt;
    }
  }
  return range;
}

bool AddressRange::Contains(std::string_view address) const {
  bool client_v6 = false;
  std::array<unsigned char, 16> client{};
  if (!ReadAddress(address, client_v6, client) || client_v6 != v6) return false;
  // Compares whole bytes first, then the leading bits of the next byte. For example, prefix 20
  // compares 2 bytes, and then byte 2 under the mask 0xF0; prefix 8 compares one byte and stops.
  int whole = prefix / 8;
  if (std::memcmp(client.data(), bytes.data(), static_cast<size_t>(whole)) != 0) return false;
  int rest = prefix % 8;
  if (rest == 0) return true;
  unsigned char mask = static_cast<unsigned char>(0xFF << (8 - rest));
  return (client[whole] & mask) == (bytes[whole] & mask);
}

AddressRangesRead ParseAddressRanges(std::string_view list) {
  AddressRangesRead read;
  // A trailing comma leaves only blanks and ends the loop, but an empty entry between two commas
  // fails to parse.
  while (!Trim(list).empty()) {
    size_t comma = list.find(',');
    std::string_view entry = Trim(list.substr(0, comma));
    std::optional<AddressRange> range = AddressRange::Parse(entry);
    if (!range) {
      read.error = "'" + std::string(entry) + "' is not an address or a CIDR range";
      // On error the list comes back empty. The caller has to check `error`, because an empty list
      // passed to AddressAllowed admits every address.
      read.ranges.clear();
      return read;
    }
    read.ranges.push_back(*range);
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return read;
}

bool AddressAllowed(const std::vector<AddressRange>& ranges, std::string_view address) {
  if (ranges.empty()) return true;
  for (const AddressRange& range : ranges) {
    if (range.Contains(address)) return true;
  }
  return false;
}

}  // namespace text
