/*
 * Checks that visit_entity hands its visitor the concrete struct, so a Circle reports the name
 * CIRCLE.
 */
#include <gtest/gtest.h>

#include "entities/entity_visit.hpp"

namespace drevanto::entities::DREVANTO_TEST_FILE_ID {
namespace {

TEST(EntityVisit, ReachesTheKindStruct) {
  const Circle c;
  const auto r = visit_entity(c, [](const auto& k) { return k.type_name(); });
  EXPECT_EQ(r, "CIRCLE");
}

}  // namespace
}  // namespace drevanto::entities
