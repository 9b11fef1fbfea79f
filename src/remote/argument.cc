/*
 * Converts call arguments to the parameter types remote methods take, and throws a 400 CallError
 * naming the one-based position when a value does not fit. Body arguments are parsed once into
 * JSON values. When any of them is a number, KeepNumberTexts parses the same text a second time
 * with a streaming handler that records the literal of each top-level number, then swaps those
 * values for NumberText, so a text parameter gets the digits the device wrote. The converters that
 * take a non-const Argument move its text or value out, leaving the argument moved-from.
 */
#include "remote/argument.h"

#include <boost/json/basic_parser_impl.hpp>
#include <boost/json/monotonic_resource.hpp>
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <charconv>
#include <limits>
#include <utility>
#include <vector>

#include "remote/call_error.h"
#include "text/ascii_case.h"

namespace remote {
namespace {

// Nesting allowed in device JSON; the entity envelopes stay well below it.
constexpr std::size_t kMaxJsonDepth = 64;

// Device JSON is read once and dropped whole when the call ends, so its values come from one
// growing arena shared by the document (and by any value moved out of it): no allocation per
// string, object or array, and a parsed upload takes about a quarter less memory.
boost::json::value ParseJson(std::string_view text, boost::system::error_code& ec) {
  // Nesting deeper than 64 makes parse report an error in ec rather than go on; the literal scan
  // in KeepNumberTexts uses the same limit.
  boost::json::parse_options options;
  options.max_depth = kMaxJsonDepth;
  return boost::json::parse(
      text, ec, boost::json::make_shared_resource<boost::json::monotonic_resource>(), options);
}

// Position is zero-based and the message counts from one, so position 0 reads "Argument 1 is not a
// 32-bit integer".
[[noreturn]] void Mismatch(size_t position, std::string_view expected) {
  throw CallError(Status::kBadRequest,
                  "Argument " + std::to_string(position + 1) + " is not " + std::string(expected));
}

// The whole of `text` as a decimal integer in [min, max].
bool ParseInteger(std::string_view text, int64_t min, int64_t max, int64_t& out) {
  // from_chars takes no '+', no blanks and no fraction, and the end check refuses trailing text:
  // "12" gives 12, while " 12", "+12", "12.0" and "1e3" fail; digits beyond int64 give an errc and
  // fail too.
  if (text.empty()) return false;
  int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  if (value < min || value > max) return false;
  out = value;
  return true;
}

int64_t ToInteger(const Argument& argument, size_t position, int64_t min, int64_t max,
                  std::string_view expected) {
  int64_t value = 0;
  // A null, whether the path segment "null" or JSON null, reads as 0 rather than failing.
  if (std::holds_alternative<std::monostate>(argument)) return 0;
  if (const auto* text = std::get_if<std::string>(&argument)) {
    if (!ParseInteger(*text, min, max, value)) Mismatch(position, expected);
    return value;
  }
  // A number literal is read as written, so 3.0 or 1e2 from a body is refused even though its
  // value is whole.
  if (const auto* number = std::get_if<NumberText>(&argument)) {
    if (!ParseInteger(number->text, min, max, value)) Mismatch(position, expected);
    return value;
  }
  const auto& json = std::get<boost::json::value>(argument);
  if (json.is_null()) return 0;
  if (json.is_int64()) {
    value = json.get_int64();
    if (value < min || value > max) Mismatch(position, expected);
    return value;
  }
  // An unsigned value cannot be below min, so only max is checked; for example,
  // 18446744073709551615 exceeds int64's maximum and is refused.
  if (json.is_uint64()) {
    if (json.get_uint64() > static_cast<uint64_t>(max)) Mismatch(position, expected);
    return static_cast<int64_t>(json.get_uint64());
  }
  // A JSON string of digits is accepted like a path segment: "42" gives 42.
  if (json.is_string()) {
    if (!ParseInteger(json.get_string(), min, max, value)) Mismatch(position, expected);
    return value;
  }
  // Doubles, Booleans, objects and arrays all end here and are refused.
  Mismatch(position, expected);
}

// Finds the literal text of the numbers among the elements of one array member of a JSON object
// (or of a document that is a number): a handler of boost::json::basic_parser.
class NumberLiterals {
 public:
  // basic_parser reads these limits from its handler; the largest size_t leaves sizes unbounded,
  // so only max_depth limits the scan.
  static constexpr std::size_t max_object_size = std::size_t(-1);
  static constexpr std::size_t max_array_size = std::size_t(-1);
  static constexpr std::size_t max_key_size = std::size_t(-1);
  static constexpr std::size_t max_string_size = std::size_t(-1);
  using error_code = boost::system::error_code;
  using string_view = boost::json::string_view;

  // member_ is a view, so the caller's member text must outlive the handler.
  explicit NumberLiterals(std::string_view member) : member_(member) {}

  // (element index, literal) in document order.
  std::vector<std::pair<size_t, std::string>> found;

