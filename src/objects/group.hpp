#pragma once
#include <string>
#include <vector>

#include "objects/object.hpp"

namespace drevanto::objects {

// A named selection set of entities; the name is the entry of the ACAD_GROUP dictionary.
struct Group final : ObjectKind<Group, ObjectType::Group> {
  std::string name;
  std::string description;           // 300
  std::vector<Handle> entity_handles;  // 340, in stored order
  bool unnamed = false;              // 70
  bool selectable = true;            // 71
};

}  // namespace drevanto::objects
