// The remote interface: the table of TServerMethods1's callable methods, handed to the
// transports as a remote::Dispatcher. The table joins the families' entries: the module's own
// methods (server_methods.cc), each list family of lists/, each upload of uploads/ and the
// named queries (families.h).
#pragma once

#include <boost/json/value.hpp>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "remote/dispatcher.h"
#include "remote/method_table.h"

namespace infra {
class TDmDados;
}

namespace server {

class TServerMethods1;

using Entries = std::vector<remote::MethodEntry<TServerMethods1>>;

// Every remote method, in catalogue order. Built on first use; lives until the process ends.
const Entries& Catalogue();

// `dados` must outlive the dispatcher and every session it creates. Each session's object is a
// TServerMethods1 whose creation handler has run.
std::shared_ptr<const remote::Dispatcher> MakeDispatcher(const infra::TDmDados& dados);

// The catalogue entry named exactly `method`, or null.
const remote::MethodEntry<TServerMethods1>* FindEntry(std::string_view method);

namespace detail {

// The parameter type a catalogue method takes for an argument of type A.
template <class A>
using ParameterFor = std::conditional_t<
    std::is_same_v<A, int64_t&>, int64_t&,
    std::conditional_t<
        std::is_same_v<std::remove_cvref_t<A>, bool>, bool,
        std::conditional_t<
            std::is_integral_v<std::remove_cvref_t<A>>, int32_t,
            std::conditional_t<std::is_same_v<std::remove_cvref_t<A>, boost::json::value>,
                               const boost::json::value&, const std::string&>>>>;

}  // namespace detail

// Calls catalogue method `method` on `module` in process, as the transport would but without
// the wire encoding, and answers its result (a list method's list object, an upload's flag).
// The call's connection stays with the module (EndCall() is the caller's). A method of another
// name or signature throws std::logic_error.
template <class R, class... A>
R Call(TServerMethods1& module, std::string_view method, A&&... arguments) {
  const auto* entry = FindEntry(method);
  const auto* fn =
      entry ? entry->template Typed<R(TServerMethods1&, detail::ParameterFor<A>...)>() : nullptr;
  if (fn == nullptr) throw std::logic_error("no catalogue method " + std::string(method));
  return (*fn)(module, std::forward<A>(arguments)...);
}

}  // namespace server
