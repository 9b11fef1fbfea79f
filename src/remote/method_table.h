// The catalogue template: remote methods registered as member-function pointers of one module
// class, or as functions taking the module first, with argument decoding and result encoding
// derived from their signatures.
//
//   const remote::MethodEntry<TServerMethods1> kMethods[] = {
//       {"EchoString", &TServerMethods1::EchoString},
//   };
//   auto dispatcher = std::make_shared<remote::MethodTable<TServerMethods1>>(kMethods, factory);
//
// A function entry is a std::function<R(M&, P...)>; its parameters P follow the same rules.
// Parameter types: std::string (text), int32_t, boost::json::value, int64_t& (in/out, answered
// after the result), bool; by value or const reference. The result is void or any type with an
// AppendJson overload (json_writer.h); a remote::Stream result follows the stream rules.
// Reply: {"result":[result, out arguments...]} (a void method answers only its out arguments).
// A method that raises base::InputError is answered as a bad request (400) with its message.
#pragma once

#include <any>
#include <boost/json/value.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "base/input_error.h"
#include "remote/argument.h"
#include "remote/call_error.h"
#include "remote/dispatcher.h"
#include "remote/json_writer.h"

namespace remote {

template <class M>
class MethodEntry;

namespace detail {

template <class P>
inline constexpr bool kIsInOut = std::is_same_v<P, int64_t&>;

template <class P>
using Stored = std::remove_cvref_t<P>;

template <class P>
Stored<P> Decode(Arguments& arguments, size_t position) {
  using T = Stored<P>;
  static_assert(std::is_same_v<T, std::string> || std::is_same_v<T, int32_t> ||
                    std::is_same_v<T, int64_t> || std::is_same_v<T, bool> ||
                    std::is_same_v<T, boost::json::value>,
                "remote methods take text, int32_t, int64_t&, bool or boost::json::value");
  static_assert(!std::is_same_v<T, int64_t> || kIsInOut<P>,
                "64-bit integers are in/out parameters (int64_t&)");
  if (position >= arguments.size()) return T{};  // an absent trailing in/out argument
  Argument& argument = arguments[position];
  if constexpr (std::is_same_v<T, std::string>) {
    return ArgumentToText(argument, position);
  } else if constexpr (std::is_same_v<T, int32_t>) {
    return ArgumentToInt32(argument, position);
  } else if constexpr (std::is_same_v<T, int64_t>) {
    return ArgumentToInt64(argument, position);
  } else if constexpr (std::is_same_v<T, bool>) {
    return ArgumentToBool(argument, position);
  } else {
    return ArgumentToJson(argument, position);
  }
}

template <class P>
constexpr std::string_view ParameterKind() {
  using T = Stored<P>;
  if constexpr (std::is_same_v<T, std::string>) return "text";
  if constexpr (std::is_same_v<T, int32_t>) return "integer";
  if constexpr (std::is_same_v<T, int64_t>) return "in/out integer";
  if constexpr (std::is_same_v<T, bool>) return "boolean";
  return "json";
}

// Parameters a caller must send: all but the trailing in/out ones.
template <class... P>
constexpr size_t RequiredCount() {
  constexpr bool in_out[] = {kIsInOut<P>..., false};
  size_t required = sizeof...(P);
  while (required > 0 && in_out[required - 1]) --required;
  return required;
}

// Reference parameters see the decoded value itself (in/out ones are read back afterwards);
// value parameters take it over.
template <class P, class T>
decltype(auto) Pass(T& value) {
  if constexpr (std::is_lvalue_reference_v<P>) {
    return (value);
  } else {
    return std::move(value);
  }
}

template <class Tuple, class... P, size_t... I>
void AppendOutArguments(std::string& out, bool first, [[maybe_unused]] const Tuple& values,
                        std::index_sequence<I...>) {
  auto append = [&](const auto& value) {
    if (!first) out += ',';
    first = false;
    AppendJson(out, value);
  };
  ((kIsInOut<P> ? append(std::get<I>(values)) : void()), ...);
  (void)append;  // unused for a method without parameters
}

template <class M, class R, class... P>
void InvokeMember(std::string_view name, InstanceSource& source,
                  const std::function<R(M&, P...)>& fn, Arguments& arguments,
                  const CallOptions& options, Reply& reply) {
  constexpr size_t required = RequiredCount<P...>();
  if (arguments.size() < required || arguments.size() > sizeof...(P)) {
    throw CallError(Status::kBadRequest,
                    "Wrong number of arguments for " + std::string(name) + ": expected " +
                        (required == sizeof...(P)
                             ? std::to_string(required)
                             : std::to_string(required) + " to " + std::to_string(sizeof...(P))) +
                        ", got " + std::to_string(arguments.size()));
  }
  using Values = std::tuple<Stored<P>...>;
  auto values = [&]<size_t... I>(std::index_sequence<I...>) {
    // Braced initialisation decodes left to right, so errors name the first bad argument.
    return Values{Decode<P>(arguments, I)...};
  }
  (std::index_sequence_for<P...>{});
  M& module = MethodEntry<M>::Module(source.Get());
  // A module that holds something for one call only (its database connection) has an
  // EndCall(), run when the call ends, also when it fails.
  struct CallEnd {
    M& module;
    ~CallEnd() {
      if constexpr (requires { module.EndCall(); }) module.EndCall();
    }
  } end{module};
  auto call = [&]() -> decltype(auto) {
    try {
      return [&]<size_t... I>(std::index_sequence<I...>)->decltype(auto) {
        return fn(module, Pass<P>(std::get<I>(values))...);
      }
      (std::index_sequence_for<P...>{});
    } catch (const base::InputError& e) {
      // The device's input, not the server, is at fault.
      throw CallError(Status::kBadRequest, e.what());
    }
  };
  std::string& out = reply.body;
  out.clear();
  reply.kind = ReplyKind::kJson;
  if constexpr (std::is_void_v<R>) {
    call();
    out += "{\"result\":[";
    AppendOutArguments<Values, P...>(out, true, values, std::index_sequence_for<P...>{});
  } else {
    R result = call();
    if constexpr (std::is_same_v<std::remove_cvref_t<R>, Stream>) {
      if (!options.stream_as_json) {
        reply.kind = ReplyKind::kBytes;
        out = std::move(result.bytes);
        return;
      }
    }
    if constexpr (std::is_same_v<std::remove_cvref_t<R>, RawJson>) {
      // A list's envelope (megabytes) becomes the reply in place instead of being copied.
      out = std::move(result.text);
      if (out.empty()) out = "null";
      out.insert(0, "{\"result\":[");
    } else {
      out += "{\"result\":[";
      AppendJson(out, result);
    }
    AppendOutArguments<Values, P...>(out, false, values, std::index_sequence_for<P...>{});
  }
  out += "]}";
}

}  // namespace detail

// One line of the catalogue: a name, a member function of M (or a function taking an M first)
// and whether it may block.
template <class M>
class MethodEntry final : public Method {
 public:
  template <class R, class... P>
  MethodEntry(std::string name, R (M::*fn)(P...), Blocking blocking = Blocking::kMayBlock)
      : MethodEntry(std::move(name), std::function<R(M&, P...)>([fn](M& m, P... p) -> R {
                      return (m.*fn)(std::forward<P>(p)...);
                    }),
                    blocking) {}

