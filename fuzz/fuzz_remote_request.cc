// Device input as the transports see it: request targets, request bodies and TCP frames decoded
// into typed arguments (numbers kept as written), and text written back as JSON (which must
// always parse again).
#include <boost/json/parse.hpp>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "remote/argument.h"
#include "remote/call_error.h"
#include "remote/json_writer.h"
#include "remote/method_table.h"
#include "remote/rest_request.h"
#include "remote/tcp_frame.h"

namespace {

struct Module {
  bool Upload(const std::string& text, int32_t number, boost::json::value value, bool flag,
              int64_t& code) {
    code = static_cast<int64_t>(text.size()) + number + (value.is_null() ? 0 : 1) + flag;
    return flag;
  }
};

const remote::MethodEntry<Module> kEntries[] = {{"Upload", &Module::Upload}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  static remote::MethodTable<Module> table(kEntries, [] { return std::make_unique<Module>(); });
  try {
    switch (data[0] % 4) {
      case 0: {
        auto call = remote::ParseRestTarget(static_cast<remote::Verb>(data[0] / 4 % 4), input);
        (void)call;
        break;
      }
      case 1: {
        auto instance = table.CreateInstance();
        remote::Arguments arguments;
        remote::AppendBodyArguments(input, arguments);
        remote::Reply reply;
        remote::ExistingInstance source(*instance);
        table.Find("Upload")->Invoke(source, arguments, {}, reply);
        break;
      }
      case 2: {
        auto request = remote::ParseTcpRequest(input);
        auto instance = table.CreateInstance();
        remote::ExistingInstance source(*instance);
        remote::Reply reply;
        table.Find("Upload")->Invoke(source, request.arguments, {}, reply);
        break;
      }
      case 3: {
        std::string out;
        remote::AppendJsonString(out, input);
        boost::system::error_code ec;
        boost::json::parse(out, ec);
        if (ec) std::abort();  // written text must always be valid JSON
        break;
      }
    }
  } catch (const remote::CallError&) {
  }
  return 0;
}
