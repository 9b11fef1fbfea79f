// Argument decoding and result encoding derived from method signatures.
#include "remote/method_table.h"

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <stdexcept>
#include <string>

#include "base/input_error.h"

namespace shop {

// A result type from another folder, encoded through its own AppendJson found by ADL.
struct Basket {
  std::vector<std::string> items;
};
// Found by argument-dependent lookup for shop::Basket, and reuses remote's vector encoding, so
// Basket{{"a","aa"}} is written as {"items":["a","aa"]}.
inline void AppendJson(std::string& out, const Basket& basket) {
  out += "{\"items\":";
  remote::AppendJson(out, basket.items);
  out += '}';
}

}  // namespace shop

namespace remote {
namespace {

// One method for each kind of signature the table must handle: texts by reference and by value,
// int32, bool, raw JSON, an int64 out parameter, void, Stream, a type with its own encoder, a
// possibly null pointer, and a method that throws.
struct Module {
  std::string Text(const std::string& a, std::string b) { return a + "|" + b; }
  int32_t Sum(int32_t a, int32_t b) { return a + b; }
  bool Not(bool value) { return !value; }
  std::string Kind(const boost::json::value& v) { return std::string(to_string(v.kind())); }
  // The out parameter follows the return value in the result, so an object body gives [true,42].
  // It also counts as an optional input, which is why Upload accepts one or two arguments.
  bool Upload(boost::json::value v, int64_t& code) {
    code = v.is_object() ? 42 : -1;
    return v.is_object();
  }
  // A void method still gets a result, as an empty array.
  void Nothing(const std::string&) { ++nothing_calls; }
  Stream Bytes(const std::string& text, int64_t& size) {
    size = static_cast<int64_t>(text.size());
    return Stream{text};
  }
  shop::Basket Basket(const std::string& a) { return shop::Basket{{a, a + a}}; }
  // A null pointer is encoded as JSON null, and an empty Basket as {"items":[]}.
  std::unique_ptr<shop::Basket> Maybe(bool present) {
    return present ? std::make_unique<shop::Basket>() : nullptr;
  }
  // A device's bad input versus a failure of the method itself.
  bool Check(const std::string& code) {
    // A plain runtime_error passes through unchanged rather than becoming a CallError.
    if (code == "falha") throw std::runtime_error("ORA-00942: tabela ou visão inexistente");
    if (code.find_first_not_of("0123456789") != std::string::npos) {
      // An InputError is turned into a CallError with bad request status and the same message.
      throw base::InputError("Código inválido: " + code);
    }
    return true;
  }
  int nothing_calls = 0;
};

const MethodEntry<Module> kEntries[] = {
    {"Text", &Module::Text},   {"Sum", &Module::Sum},       {"Not", &Module::Not},
    {"Kind", &Module::Kind},   {"Upload", &Module::Upload}, {"Nothing", &Module::Nothing},
    {"Bytes", &Module::Bytes}, {"Basket", &Module::Basket}, {"Maybe", &Module::Maybe},
    {"Check", &Module::Check},
};

// Decodes as an empty text, as zero for Sum (2147483647 + 0), and as JSON null for Kind.
Argument Null() { return std::monostate{}; }
Argument Text(const char* text) { return std::string(text); }

struct Case {
  const char* method;
  std::vector<Argument> path;
  const char* body;  // request body, nullptr for none
  const char* expected;
};

class MethodTableTest : public testing::Test {
 protected:
  // Body arguments are appended after the path ones. Every call runs on the fixture's single
  // instance, so state such as nothing_calls accumulates across calls within one test.
  Reply Call(const char* method, Arguments arguments, const char* body = nullptr,
             CallOptions options = {}) {
    const Method* m = table_.Find(method);
    EXPECT_NE(m, nullptr) << method;
    if (body) AppendBodyArguments(body, arguments);
    Reply reply;
    ExistingInstance source(*instance_);
    m->Invoke(source, arguments, options, reply);
    return reply;
  }

