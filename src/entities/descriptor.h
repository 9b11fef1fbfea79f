// Descriptors of the entity records. Every record is a plain struct of std::string fields and
// std::vector<Child> arrays; its static Class() answers a ClassInfo naming its unit, its class
// and its fields in declaration order. The envelope writer and reader work on these
// descriptors only, so no record carries JSON code of its own.
//
// A FieldInfo reaches its member through small thunks instantiated from the member pointer
// (Text<&TCliente::FCd_Cliente>("FCd_Cliente")), so the generic code stays type-erased while
// each access is a direct member access.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace entities {

struct ClassInfo;

enum class FieldKind { kText, kArray };

struct FieldInfo {
  std::string name;  // declared name with its leading "F": the JSON key
  std::string key;   // the name written as a JSON key with its colon: "FCd_Cliente":
  FieldKind kind = FieldKind::kText;

  // kText
  const std::string& (*text)(const void* object) = nullptr;
  std::string& (*mutable_text)(void* object) = nullptr;

  // kArray: `child` names the element class (a function, so a class may hold arrays of
  // itself). `reserve` must precede `append` when callers keep element addresses.
  const ClassInfo& (*child)() = nullptr;
  size_t (*size)(const void* object) = nullptr;
  const void* (*at)(const void* object, size_t index) = nullptr;
  void (*reserve)(void* object, size_t count) = nullptr;
  void* (*append)(void* object) = nullptr;
  void (*clear)(void* object) = nullptr;
};

struct ClassInfo {
  ClassInfo(std::string_view unit_name, std::string_view class_name,
            std::vector<FieldInfo> field_list);

  std::string unit;       // "utCliente"
  std::string name;       // "TCliente"
  std::string qualified;  // "utCliente.TCliente", the envelope's "type"
  std::vector<FieldInfo> fields;

  std::shared_ptr<void> (*make)() = nullptr;                   // a new default object
  void (*assign)(void* target, const void* source) = nullptr;  // copy of a whole tree

  // The field named `field_name`, or nullptr.
  const FieldInfo* Find(std::string_view field_name) const;
};

namespace detail {

template <class T>
struct MemberOf;
template <class C, class M>
struct MemberOf<M C::*> {
  using Class = C;
  using Member = M;
};

template <class T>
struct VectorOf;
template <class E>
struct VectorOf<std::vector<E>> {
  using Element = E;
};

}  // namespace detail

// A text field: Text<&TCliente::FCd_Cliente>("FCd_Cliente").
template <auto M>
FieldInfo Text(std::string_view name) {
  using C = typename detail::MemberOf<decltype(M)>::Class;
  static_assert(std::is_same_v<typename detail::MemberOf<decltype(M)>::Member, std::string>);
  FieldInfo f;
  f.name = std::string(name);
  f.kind = FieldKind::kText;
  f.text = [](const void* o) -> const std::string& { return static_cast<const C*>(o)->*M; };
  f.mutable_text = [](void* o) -> std::string& { return static_cast<C*>(o)->*M; };
  return f;
}

// An array of records: Array<&TCliente::FEnderecoCliente>("FEnderecoCliente").
template <auto M>
FieldInfo Array(std::string_view name) {
  using C = typename detail::MemberOf<decltype(M)>::Class;
  using V = typename detail::MemberOf<decltype(M)>::Member;
  using E = typename detail::VectorOf<V>::Element;
  FieldInfo f;
  f.name = std::string(name);
  f.kind = FieldKind::kArray;
  f.child = []() -> const ClassInfo& { return E::Class(); };
  f.size = [](const void* o) { return (static_cast<const C*>(o)->*M).size(); };
  f.at = [](const void* o, size_t i) -> const void* { return &(static_cast<const C*>(o)->*M)[i]; };
  f.reserve = [](void* o, size_t n) { (static_cast<C*>(o)->*M).reserve(n); };
  f.append = [](void* o) -> void* { return &(static_cast<C*>(o)->*M).emplace_back(); };
  f.clear = [](void* o) { (static_cast<C*>(o)->*M).clear(); };
  return f;
}

// The descriptor of record class T with its fields in declaration order.
template <class T>
ClassInfo MakeClass(std::string_view unit, std::string_view name,
                    std::initializer_list<FieldInfo> fields) {
  ClassInfo info(unit, name, std::vector<FieldInfo>(fields));
  info.make = [] { return std::shared_ptr<void>(std::make_shared<T>()); };
  info.assign = [](void* t, const void* s) { *static_cast<T*>(t) = *static_cast<const T*>(s); };
  return info;
}

}  // namespace entities
