#pragma once
// Small stand-ins for the kinds the document treats specially, so these tests do not depend on
// the full entity modules.
#include "entities/entity.hpp"
#include "entities/line.hpp"
#include "entities/point.hpp"

namespace drevanto::document::testing {

struct FakeBlock final : entities::EntityKind<FakeBlock, entities::EntityType::Block> {
  entities::EntityCommon common;
  std::string_view type_name() const override { return "BLOCK"; }
};

struct FakeBlockEnd final : entities::EntityKind<FakeBlockEnd, entities::EntityType::BlockEnd> {
  entities::EntityCommon common;
  std::string_view type_name() const override { return "ENDBLK"; }
};

struct FakeAttribute final : entities::EntityKind<FakeAttribute, entities::EntityType::AttributeEntity> {
  entities::EntityCommon common;
  std::string_view type_name() const override { return "ATTRIB"; }
};

inline entities::Point point(Handle h = 0, Handle owner = 0) {
  entities::Point p;
  p.common.handle = h;
  p.common.owner = owner;
  return p;
}

}  // namespace drevanto::document::testing
