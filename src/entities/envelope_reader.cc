/*
 * Rebuilds an object from a parsed envelope by walking class descriptors: Read checks the root,
 * ReadObject assigns each known member of "fields" through ReadText or ReadArray, and ReadArray
 * recurses into ReadObject for each record or calls CopyReference for a {"ref":n} record. One
 * Reader keeps the state of a single read: the ids seen so far, the field path used in error
 * messages, the total copied so far and the error text. The first Fail sets that text, and every
 * caller then returns false at once, so nothing after it is read.
 */
#include "entities/envelope_reader.h"

#include <boost/json/object.hpp>
#include <boost/json/string.hpp>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace entities {
namespace {

namespace json = boost::json;

const char* KindName(const json::value& v) {
  switch (v.kind()) {
    case json::kind::null:
      return "null";
    case json::kind::bool_:
      return "boolean";
    case json::kind::int64:
    case json::kind::uint64:
    case json::kind::double_:
      return "number";
    case json::kind::string:
      return "string";
    case json::kind::array:
      return "array";
    case json::kind::object:
      return "object";
  }
  return "value";
}

std::string_view View(const json::string& s) { return {s.data(), s.size()}; }

// A record's size for the copy limits: the record itself, every record nested or copied into it,
// and the bytes of all their texts.
struct Cost {
  size_t records = 0;
  size_t bytes = 0;
};

// complete stays false while the object's own fields are being read, which tells a reference back
// into it (a cycle) from a reference to a finished object.
struct Entry {
  const ClassInfo* info = nullptr;
  const void* object = nullptr;
  bool complete = false;
  Cost cost;
};

class Reader {
 public:
  // error_ is set only by Fail, so an empty result means success.
  std::string Read(const json::value& value, const ClassInfo& root, void* target) {
    const json::object* obj = value.if_object();
    if (obj == nullptr) {
      return "Invalid envelope: expected a JSON object of class " + root.qualified +
             ", found a JSON " + KindName(value);
    }
    const json::value* type = obj->if_contains("type");
    if (type == nullptr || !type->is_string()) {
      return "Invalid envelope: the root object has no \"type\" text";
    }
    if (View(type->get_string()) != root.qualified) {
      return "Invalid class typecast: " + std::string(View(type->get_string())) + " is not " +
             root.qualified;
    }
    if (obj->contains("ref")) return "Invalid envelope: the root object is a reference";
    Cost cost;
    ReadObject(*obj, root, target, 1, cost);
    return error_;
  }

 private:
  // Reads the fields of `obj` (already known to be of class `info`) into `target`.
  bool ReadObject(const json::object& obj, const ClassInfo& info, void* target, size_t depth,
                  Cost& cost) {
    // The root is depth 1, so with kMaxDepth 32 a record at the 33rd level is refused before any
    // of its fields are read.
    if (depth > kMaxDepth) {
      return Fail("records nested deeper than " + std::to_string(kMaxDepth) + " levels");
    }
    Entry* entry = nullptr;
    // The id is registered before the fields are read, so a "ref" from inside the object's own
    // subtree finds it incomplete. Pointers to unordered_map elements survive rehashing, so entry
    // stays valid while nested reads insert more ids.
    if (const json::value* id = obj.if_contains("id")) {
      // Boost.JSON holds integers above the int64 range as uint64, so those are refused here, and
      // so are numbers with a fraction.
      if (!id->is_int64()) {
        return Fail(std::string("\"id\" is a JSON ") + KindName(*id) + ", not an integer");
      }
      int64_t number = id->get_int64();
      auto [it, inserted] = objects_.try_emplace(number);
      if (!inserted) return Fail("duplicate id " + std::to_string(number));
      entry = &it->second;
      entry->info = &info;
      entry->object = target;
    }
    const json::value* fields_value = obj.if_contains("fields");
    const json::object* fields = fields_value ? fields_value->if_object() : nullptr;
    if (fields == nullptr) return Fail("\"fields\" is missing or not an object");

    // Starts at one record, this one. Because it also gathers the copies made under this object, a
    // later reference to this object is charged its full expanded size.
    Cost own{1, 0};
    for (const auto& member : *fields) {
      const FieldInfo* field = info.Find(View(member.key()));
      if (field == nullptr) continue;  // a member this class does not know
      // The index stays -1 until ReadArray sets it. The entry is not popped on failure, because
      // error_ has already been built from the path.
      path_.push_back({&field->name, -1});
      bool ok = field->kind == FieldKind::kText
                    ? ReadText(*field, member.value(), target, own)
                    : ReadArray(*field, member.value(), target, depth, own);
      if (!ok) return false;
      path_.pop_back();
    }
    if (entry != nullptr) {
      entry->complete = true;
      entry->cost = own;
    }
    cost.records += own.records;
    cost.bytes += own.bytes;
    return true;
  }

