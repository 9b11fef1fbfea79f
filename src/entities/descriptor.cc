/*
 * Builds ClassInfo's derived strings at construction and finds fields by a linear scan in
 * declaration order.
 */
#include "entities/descriptor.h"

#include <utility>

namespace entities {

ClassInfo::ClassInfo(std::string_view unit_name, std::string_view class_name,
                     std::vector<FieldInfo> field_list)
    : unit(unit_name),
      name(class_name),
      qualified(std::string(unit_name) + "." + std::string(class_name)),
      fields(std::move(field_list)) {
  // Each field's JSON key with its colon, so FCd_Cliente becomes "FCd_Cliente":.
  for (FieldInfo& f : fields) f.key = "\"" + f.name + "\":";
}

const FieldInfo* ClassInfo::Find(std::string_view field_name) const {
  for (const FieldInfo& f : fields) {
    if (f.name == field_name) return &f;
  }
  return nullptr;
}

}  // namespace entities
