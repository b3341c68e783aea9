#include <gtest/gtest.h>

#include "entities/body.hpp"
#include "entities/region.hpp"
#include "entities/solid_3d.hpp"
#include "entity_arm_harness.hpp"

namespace drevanto::io::dwg {
namespace {

// An empty modeler body with a wireframe point, as each release stores it.
void write_empty_modeler_body(test::FieldWriter& m, DxfVersion v) {
  const bool r2013 = v >= DxfVersion::AC1027;
  if (!r2013) m.b(true);  // empty; from R2013 it follows from the DS-data flag
  m.b(true);              // wireframe
  m.b(true);
  m.bd3({5, 6, 7});
  m.bl(0);
  m.b(false);
  m.bl(0);
  m.b(false);  // trailing flag
  if (family_or(v, DwgVersion::AC15) >= DwgVersion::AC21) m.bl(0);
  if (r2013) {
    m.b(false);
    m.bl(0);
    m.bs(0);
    m.bs(0);
    for (int i = 0; i < 8; ++i) m.rc(0);
    m.bl(0);
  }
}

TEST(AcisArms, HistoryHandleAndReferencePointByKindAndRelease) {
  for (const DxfVersion v : {DxfVersion::AC1014, DxfVersion::AC1015, DxfVersion::AC1021, DxfVersion::AC1027}) {
    for (const std::uint16_t code : {37, 38, 39}) {
      SCOPED_TRACE(std::string(as_str(v)) + " code " + std::to_string(code));
      const bool r2007 = family_or(v, DwgVersion::AC15) >= DwgVersion::AC21;
      const bool history = r2007 && code != 37;
      test::EntityRecord rec;
      rec.version = v;
      rec.stored_type = code;
      rec.body = [v](test::FieldWriter& m, test::FieldWriter&) { write_empty_modeler_body(m, v); };
      if (history) rec.handles = [](test::FieldWriter& h) { h.h(0x77, 5); };
      test::ArmHarness arm;
      ASSERT_EQ(arm.decode(rec), "");
      ASSERT_EQ(arm.chunk.entities.size(), 1u);
      const entities::Entity& e = *arm.chunk.entities[0];
      EXPECT_EQ(e.handle(), rec.handle);
      const auto check = [&](const auto& s) {
        EXPECT_EQ(s.point, (Vector3{5, 6, 7}));
        EXPECT_EQ(s.acis.version, 1);
        EXPECT_FALSE(s.acis.is_sab);
        EXPECT_EQ(s.history_handle, history ? std::optional<Handle>(0x77) : std::nullopt);
      };
      switch (code) {
        case 37: check(arm.only_entity<entities::Region>()); break;
        case 38: check(arm.only_entity<entities::Solid3D>()); break;
        default: check(arm.only_entity<entities::Body>()); break;
      }
    }
  }
}

}  // namespace
}  // namespace drevanto::io::dwg