  template <class R, class... P>
  MethodEntry(std::string name, R (M::*fn)(P...) const, Blocking blocking = Blocking::kMayBlock)
      : MethodEntry(std::move(name), std::function<R(M&, P...)>([fn](M& m, P... p) -> R {
                      return (m.*fn)(std::forward<P>(p)...);
                    }),
                    blocking) {}

  template <class R, class... P>
  MethodEntry(std::string name, R (*fn)(M&, P...), Blocking blocking = Blocking::kMayBlock)
      : MethodEntry(std::move(name), std::function<R(M&, P...)>(fn), blocking) {}

  template <class R, class... P>
  MethodEntry(std::string name, std::function<R(M&, P...)> fn,
              Blocking blocking = Blocking::kMayBlock)
      : name_(std::move(name)),
        blocking_(blocking),
        parameter_kinds_{detail::ParameterKind<P>()...},
        typed_(fn),
        invoke_([fn = std::move(fn)](std::string_view n, InstanceSource& source,
                                     Arguments& arguments, const CallOptions& options,
                                     Reply& reply) {
          detail::InvokeMember<M, R, P...>(n, source, fn, arguments, options, reply);
        }) {}

  // The entry's function when its signature is exactly F (R(M&, P...)), else null: in-process
  // callers (tests, benchmarks) call a catalogue method directly, without the wire encoding.
  template <class F>
  const std::function<F>* Typed() const {
    return std::any_cast<std::function<F>>(&typed_);
  }

  std::string_view name() const override { return name_; }
  Blocking blocking() const override { return blocking_; }
  std::vector<std::string_view> parameter_kinds() const override { return parameter_kinds_; }
  void Invoke(InstanceSource& source, Arguments& arguments, const CallOptions& options,
              Reply& reply) const override {
    invoke_(name_, source, arguments, options, reply);
  }

  // The module a MethodTable<M> instance holds.
  struct Holder final : Instance {
    explicit Holder(std::unique_ptr<M> m) : module(std::move(m)) {}
    std::unique_ptr<M> module;
  };
  static M& Module(Instance& instance) { return *static_cast<Holder&>(instance).module; }

 private:
  std::string name_;
  Blocking blocking_;
  std::vector<std::string_view> parameter_kinds_;
  std::any typed_;
  std::function<void(std::string_view, InstanceSource&, Arguments&, const CallOptions&, Reply&)>
      invoke_;
};

// A Dispatcher over a table of MethodEntry<M>. Names match exactly, or else ignoring letter
// case (the devices' method names come from a case-insensitive language).
template <class M>
class MethodTable final : public Dispatcher {
 public:
  using Factory = std::function<std::unique_ptr<M>()>;

  // `entries` must outlive the table (a static array). `factory` runs on a worker thread, once
  // per session, and must be thread-safe.
  MethodTable(std::span<const MethodEntry<M>> entries, Factory factory)
      : factory_(std::move(factory)) {
    for (const auto& entry : entries) {
      in_order_.push_back(&entry);
      exact_.emplace(entry.name(), &entry);
      folded_.emplace(Fold(entry.name()), &entry);
    }
  }

  const Method* Find(std::string_view name) const override {
    if (auto it = exact_.find(name); it != exact_.end()) return it->second;
    if (auto it = folded_.find(Fold(name)); it != folded_.end()) return it->second;
    return nullptr;
  }

  std::unique_ptr<Instance> CreateInstance() const override {
    return std::make_unique<typename MethodEntry<M>::Holder>(factory_());
  }

  std::vector<const Method*> Methods() const override { return in_order_; }

 private:
  static std::string Fold(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    return folded;
  }

  Factory factory_;
  std::vector<const Method*> in_order_;
  std::unordered_map<std::string_view, const Method*> exact_;
  std::unordered_map<std::string, const Method*> folded_;
};

}  // namespace remote
