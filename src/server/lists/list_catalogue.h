// How a list family enters the catalogue: every list is served under two wire names,
// GetJSONLista<X> and GetLista<X>, by the same function (the transport writes the same envelope,
// or JSON null, for the list object). An entry names the list, the wire arguments it takes as
// members of ListCall in wire order, and the declaration it runs:
//
//   lists::AddList(entries, "ColetaNota", lists::kWindowed, kColetaNota);
//
// A list whose call needs more than the declaration (session state, a clean-up after the run)
// gives a function of (module, call) instead.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "entities/envelope_writer.h"
#include "server/catalogue.h"
#include "server/lists/list_query.h"
#include "server/server_methods.h"

namespace server::lists {

// The wire arguments of a list method, in order: members of ListCall.
template <auto... kMembers>
struct Arguments {};

// (vData, vCd_Operador, vTipo, vInicio, vFim): most lists; the logistics lists send the carrier's
// code second.
inline constexpr Arguments<&ListCall::vData, &ListCall::vCd_Operador, &ListCall::vTipo,
                           &ListCall::vInicio, &ListCall::vFim>
    kWindowed{};
// (vData, vCd_Operador): the lists without modes.
inline constexpr Arguments<&ListCall::vData, &ListCall::vCd_Operador> kByOperator{};

namespace detail {

// The parameter a member takes on the wire: the integer as it is, text for the views.
template <auto kMember>
using WireParameter =
    std::conditional_t<std::is_same_v<std::remove_cvref_t<decltype(ListCall{}.*kMember)>, int32_t>,
                       int32_t, const std::string&>;

}  // namespace detail

template <class L>
using ListRun = std::function<std::unique_ptr<L>(TServerMethods1&, const ListCall&)>;

// GetJSONLista<name> and GetLista<name>, both answered by `run`.
template <class L, auto... kMembers>
void AddList(Entries& entries, std::string_view name, Arguments<kMembers...>, ListRun<L> run) {
  std::function<std::unique_ptr<L>(TServerMethods1&, detail::WireParameter<kMembers>...)> method =
      [run = std::move(run)](TServerMethods1& module, detail::WireParameter<kMembers>... values) {
        ListCall call;
        ((call.*kMembers = values), ...);
        return run(module, call);
      };
  entries.emplace_back("GetJSONLista" + std::string(name), method);
  entries.emplace_back("GetLista" + std::string(name), std::move(method));
}

// The same for a declaration run as it stands (its prelude state starts empty).
template <class L, class R, class E, auto... kMembers>
void AddList(Entries& entries, std::string_view name, Arguments<kMembers...> arguments,
             const List<L, R, E>& list) {
  AddList<L>(entries, name, arguments, [&list](TServerMethods1& module, const ListCall& call) {
    return Run(ContextOf(module), list, call);
  });
}

}  // namespace server::lists