  bool on_document_begin(error_code&) { return true; }
  bool on_document_end(error_code&) { return true; }
  // depth_ counts open containers: the top-level object is depth 1, its keys are seen at depth 1,
  // and the member array's elements at depth 2.
  bool on_object_begin(error_code&) { return Open(); }
  bool on_object_end(std::size_t, error_code&) { return Close(); }
  bool on_array_begin(error_code&) {
    // The scan starts only for an array opened as a top-level member whose key matches; an empty
    // member stands for the whole document, which Number handles, so no array matches it.
    if (depth_ == 1 && key_ == member_ && !member_.empty()) in_member_ = true;
    return Open();
  }
  bool on_array_end(std::size_t, error_code&) {
    // Any array closing at depth 2 is a top-level member array, because nested ones close deeper,
    // so this ends the member's scan.
    if (depth_ == 2) in_member_ = false;
    return Close();
  }
  bool on_key_part(string_view part, std::size_t, error_code&) {
    // A key split across parser buffers arrives in parts; only top-level keys are assembled, since
    // only they are compared with member_.
    if (depth_ == 1) key_part_.append(part.data(), part.size());
    return true;
  }
  bool on_key(string_view part, std::size_t, error_code&) {
    if (depth_ == 1) {
      key_ = std::move(key_part_);
      key_.append(part.data(), part.size());
      key_part_.clear();
    }
    return true;
  }
  // String parts are ignored: on_string comes once per string, so each string counts as one
  // element.
  bool on_string_part(string_view, std::size_t, error_code&) { return true; }
  bool on_string(string_view, std::size_t, error_code&) { return Scalar(); }
  // A literal can also arrive in parts, which gather in number_ until the final callback.
  bool on_number_part(string_view part, error_code&) {
    number_.append(part.data(), part.size());
    return true;
  }
  bool on_int64(int64_t, string_view last, error_code&) { return Number(last); }
  bool on_uint64(uint64_t, string_view last, error_code&) { return Number(last); }
  bool on_double(double, string_view last, error_code&) { return Number(last); }
  bool on_bool(bool, error_code&) { return Scalar(); }
  bool on_null(error_code&) { return Scalar(); }
  bool on_comment_part(string_view, error_code&) { return true; }
  bool on_comment(string_view, error_code&) { return true; }

 private:
  bool Open() {
    // An object or array inside the member array takes one index, and its contents at depth 3 or
    // more take none: in [1,[2],3] the literal 3 gets index 2.
    Scalar();  // a nested value counts as one element
    ++depth_;
    return true;
  }
  bool Close() {
    --depth_;
    return true;
  }
  bool Scalar() {
    if (depth_ == 2 && in_member_) ++index_;
    return true;
  }
  bool Number(string_view last) {
    number_.append(last.data(), last.size());
    // In {"_parameters":["a",1.10]} the string takes index 0, so this records (1, "1.10"); a
    // document that is a bare number is recorded at depth 0 with index 0.
    if ((depth_ == 2 && in_member_) || (depth_ == 0 && member_.empty())) {
      found.emplace_back(index_, std::move(number_));
    }
    // number_ is cleared even when nothing was recorded, so a nested literal's digits never join
    // the next literal.
    number_.clear();
    return Scalar();
  }

  std::string_view member_;
  int depth_ = 0;
  std::string key_;
  std::string key_part_;
  bool in_member_ = false;
  size_t index_ = 0;
  std::string number_;
};

// Case is ignored, so "TRUE" and "False" pass, while "1", "yes" and "" are refused.
bool TextToBool(std::string_view text, size_t position) {
  if (text::EqualsIgnoreCase(text, "true")) return true;
  if (text::EqualsIgnoreCase(text, "false")) return false;
  Mismatch(position, "a Boolean");
}

}  // namespace

namespace {

std::string TextOf(Argument& argument, size_t position) {
  if (std::holds_alternative<std::monostate>(argument)) return {};
  // Path text and number literals are moved out; a NumberText keeps the device's spelling, such as
  // "1.10".
  if (auto* text = std::get_if<std::string>(&argument)) return std::move(*text);
  if (auto* number = std::get_if<NumberText>(&argument)) return std::move(number->text);
  auto& json = std::get<boost::json::value>(argument);
  switch (json.kind()) {
    case boost::json::kind::null:
      return {};
    case boost::json::kind::string:
      return std::string(json.get_string());
    case boost::json::kind::bool_:
      return json.get_bool() ? "true" : "false";
    case boost::json::kind::int64:
    case boost::json::kind::uint64:
      // Integers print as plain digits, such as 42 or -7.
      return boost::json::serialize(json);
    case boost::json::kind::double_: {
      // Shortest form that reads back the same (1.5, not 1.5E0).
      char buffer[32];
      // to_chars without a format gives the shortest text that reads back to the same double, so
      // 1.5 gives "1.5"; 32 characters hold any such text.
      auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, json.get_double());
      return std::string(buffer, end);
    }
    default:
      // Only objects and arrays reach this case; they have no text form and are refused.
      Mismatch(position, "a text");
  }
}

}  // namespace

