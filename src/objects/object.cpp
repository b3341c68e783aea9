#include "objects/object.hpp"

#include "objects/all.hpp"

namespace drevanto::objects {

std::string_view object_type_name(ObjectType t) {
  switch (t) {
#define X(tag, kind, dxf, type) \
  case ObjectType::kind:        \
    return dxf;
#include "objects/object_kinds.def"
#undef X
  }
  return "";
}

// Every kind of the table must be a final struct of its own tag.
#define X(tag, kind, dxf, type)                                                   \
  static_assert(type::kKind == ObjectType::kind && std::is_final_v<type>, #type); \
  static_assert(static_cast<int>(ObjectType::kind) == tag);
#include "objects/object_kinds.def"
#undef X

}  // namespace drevanto::objects
