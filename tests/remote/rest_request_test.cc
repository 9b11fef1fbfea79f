#include "remote/rest_request.h"

#include <gtest/gtest.h>

#include "remote/call_error.h"
#include "remote/client.h"

namespace remote {
namespace {

// One expected parse: the verb and target go in, and the method, arguments and stream flag must
// come out.
struct TargetCase {
  Verb verb;
  const char* target;
  const char* method;
  std::vector<const char*> arguments;  // nullptr stands for a null argument
  // Only true when the query asks for json=true; every other case leaves it false.
  bool stream_as_json = false;
};

// The cases show the rules: one trailing slash is dropped but further empty segments are kept as
// "" arguments; "%2F" decodes inside an argument without splitting it, and "+" stays literal; only
// the bare lowercase "null" becomes a null, so "NULL" and "%6Eull" stay text; the path prefix
// matches in any case; POST, PUT and DELETE add the update, accept and cancel prefixes unless the
// name is quoted with %22; and the json key and its value match in any case, so "jsonx" or "false"
// leave the flag off.
TEST(RestTarget, DecodesMethodArgumentsAndVerbPrefixes) {
  const TargetCase cases[] = {
      {Verb::kGet, "/datasnap/rest/TServerMethods1/EchoString/abc", "EchoString", {"abc"}},
      // Clients that end every URL with "/": one trailing slash is no argument.
      {Verb::kGet, "/datasnap/rest/TServerMethods1/EchoString/", "EchoString", {}},
      {Verb::kGet, "/datasnap/rest/TServerMethods1/EchoString/abc/", "EchoString", {"abc"}},
      {Verb::kGet, "/datasnap/rest/TServerMethods1/EchoString/abc//", "EchoString", {"abc", ""}},
      {Verb::kGet, "/datasnap/rest/TServerMethods1/F/a//b", "F", {"a", "", "b"}},
      {Verb::kGet, "/datasnap/rest/TServerMethods1/F/a/?json=true", "F", {"a"}, true},
      {Verb::kPost,
       "/datasnap/rest/TServerMethods1/%22SincronizarPedido%22/",
       "SincronizarPedido",
       {}},
      {Verb::kGet, "/datasnap/rest/TServerMethods1/EchoString", "EchoString", {}},
      {Verb::kGet,
       "/datasnap/rest/TServerMethods1/F/a%20b/S%C3%A3o%2FPaulo/1+2",
       "F",
       {"a b", "São/Paulo", "1+2"}},
      {Verb::kGet,
       "/datasnap/rest/TServerMethods1/F/null/NULL/Null/%6Eull",
       "F",
       {nullptr, "NULL", "Null", "null"}},
      {Verb::kGet, "/DataSnap/REST/TServerMethods1/F/x", "F", {"x"}},
      {Verb::kPost, "/datasnap/rest/TServerMethods1/Pedido", "updatePedido", {}},
      {Verb::kPut, "/datasnap/rest/TServerMethods1/Pedido", "acceptPedido", {}},
      {Verb::kDelete, "/datasnap/rest/TServerMethods1/Pedido", "cancelPedido", {}},
      {Verb::kPost,
       "/datasnap/rest/TServerMethods1/%22SincronizarPedido%22",
       "SincronizarPedido",
       {}},
      {Verb::kDelete, "/datasnap/rest/TServerMethods1/%22X%22/1", "X", {"1"}},
      {Verb::kGet, "/datasnap/rest/TServerMethods1/GerarPDF/a?json=true", "GerarPDF", {"a"}, true},
      {Verb::kGet,
       "/datasnap/rest/TServerMethods1/GerarPDF/a?x=1&JSON=True",
       "GerarPDF",
       {"a"},
       true},
      {Verb::kGet, "/datasnap/rest/TServerMethods1/GerarPDF/a?json=false", "GerarPDF", {"a"}},
      {Verb::kGet, "/datasnap/rest/TServerMethods1/GerarPDF/a?jsonx=true", "GerarPDF", {"a"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    RestCall call = ParseRestTarget(c.verb, c.target);
    EXPECT_EQ(call.method, c.method);
    EXPECT_EQ(call.stream_as_json, c.stream_as_json);
    // ASSERT rather than EXPECT, so a wrong count stops the case before the loop indexes past the
    // parsed arguments.
    ASSERT_EQ(call.path_arguments.size(), c.arguments.size());
    for (size_t i = 0; i < c.arguments.size(); ++i) {
      // A null argument must parse as monostate, not as an empty string.
      if (c.arguments[i] == nullptr) {
        EXPECT_TRUE(std::holds_alternative<std::monostate>(call.path_arguments[i]));
      } else {
        EXPECT_EQ(std::get<std::string>(call.path_arguments[i]), c.arguments[i]);
      }
    }
  }
}

// Round trip through RestTarget, whose empty arguments must survive the parser dropping one
// trailing slash, and whose "/" inside an argument must not split it.
TEST(RestTarget, TargetsOfTheClientReadBackAsTheirArguments) {
  const std::vector<std::string> cases[] = {{}, {"a"}, {""}, {"a", ""}, {"", ""}, {"a/b", "", "c"}};
  for (const auto& arguments : cases) {
    std::string target = RestTarget("F", arguments);
    SCOPED_TRACE(target);
    RestCall call = ParseRestTarget(Verb::kGet, target);
    ASSERT_EQ(call.path_arguments.size(), arguments.size());
    for (size_t i = 0; i < arguments.size(); ++i) {
      EXPECT_EQ(std::get<std::string>(call.path_arguments[i]), arguments[i]);
    }
  }
}

// Foreign or incomplete paths, including the empty quoted name "%22%22", are 404; bad percent
// escapes and bytes that are not valid UTF-8 are 400.
TEST(RestTarget, RefusesForeignPathsAndBadEncoding) {
  const std::pair<const char*, Status> cases[] = {
      {"/", Status::kNotFound},
      {"/datasnap/rest/TServerMethods1", Status::kNotFound},
      {"/datasnap/rest/Other/EchoString/a", Status::kNotFound},
      {"/datasnap/json/TServerMethods1/EchoString/a", Status::kNotFound},
      {"relative/path", Status::kNotFound},
      {"/datasnap/rest/TServerMethods1/%22%22", Status::kNotFound},
      {"/datasnap/rest/TServerMethods1/EchoString/%zz", Status::kBadRequest},
      {"/datasnap/rest/TServerMethods1/EchoString/%4", Status::kBadRequest},
      {"/datasnap/rest/TServerMethods1/EchoString/%C3", Status::kBadRequest},        // cut UTF-8
      {"/datasnap/rest/TServerMethods1/EchoString/%E9t%E9", Status::kBadRequest},    // Latin-1
      {"/datasnap/rest/TServerMethods1/EchoString/%ED%A0%80", Status::kBadRequest},  // surrogate
  };
  for (const auto& [target, status] : cases) {
    SCOPED_TRACE(target);
    try {
      // Passing this call without throwing is itself the failure.
      ParseRestTarget(Verb::kGet, target);
      ADD_FAILURE() << "accepted";
    } catch (const CallError& e) {
      EXPECT_EQ(e.status(), status);
    }
  }
}

// The session is read from the dssession item wherever it sits in a comma-separated list; a
// missing item or an empty value gives "".
TEST(RestSessionHeader, ReadsAndWritesPragma) {
  EXPECT_EQ(SessionFromPragma("dssession=ABC123,dssessionexpires=1200000"), "ABC123");
  EXPECT_EQ(SessionFromPragma("dssession=ABC123"), "ABC123");
  EXPECT_EQ(SessionFromPragma("no-cache, dssession=XYZ"), "XYZ");
  EXPECT_EQ(SessionFromPragma("no-cache"), "");
  EXPECT_EQ(SessionFromPragma("dssession="), "");
  EXPECT_EQ(SessionFromPragma(""), "");
  // The expiry is written as given, with no unit conversion: 1200000 comes out as 1200000.
  EXPECT_EQ(PragmaFor("ABC", 1200000), "dssession=ABC,dssessionexpires=1200000");
}

}  // namespace
}  // namespace remote