std::string ArgumentToText(Argument& argument, size_t position) {
  std::string text = TextOf(argument, position);
  if (text.find('\0') != std::string::npos) {
    throw CallError(Status::kBadRequest,
                    "Argument " + std::to_string(position + 1) + " contains a NUL character");
  }
  return text;
}

int32_t ArgumentToInt32(const Argument& argument, size_t position) {
  // The range check in ToInteger keeps this narrowing cast lossless.
  return static_cast<int32_t>(ToInteger(argument, position, std::numeric_limits<int32_t>::min(),
                                        std::numeric_limits<int32_t>::max(), "a 32-bit integer"));
}

int64_t ArgumentToInt64(const Argument& argument, size_t position) {
  return ToInteger(argument, position, std::numeric_limits<int64_t>::min(),
                   std::numeric_limits<int64_t>::max(), "a 64-bit integer");
}

bool ArgumentToBool(const Argument& argument, size_t position) {
  // A missing value reads as false, whether it is the path segment "null" or JSON null.
  if (std::holds_alternative<std::monostate>(argument)) return false;
  if (const auto* text = std::get_if<std::string>(&argument)) return TextToBool(*text, position);
  // A number literal, even 0 or 1, is never a Boolean.
  if (std::holds_alternative<NumberText>(argument)) Mismatch(position, "a Boolean");
  const auto& json = std::get<boost::json::value>(argument);
  if (json.is_null()) return false;
  if (json.is_bool()) return json.get_bool();
  if (json.is_string()) return TextToBool(json.get_string(), position);
  Mismatch(position, "a Boolean");
}

boost::json::value ArgumentToJson(Argument& argument, size_t position) {
  if (std::holds_alternative<std::monostate>(argument)) return nullptr;
  // A JSON value is moved out whole. Otherwise the text is parsed as JSON, so the segment abc is
  // refused, "abc" with quotes gives a string, and the literal 1.10 becomes the double 1.1.
  if (auto* json = std::get_if<boost::json::value>(&argument)) return std::move(*json);
  boost::system::error_code ec;
  auto* number = std::get_if<NumberText>(&argument);
  boost::json::value value = ParseJson(number ? number->text : std::get<std::string>(argument), ec);
  if (ec) Mismatch(position, "JSON");
  return value;
}

void AppendBodyArguments(std::string_view body, Arguments& arguments) {
  // A body of only spaces, tabs and line breaks adds no argument, so the call keeps just the
  // arguments already present.
  if (body.find_first_not_of(" \t\r\n") == std::string_view::npos) return;
  boost::system::error_code ec;
  boost::json::value value = ParseJson(body, ec);
  if (ec) throw CallError(Status::kBadRequest, "Request body is not valid JSON: " + ec.message());
  // Appended arguments start at index first, after any already present; KeepNumberTexts maps its
  // element indexes from there.
  size_t first = arguments.size();
  // Only an object whose single member is an array named _parameters is unpacked; with a second
  // member, or a non-array _parameters, the whole object becomes one argument.
  if (auto* object = value.if_object(); object && object->size() == 1) {
    if (auto* parameters = object->if_contains("_parameters");
        parameters && parameters->is_array()) {
      // The second scan of the body runs only when some element is a number, so a body without
      // numbers is parsed once.
      bool numbers = false;
      for (auto& element : parameters->get_array()) {
        numbers = numbers || element.is_number();
        arguments.emplace_back(std::move(element));
      }
      if (numbers) KeepNumberTexts(body, "_parameters", arguments, first);
      return;
    }
  }
  // A body that is a single number, such as 1.10, is scanned with an empty member, so its literal
  // reaches the argument at first.
  bool number = value.is_number();
  arguments.emplace_back(std::move(value));
  if (number) KeepNumberTexts(body, "", arguments, first);
}

void KeepNumberTexts(std::string_view json, std::string_view member, Arguments& arguments,
                     size_t first) {
  boost::json::parse_options options;
  options.max_depth = kMaxJsonDepth;
  boost::json::basic_parser<NumberLiterals> parser(options, member);
  boost::system::error_code ec;
  // Passing false for more marks the buffer as the whole document, so an incomplete one is
  // reported as an error.
  parser.write_some(false, json.data(), json.size(), ec);
  // If the scan fails, the values stay JSON numbers and only lose their spelling.
  if (ec) return;
  for (auto& [index, text] : parser.handler().found) {
    // Indexes beyond the appended arguments are skipped, and only values still holding a JSON
    // number are replaced, so a misaligned index never overwrites a string or object.
    if (first + index >= arguments.size()) continue;
    auto* value = std::get_if<boost::json::value>(&arguments[first + index]);
    if (value && value->is_number()) arguments[first + index] = NumberText{std::move(text)};
  }
}

}  // namespace remote