  bool ReadText(const FieldInfo& field, const json::value& value, void* target, Cost& cost) {
    const json::string* text = value.if_string();
    if (text == nullptr) {
      return Fail(std::string("text field holds a JSON ") + KindName(value) + ", not a string");
    }
    field.mutable_text(target).assign(text->data(), text->size());
    cost.bytes += text->size();
    return true;
  }

  bool ReadArray(const FieldInfo& field, const json::value& value, void* target, size_t depth,
                 Cost& cost) {
    // The array is emptied first, so JSON null yields an empty array, which is the form the writer
    // uses for one.
    field.clear(target);
    if (value.is_null()) return true;
    const json::array* items = value.if_array();
    if (items == nullptr) {
      return Fail(std::string("array field holds a JSON ") + KindName(value) +
                  ", not an array or null");
    }
    const ClassInfo& child = field.child();
    // Element addresses must stay put while ids refer to them.
    field.reserve(target, items->size());
    for (size_t i = 0; i < items->size(); ++i) {
      // For example, a bad third photo of the second checked collection is reported at
      // FListaColetaConferido[1].FFotoColetaConferido[2].
      path_.back().second = static_cast<int64_t>(i);
      const json::object* obj = (*items)[i].if_object();
      if (obj == nullptr) {
        return Fail(std::string("array element is a JSON ") + KindName((*items)[i]) +
                    ", not an object");
      }
      const json::value* type = obj->if_contains("type");
      if (type == nullptr || !type->is_string()) return Fail("record without \"type\" text");
      if (View(type->get_string()) != child.qualified) {
        return Fail("unknown record type \"" + std::string(View(type->get_string())) +
                    "\" (expected " + child.qualified + ")");
      }
      void* element = field.append(target);
      bool ok = obj->contains("ref") ? CopyReference(obj->at("ref"), child, element, cost)
                                     : ReadObject(*obj, child, element, depth + 1, cost);
      if (!ok) return false;
    }
    return true;
  }

  bool CopyReference(const json::value& ref, const ClassInfo& info, void* element, Cost& cost) {
    if (!ref.is_int64()) {
      return Fail(std::string("\"ref\" is a JSON ") + KindName(ref) + ", not an integer");
    }
    int64_t id = ref.get_int64();
    auto it = objects_.find(id);
    if (it == objects_.end()) return Fail("reference to unknown id " + std::to_string(id));
    const Entry& target = it->second;
    if (!target.complete) return Fail("reference to id " + std::to_string(id) + " is a cycle");
    if (target.info != &info) {
      return Fail("reference to id " + std::to_string(id) + " names a " + target.info->qualified +
                  ", not a " + info.qualified);
    }
    // target.cost already includes the copies made inside the target. If record 2 costs {1, 10}
    // and record 3 holds two refs to it, record 3 costs {3, 20}, and each ref to record 3 then
    // adds 3 records and 20 bytes. Chains of doubling references therefore reach the limits within
    // a few steps.
    copied_.records += target.cost.records;
    copied_.bytes += target.cost.bytes;
    if (copied_.records > kMaxCopiedRecords || copied_.bytes > kMaxCopiedBytes) {
      return Fail("references expand the envelope beyond its limits");
    }
    info.assign(element, target.object);
    cost.records += target.cost.records;
    cost.bytes += target.cost.bytes;
    return true;
  }

  // For example, the path (FListaCliente, 0), (FCPF, -1) with message M gives "Invalid envelope:
  // FListaCliente[0].FCPF: M".
  bool Fail(const std::string& message) {
    std::string where;
    for (const auto& [name, index] : path_) {
      if (!where.empty()) where += '.';
      where += *name;
      if (index >= 0) {
        where += '[';
        where += std::to_string(index);
        where += ']';
      }
    }
    error_ = "Invalid envelope: ";
    if (!where.empty()) {
      error_ += where;
      error_ += ": ";
    }
    error_ += message;
    return false;
  }

  std::unordered_map<int64_t, Entry> objects_;
  std::vector<std::pair<const std::string*, int64_t>> path_;
  Cost copied_;
  std::string error_;
};

}  // namespace

std::string ReadEnvelopeInto(const boost::json::value& value, const ClassInfo& root, void* target) {
  Reader reader;
  return reader.Read(value, root, target);
}

}  // namespace entities