  MethodTable<Module> table_{kEntries, [] { return std::make_unique<Module>(); }};
  std::unique_ptr<Instance> instance_ = table_.CreateInstance();
};

TEST_F(MethodTableTest, DecodesArgumentsAndEncodesResults) {
  // A body without an array under "_parameters" is taken as one whole argument: {"a":1}, a bare
  // "b", and even {"_parameters":"x"} all count as a single value. Numbers given for texts keep
  // their written form, such as 1.10 and 1e999.
  const Case cases[] = {
      {"Text", {Text("a"), Text("b")}, nullptr, R"({"result":["a|b"]})"},
      {"Text", {Null(), Text("b")}, nullptr, R"({"result":["|b"]})"},
      {"Text", {Text("a")}, R"("b")", R"({"result":["a|b"]})"},
      {"Text", {}, R"({"_parameters":["x","y"]})", R"({"result":["x|y"]})"},
      {"Text", {Text("a")}, R"({"_parameters":[7]})", R"({"result":["a|7"]})"},
      {"Text", {}, R"({"_parameters":[1.5,true]})", R"({"result":["1.5|true"]})"},
      // Numbers given for texts keep the text the device wrote.
      {"Text", {}, R"({"_parameters":[1.10,1e999]})", R"({"result":["1.10|1e999"]})"},
      {"Text",
       {},
       R"({"_parameters":[12345678901234567890123, -0]})",
       R"({"result":["12345678901234567890123|-0"]})"},
      {"Text", {Text("a")}, " 2.50E+1 ", R"({"result":["a|2.50E+1"]})"},
      {"Sum", {}, R"({"_parameters":[7,-8]})", R"({"result":[-1]})"},
      {"Kind", {}, R"({"_parameters":[1.10]})", R"({"result":["double"]})"},
      {"Text", {Text("q\"\\\n\x01")}, " \r\n\"z\" ", R"({"result":["q\"\\\n\u0001|z"]})"},
      {"Sum", {Text("2"), Text("-3")}, nullptr, R"({"result":[-1]})"},
      {"Sum", {Text("2147483647"), Null()}, nullptr, R"({"result":[2147483647]})"},
      {"Sum", {}, R"({"_parameters":[1,"2"]})", R"({"result":[3]})"},
      {"Not", {Text("TRUE")}, nullptr, R"({"result":[false]})"},
      {"Not", {}, "false", R"({"result":[true]})"},
      {"Kind", {Text("[1,2]")}, nullptr, R"({"result":["array"]})"},
      {"Kind", {Null()}, nullptr, R"({"result":["null"]})"},
      {"Kind", {}, R"({"a":1})", R"({"result":["object"]})"},
      {"Kind", {}, R"({"_parameters":[{"a":1}],"x":2})", R"({"result":["object"]})"},
      {"Kind", {}, R"({"_parameters":"x"})", R"({"result":["object"]})"},
      {"Upload", {}, R"({"fields":{}})", R"({"result":[true,42]})"},
      {"Upload", {}, R"({"_parameters":[null,5]})", R"({"result":[false,-1]})"},
      {"Nothing", {Text("x")}, nullptr, R"({"result":[]})"},
      {"Bytes", {Text("AB")}, nullptr, "AB"},
      {"Basket", {Text("a")}, nullptr, R"({"result":[{"items":["a","aa"]}]})"},
      {"Maybe", {Text("false")}, nullptr, R"({"result":[null]})"},
      {"Maybe", {Text("true")}, nullptr, R"({"result":[{"items":[]}]})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + (c.body ? c.body : ""));
    Reply reply = Call(c.method, c.path, c.body);
    EXPECT_EQ(reply.body, c.expected);
  }
}

TEST_F(MethodTableTest, StreamsTravelAsBytesOrAsJsonArray) {
  // By default the stream's bytes are the reply body unchanged. With stream_as_json each byte
  // becomes an unsigned number (0xff becomes 255), followed by the out parameter size, here 2.
  Reply raw = Call("Bytes", {Text("\x01\xff")});
  EXPECT_EQ(raw.kind, ReplyKind::kBytes);
  EXPECT_EQ(raw.body, "\x01\xff");
  Reply json = Call("Bytes", {Text("\x01\xff")}, nullptr, CallOptions{.stream_as_json = true});
  EXPECT_EQ(json.kind, ReplyKind::kJson);
  EXPECT_EQ(json.body, R"({"result":[[1,255],2]})");
}

TEST_F(MethodTableTest, RefusesArgumentsThatDoNotFit) {
  // The count includes body arguments, so a "{}" body after two path texts makes 3. Integers are
  // strict: a leading space, 1.5, 1e2 and 2147483648 (one past the int32 maximum) are all refused.
  // A nested array is not a text, and a NUL in a path or body text is refused.
  const Case cases[] = {
      {"Text", {Text("a")}, nullptr, "Wrong number of arguments for Text: expected 2, got 1"},
      {"Text",
       {Text("a"), Text("b"), Text("c")},
       nullptr,
       "Wrong number of arguments for Text: expected 2, got 3"},
      {"Text",
       {Text("a"), Text("b")},
       "{}",
       "Wrong number of arguments for Text: expected 2, got 3"},
      {"Upload",
       {},
       R"({"_parameters":[1,2,3]})",
       "Wrong number of arguments for Upload: expected 1 to 2, got 3"},
      {"Text", {Text("a")}, "[1]", "Argument 2 is not a text"},
      {"Sum", {Text("1"), Text("x")}, nullptr, "Argument 2 is not a 32-bit integer"},
      {"Sum", {Text("2147483648"), Text("0")}, nullptr, "Argument 1 is not a 32-bit integer"},
      {"Sum", {Text(" 1"), Text("0")}, nullptr, "Argument 1 is not a 32-bit integer"},
      {"Sum", {Text("1.5"), Text("0")}, nullptr, "Argument 1 is not a 32-bit integer"},
      {"Sum", {}, R"({"_parameters":[1.5,0]})", "Argument 1 is not a 32-bit integer"},
      {"Not", {Text("yes")}, nullptr, "Argument 1 is not a Boolean"},
      {"Kind", {Text("{not json")}, nullptr, "Argument 1 is not JSON"},
      {"Upload", {}, R"({"_parameters":[{}, "x"]})", "Argument 2 is not a 64-bit integer"},
      {"Check", {Text("12a")}, nullptr, "Código inválido: 12a"},  // raised by the method
      {"Sum", {}, R"({"_parameters":[1e2,0]})", "Argument 1 is not a 32-bit integer"},
      {"Text", {}, R"({"_parameters":[[1.10],2.0]})", "Argument 1 is not a text"},
      {"Not", {}, R"({"_parameters":[1]})", "Argument 1 is not a Boolean"},
      // NUL would end the text early in SQL, file names and messages.
      {"Text",
       {Argument(std::string("a\0b", 3)), Text("b")},
       nullptr,
       "Argument 1 contains a NUL character"},
      {"Text", {Text("a")}, R"("x\u0000")", "Argument 2 contains a NUL character"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    // Every case must throw a CallError with bad request status and exactly the expected message;
    // returning a reply counts as a failure.
    try {
      Call(c.method, c.path, c.body);
      ADD_FAILURE() << "accepted";
    } catch (const CallError& e) {
      EXPECT_EQ(e.status(), Status::kBadRequest);
      EXPECT_STREQ(e.what(), c.expected);
    }
  }
}

// The database-style failure must not be caught as a CallError; it has to reach the runtime_error
// handler with its message intact.
TEST_F(MethodTableTest, OtherFailuresOfAMethodKeepTheirType) {
  try {
    Call("Check", {Text("falha")});
    ADD_FAILURE() << "accepted";
  } catch (const CallError&) {
    ADD_FAILURE() << "a database failure is not the device's fault";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "ORA-00942: tabela ou visão inexistente");
  }
}

TEST_F(MethodTableTest, BodyThatIsNotJsonIsRefused) {
  Arguments arguments;
  // Unbalanced braces, bare words, trailing text after a complete value and a stray byte are all
  // refused.
  for (const char* body : {"{", "abc", "{\"a\":1}}", "\xff"}) {
    SCOPED_TRACE(body);
    EXPECT_THROW(AppendBodyArguments(body, arguments), CallError);
  }
  // A body of only whitespace adds no argument, unlike " 2.50E+1 ", which adds one.
  AppendBodyArguments("  \r\n", arguments);
  EXPECT_TRUE(arguments.empty());
}

// A case-insensitive match returns the method under its registered spelling. A longer name or an
// empty one finds nothing.
TEST_F(MethodTableTest, FindsNamesExactlyOrIgnoringCase) {
  EXPECT_EQ(table_.Find("Text")->name(), "Text");
  EXPECT_EQ(table_.Find("tEXT")->name(), "Text");
  EXPECT_EQ(table_.Find("Texts"), nullptr);
  EXPECT_EQ(table_.Find(""), nullptr);
}

TEST(JsonWriter, WritesIntegersAndRawJson) {
  std::string out;
  // The literal 9223372036854775808 does not fit in int64_t, so the minimum is written as a
  // subtraction, and it must be printed in full.
  AppendJson(out, int64_t{-9223372036854775807 - 1});
  out += ',';
  AppendJson(out, uint16_t{65535});
  out += ',';
  // An empty RawJson is written as null; a non-empty one is copied verbatim.
  AppendJson(out, RawJson{});
  out += ',';
  AppendJson(out, RawJson{"{\"a\":[]}"});
  EXPECT_EQ(out, R"(-9223372036854775808,65535,null,{"a":[]})");
}

}  // namespace
}  // namespace remote
