/*
 * Builds DWG records field by field, decodes them through ArmHarness and checks what the decode
 * leaves behind. A test fills an EntityRecord with a stored type code and with callbacks that
 * write the body and the handle references; decode returns an empty string on success and a
 * message on failure. Finished entities land in chunk.entities, while attributes, vertices,
 * SEQENDs and old-style polylines are set aside in attribute_state and entity_state until their
 * owner is put together. A harness keeps its chunk from one decode to the next, so tests that
 * decode several records depend on their order. The MTEXT test skips records and calls the
 * assembly functions directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <variant>

#include "entities/attribute_definition.hpp"
#include "entities/attribute_entity.hpp"
#include "entities/block.hpp"
#include "entities/insert.hpp"
#include "entities/line.hpp"
#include "entities/lw_polyline.hpp"
#include "entities/mtext.hpp"
#include "entities/polygon_mesh.hpp"
#include "entities/polyline_2d.hpp"
#include "entities/polyline_3d.hpp"
#include "entities/ray.hpp"
#include "entities/solid.hpp"
#include "entities/text.hpp"
#include "io/dwg/dwg_document_builder/entity_arms.hpp"
#include "io/dwg/dwg_document_builder/entity_arm_harness.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

using test::ArmHarness;
using test::EntityRecord;
using test::FieldWriter;

// Gives null both for an index past the end and for an entity of another type, so the callers'
// ASSERT_NE covers a missing entity and a wrong one alike.
template <typename T>
const T* entity_at(const ArmHarness& h, std::size_t i = 0) {
  if (i >= h.chunk.entities.size()) return nullptr;
  return dynamic_cast<const T*>(h.chunk.entities[i].get());
}

// Writes the same line, (1,2,0) to (4,6,0), in the layout of the given release, so one set of
// expectations serves both branches. The calls must stay in the order in which the decoder reads
// the fields.
void write_line_body(FieldWriter& m, DwgVersion f) {
  if (f <= DwgVersion::AC12) {
    m.bd3({1, 2, 0});
    m.bd3({4, 6, 0});
  } else {
    m.b(true);  // z are zero
    m.rd(1);
    // The second argument is the default the value is coded against. The end x is stored relative
    // to the start x, which is why the fields run x, x, y, y and not point by point.
    m.dd(4, 1);
    m.rd(2);
    m.dd(6, 2);
  }
  m.bt(0);
  m.be({0, 0, 1});
}

EntityRecord line_record(DxfVersion v) {
  EntityRecord rec;
  rec.version = v;
  rec.stored_type = 19;
  const DwgVersion f = family_or(v, DwgVersion::AC15);
  // f is captured by value because the body runs after this function has returned.
  rec.body = [f](FieldWriter& m, FieldWriter&) { write_line_body(m, f); };
  return rec;
}

// Text data of R2000 and later: no elevation, oblique, rotation, width or generation fields.
void write_text_data(FieldWriter& m, FieldWriter& t, const std::string& value, std::int16_t h, std::int16_t v,
                     Vector2 align = {9, 8}) {
  // A set bit means the field is left out of the record. Bit 0x02 stays clear, so the alignment
  // point must follow, and 0x40 and 0x80 stay clear, so both alignment codes must follow too.
  m.rc(0x01 | 0x04 | 0x08 | 0x10 | 0x20);
  const Vector2 ins{3, 4};
  m.rd2(ins);
  // The alignment point is coded against the insertion point: 9 against 3, then 8 against 4.
  m.dd(align.x, ins.x);
  m.dd(align.y, ins.y);
  m.be({0, 0, 1});
  m.bt(0);
  m.rd(2.5);  // height
  // Strings have their own writer because releases from R2007 on keep them in a separate stream.
  // Older releases store them inline, so this call must also stay in field order.
  t.t(value);
  m.bs(h);
  m.bs(v);
}

// Decodes one line per release and expects the same geometry and common data each time, apart from
// the line weight and the framing value, which depend on the release.
TEST(DwgEntityArms, CommonDataOfEveryRelease) {
  for (const DxfVersion v : test::all_releases()) {
    SCOPED_TRACE(std::string(as_str(v)));
    ArmHarness h;
    h.names.layer_names[0x10] = "Walls";
    EntityRecord rec = line_record(v);
    rec.common.color = 3;
    ASSERT_EQ(h.decode(rec), "");
    const auto* line = entity_at<entities::Line>(h);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->start, (Vector3{1, 2, 0}));
    EXPECT_EQ(line->end, (Vector3{4, 6, 0}));
    const auto& c = line->common;
    // The test sets just the color and the version. The handle, layer handle and space checked
    // here come from the defaults of the record spec, so changing those defaults breaks these
    // lines.
    EXPECT_EQ(c.handle, 0x100u);
    EXPECT_EQ(c.owner, h.model_space);
    EXPECT_EQ(c.layer, "Walls");
    EXPECT_EQ(c.layer_handle(), std::optional<Handle>(0x10));
    EXPECT_EQ(c.color, Color::from_index(3));
    EXPECT_DOUBLE_EQ(c.linetype_scale, 1.0);
    EXPECT_EQ(c.space_given, 1);
    EXPECT_EQ(c.space, entities::kSpaceModel);
    // Releases 13 and 14 store no line weight; later ones index 5 = 0.18 mm.
    if (family_or(v, DwgVersion::AC15) <= DwgVersion::AC12)
      EXPECT_EQ(c.line_weight, LineWeight::by_layer());
    else
      EXPECT_EQ(c.line_weight, LineWeight::value(18));
    // The entity keeps a raw copy of its record: the bytes after the size prefix.
    ASSERT_NE(c.raw_record, nullptr);
    EXPECT_EQ(c.raw_record->version, v);
    // The three-iterator std::equal below has no bound on its second range, so the raw copy must
    // be shown to be no longer than the full record first.
    ASSERT_LE(c.raw_record->data.size(), h.last_bytes.size());
    // Comparing from the back lines the two up without knowing how long the size prefix is.
    EXPECT_TRUE(std::equal(c.raw_record->data.rbegin(), c.raw_record->data.rend(), h.last_bytes.rbegin()));
    // Compares two truth values: the framing value must be positive from AC1024 on and must not be
    // positive before it.
    EXPECT_EQ(c.raw_record->framing_value > 0, v >= DxfVersion::AC1024);
  }
}

TEST(DwgEntityArms, CommonDataOwnerLinetypeAndLineWeight) {
  // common holds what is written and the other fields what the decode must make of it. They differ
  // on purpose: paper space writes owner 0 and expects 0x1E.
  struct Case {
    const char* name;
    test::CommonSpec common;
    Handle owner;
    std::string layer;
    std::string linetype;
    std::optional<Handle> linetype_handle;
    LineWeight weight;
  };
  auto spec = [](std::uint8_t mode, Handle owner, Handle layer, std::uint8_t lt_flags, Handle lt, std::uint8_t lw) {
    test::CommonSpec c;
    c.mode = mode;
    c.owner = owner;
    c.layer = layer;
    c.linetype_flags = lt_flags;
    c.linetype = lt;
    c.line_weight = lw;
    return c;
  };
  // Mode 0 takes the owner from the record, 1 gives the paper space block and 2 the model space
  // block. Linetype flags 0, 1 and 2 stand for by-layer, ByBlock and Continuous and carry no
  // handle; only 3 reads one. Weight index 23 still maps to 2.11 mm, while 24 already falls back
  // to the default weight.
  const std::vector<Case> cases = {
      {"block entity, by-layer linetype", spec(0, 0x77, 0x10, 0, 0, 28), 0x77, "Walls", "", std::nullopt,
       LineWeight::by_layer()},
      {"paper space, by block", spec(1, 0, 0x10, 1, 0, 30), 0x1E, "Walls", "ByBlock", std::nullopt,
       LineWeight::by_block()},
      {"continuous, default weight", spec(2, 0, 0x10, 2, 0, 31), 0x1F, "Walls", "Continuous", std::nullopt,
       LineWeight::default_weight()},
      {"named linetype, index 24 is default", spec(2, 0, 0x10, 3, 0x15, 24), 0x1F, "Walls", "Dashed", 0x15,
       LineWeight::default_weight()},
      {"unknown linetype and layer keep their handles", spec(2, 0, 0x99, 3, 0x16, 23), 0x1F, "0", "", 0x16,
       LineWeight::value(211)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArmHarness h;
    // Names exist for layer 0x10 and linetype 0x15 alone. In the last case 0x99 and 0x16 therefore
    // resolve to "0" and an empty name, and the handles are the one trace of what the record
    // referred to.
    h.names.layer_names[0x10] = "Walls";
    h.names.linetype_names[0x15] = "Dashed";
    EntityRecord rec = line_record(DxfVersion::AC1018);
    rec.common = c.common;
    ASSERT_EQ(h.decode(rec), "");
    const auto* line = entity_at<entities::Line>(h);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->common.owner, c.owner);
    EXPECT_EQ(line->common.space, c.common.mode);
    EXPECT_EQ(line->common.layer, c.layer);
    EXPECT_EQ(line->common.layer_handle(), std::optional<Handle>(c.common.layer));
    EXPECT_EQ(line->common.linetype, c.linetype);
    EXPECT_EQ(line->common.linetype_handle(), c.linetype_handle);
    EXPECT_EQ(line->common.line_weight, c.weight);
  }
}

// Covers how raw alignment codes are cleaned and when the alignment point is kept.
TEST(DwgEntityArms, TextAlignmentCodes) {
  struct Case {
    std::int16_t raw_h, raw_v;
    std::uint8_t h, v;
    bool has_alignment_point;
  };
  // The codes are cleaned, but the point is decided on the raw ones. Raw h 7 is out of range and
  // becomes 0, yet (9,8) is kept because the raw code was not zero; with 0 and 0 the stored point
  // is dropped.
  const std::vector<Case> cases = {
      {0, 0, 0, 0, false}, {7, 0, 0, 0, true}, {0, 4, 0, 0, true}, {2, 3, 2, 3, true},
      {5, 1, 5, 1, true},  {-1, 0, 0, 0, true},
  };
  // One release with inline strings and one with a separate string stream.
  for (const DxfVersion v : {DxfVersion::AC1015, DxfVersion::AC1032}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(as_str(v)) + " h=" + std::to_string(c.raw_h) + " v=" + std::to_string(c.raw_v));
      ArmHarness h;
      h.names.text_style_names[0x40] = "Romans";
      EntityRecord rec;
      rec.version = v;
      rec.stored_type = 1;
      // Capturing c by reference works because decode runs the body within this iteration.
      rec.body = [&](FieldWriter& m, FieldWriter& t) { write_text_data(m, t, "Hello", c.raw_h, c.raw_v); };
      rec.handles = [](FieldWriter& hs) { hs.h(0x40, 5); };
      ASSERT_EQ(h.decode(rec), "");
      const auto* text = entity_at<entities::Text>(h);
      ASSERT_NE(text, nullptr);
      EXPECT_EQ(text->value, "Hello");
      EXPECT_EQ(text->style, "Romans");
      EXPECT_EQ(text->horizontal_alignment, c.h);
      EXPECT_EQ(text->vertical_alignment, c.v);
      EXPECT_EQ(text->alignment_point.has_value(), c.has_alignment_point);
      if (c.has_alignment_point) {
        EXPECT_EQ(*text->alignment_point, (Vector3{9, 8, 0}));
      }
      EXPECT_EQ(text->insertion_point, (Vector3{3, 4, 0}));
      EXPECT_DOUBLE_EQ(text->height, 2.5);
    }
  }
}

TEST(DwgEntityArms, TextStyleFallsBackToStandard) {
  ArmHarness h;
  EntityRecord rec;
  rec.stored_type = 1;
  rec.body = [](FieldWriter& m, FieldWriter& t) { write_text_data(m, t, "x", 0, 0); };
  // A null style handle finds no name, so the text must get the name "Standard" and not an empty
  // one.
  rec.handles = [](FieldWriter& hs) { hs.h(0, 5); };
  ASSERT_EQ(h.decode(rec), "");
  const auto* text = entity_at<entities::Text>(h);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->style, "Standard");
}

// An attribute does not become an entity of the chunk. It waits in a list under its owner, here
// 0x150, in the order of the records.
TEST(DwgEntityArms, AttributesWaitForTheirInsert) {
  struct Case {
    std::string value;
    std::uint16_t lines;
  };
  // The line count is one more than the number of \P breaks, so an empty value has 1 line and a
  // lone pair of breaks has 3. In the last value a second backslash stands before \P, and the
  // break still counts.
  const std::vector<Case> cases = {{"", 1}, {"one", 1}, {"a\\Pb\\Pc", 3}, {"\\P\\P", 3}, {"a\\\\Pb", 2}};
  ArmHarness h;
  Handle handle = 0x200;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EntityRecord rec;
    rec.handle = handle++;
    rec.stored_type = 2;
    // Mode 0 makes the decoder take the owner from the record; that owner is the key of the
    // pending list.
    rec.common.mode = 0;
    rec.common.owner = 0x150;
    rec.body = [&](FieldWriter& m, FieldWriter& t) {
      write_text_data(m, t, c.value, 0, 0);
      t.t("TAG");
      m.bs(12);  // field length
      // Hidden is 1 and preset is 8. Bit 2, constant, stays clear so that the test also sees a
      // flag that must be false.
      m.rc(1 | 8 | 32 | 128);
    };
    rec.handles = [](FieldWriter& hs) { hs.h(0x40, 5); };
    ASSERT_EQ(h.decode(rec), "");
    EXPECT_TRUE(h.chunk.entities.empty());
    // operator[] would create an empty list for a missing owner, so the check for emptiness has to
    // come before back().
    const auto& list = h.chunk.attribute_state.pending_attributes[0x150];
    ASSERT_FALSE(list.empty());
    const entities::AttributeEntity& a = list.back();
    EXPECT_EQ(a.common.handle, rec.handle);
    EXPECT_EQ(a.value, c.value);
    EXPECT_EQ(a.tag, "TAG");
    EXPECT_EQ(a.line_count, c.lines);
    EXPECT_EQ(a.field_length, 12);
    // Both codes 0: the alignment point is the origin whatever the record stores.
    EXPECT_EQ(a.alignment_point, (Vector3{0, 0, 0}));
    EXPECT_TRUE(a.flags.hidden);
    EXPECT_TRUE(a.flags.preset);
    EXPECT_TRUE(a.flags.flag_128);
    EXPECT_FALSE(a.flags.constant);
    // This harness has no name for style 0x40, so an unknown handle falls back just as a null one
    // does.
    EXPECT_EQ(a.style, "Standard");
  }
  // Record order under the owner.
  const auto& list = h.chunk.attribute_state.pending_attributes[0x150];
  ASSERT_EQ(list.size(), cases.size());
  for (std::size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i].common.handle, 0x200u + i);
}

// Unlike an attribute, a definition goes straight into chunk.entities. It shares the text data and
// the tag, field length and flags, then adds the lock bit and the prompt.
TEST(DwgEntityArms, AttributeDefinitionIsAnEntity) {
  ArmHarness h;
  EntityRecord rec;
  rec.version = DxfVersion::AC1021;
  rec.stored_type = 3;
  rec.body = [](FieldWriter& m, FieldWriter& t) {
    write_text_data(m, t, "default", 2, 1);
    t.t("NAME");
    m.bs(0);
    // Bit 2 is the constant flag.
    m.rc(2);
    m.b(true);  // lock position
    t.t("Your name?");
  };
  rec.handles = [](FieldWriter& hs) { hs.h(0x40, 5); };
  ASSERT_EQ(h.decode(rec), "");
  const auto* d = entity_at<entities::AttributeDefinition>(h);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->tag, "NAME");
  EXPECT_EQ(d->prompt, "Your name?");
  EXPECT_EQ(d->default_value, "default");
  EXPECT_EQ(d->horizontal_alignment, 2);
  EXPECT_EQ(d->vertical_alignment, 1);
  EXPECT_EQ(d->alignment_point, (Vector3{9, 8, 0}));
  EXPECT_TRUE(d->flags.constant);
  EXPECT_EQ(d->lock_position, 1);
  EXPECT_EQ(d->multiline, 0);
  EXPECT_FALSE(d->multiline_text.has_value());
}

// Writes the part that INSERT and MINSERT share. Whatever follows it in the body must be appended
// by the caller.
void write_insert_main(FieldWriter& m, Vector3 scale) {
  m.bd3({10, 20, 0});
  // Code 0 means that x is stored in full and that y and z are coded against x.
  m.bb(0);
  m.rd(scale.x);
  m.dd(scale.y, scale.x);
  m.dd(scale.z, scale.x);
  m.bd(0.5);  // rotation
  m.bd3({0, 0, 1});
  // With this bit false the handle data holds no attribute or SEQEND references, so callers write
  // just the block handle.
  m.b(false);  // no attributes
}

TEST(DwgEntityArms, InsertScaleClampAndBlockName) {
  ArmHarness h;
  h.names.block_names[0x30] = "Door";
  // 0x30 has a name. 0x1F has none and gets one made from its decimal value: 0x1F is 31, hence
  // "*U31".
  for (const Handle block : {Handle{0x30}, Handle{0x1F}}) {
    EntityRecord rec;
    rec.handle = 0x100 + block;
    rec.stored_type = 7;
    // Covers zero, an ordinary negative scale and a tiny negative one. 0.0 and -1e-13 are both
    // smaller in size than 1e-12 and become +1e-12, losing the sign, while -2.0 passes unchanged.
    rec.body = [](FieldWriter& m, FieldWriter&) { write_insert_main(m, {0.0, -2.0, -1e-13}); };
    rec.handles = [block](FieldWriter& hs) { hs.h(block, 5); };
    ASSERT_EQ(h.decode(rec), "");
  }
  const auto* door = entity_at<entities::Insert>(h, 0);
  const auto* anonymous = entity_at<entities::Insert>(h, 1);
  ASSERT_NE(door, nullptr);
  ASSERT_NE(anonymous, nullptr);
  EXPECT_EQ(door->block_name, "Door");
  EXPECT_EQ(anonymous->block_name, "*U31");
  EXPECT_EQ(door->x_scale, 1e-12);
  EXPECT_EQ(door->y_scale, -2.0);
  EXPECT_EQ(door->z_scale, 1e-12);
  EXPECT_DOUBLE_EQ(door->rotation, 0.5);
  EXPECT_EQ(door->insertion_point, (Vector3{10, 20, 0}));
  EXPECT_EQ(door->column_count, 1);
  EXPECT_EQ(door->row_count, 1);
  EXPECT_FALSE(door->is_minsert());
  EXPECT_FALSE(door->view_rep_handle.has_value());
}

// Inserts stored under a class number are told apart by class name. The two names here carry a
// second handle, and the mixed and upper case spellings show that case does not matter.
TEST(DwgEntityArms, ViewRepresentationInsertReadsOneMoreHandle) {
  for (const char* name : {"AcIdBlockReference", "ACDBVIEWREPBLOCKREFERENCE"}) {
    SCOPED_TRACE(name);
    ArmHarness h;
    h.classes.class_dxf_names[500] = name;
    EntityRecord rec;
    rec.stored_type = 500;
    rec.body = [](FieldWriter& m, FieldWriter&) { write_insert_main(m, {1, 1, 1}); };
    rec.handles = [](FieldWriter& hs) {
      hs.h(0x30, 5);
      hs.h(0x55, 4);
    };
    // The record stores class number 500; the 7 passed here is the type to decode it as, the same
    // code a plain insert stores.
    ASSERT_EQ(h.decode(rec, 7), "");
    const auto* ins = entity_at<entities::Insert>(h);
    ASSERT_NE(ins, nullptr);
    EXPECT_EQ(ins->view_rep_handle, std::optional<Handle>(0x55));
  }
  // Without the extra handle the class record runs out of handle data; a plain insert never reads it.
  ArmHarness h;
  h.classes.class_dxf_names[500] = "ACIDBLOCKREFERENCE";
  EntityRecord rec;
  rec.stored_type = 500;
  rec.body = [](FieldWriter& m, FieldWriter&) { write_insert_main(m, {1, 1, 1}); };
  rec.handles = [](FieldWriter& hs) { hs.h(0x30, 5); };
  EXPECT_NE(h.decode(rec, 7), "");
  // The same body and handles succeed as type 7, which shows that the failure above comes from the
  // missing second handle and not from the body.
  rec.stored_type = 7;
  ArmHarness plain;
  EXPECT_EQ(plain.decode(rec), "");
}

TEST(DwgEntityArms, MInsertKeepsItsGrid) {
  ArmHarness h;
  EntityRecord rec;
  rec.stored_type = 8;
  rec.body = [](FieldWriter& m, FieldWriter&) {
    write_insert_main(m, {2, 2, 2});
    // Columns come before rows, both for the counts and for the spacings. The four values differ
    // so that a swap shows up.
    m.bs(3);
    m.bs(4);
    m.bd(1.5);
    m.bd(2.5);
  };
  rec.handles = [](FieldWriter& hs) { hs.h(0x30, 5); };
  ASSERT_EQ(h.decode(rec), "");
  const auto* ins = entity_at<entities::Insert>(h);
  ASSERT_NE(ins, nullptr);
  EXPECT_TRUE(ins->is_multiple);
  EXPECT_EQ(ins->column_count, 3);
  EXPECT_EQ(ins->row_count, 4);
  EXPECT_DOUBLE_EQ(ins->column_spacing, 1.5);
  EXPECT_DOUBLE_EQ(ins->row_spacing, 2.5);
  EXPECT_EQ(ins->x_scale, 2.0);
  EXPECT_EQ(ins->type_name(), "MINSERT");
}

// Vertices, faces and SEQENDs have to be matched to their polyline later, so they are filed by
// owner handle. BLOCK, in contrast, is an entity at once.
TEST(DwgEntityArms, BlockSeqendAndVerticesByOwner) {
  for (const DxfVersion v : {DxfVersion::AC1015, DxfVersion::AC1024}) {
    SCOPED_TRACE(std::string(as_str(v)));
    ArmHarness h;
    EntityRecord block;
    block.version = v;
    block.stored_type = 4;
    block.body = [](FieldWriter&, FieldWriter& t) { t.t("*U7"); };
    ASSERT_EQ(h.decode(block), "");
    const auto* b = entity_at<entities::Block>(h);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->name, "*U7");

    // Decodes one sub-entity into the shared harness and returns the decode message. Mode 0 is
    // needed for the owner in the record to count.
    auto sub = [&](std::uint16_t type, Handle own, Handle owner, test::BodyWriter body) {
      EntityRecord rec;
      rec.version = v;
      rec.stored_type = type;
      rec.handle = own;
      rec.common.mode = 0;
      rec.common.owner = owner;
      rec.common.color = 5;
      rec.body = std::move(body);
      return h.decode(rec);
    };
    auto v3 = [](double x) {
      return [x](FieldWriter& m, FieldWriter&) {
        m.rc(32);
        m.bd3({x, 0, 0});
      };
    };
    // A vertex of owner 0x400 is put between those of 0x300 to show that the lists do not mix.
    ASSERT_EQ(sub(11, 0x301, 0x300, v3(1)), "");
    ASSERT_EQ(sub(11, 0x302, 0x300, v3(2)), "");
    ASSERT_EQ(sub(11, 0x401, 0x400, v3(9)), "");
    ASSERT_EQ(sub(10, 0x303, 0x300,
                  [v](FieldWriter& m, FieldWriter&) {
                    m.rc(0);
                    m.bd3({7, 7, 0});
                    // A negative start width means that both widths have its absolute value and
                    // that no end width follows: -0.5 gives 0.5 and 0.5.
                    m.bd(-0.5);  // both widths
                    m.bd(0.25);  // bulge
                    // Releases from AC24 on store a vertex id between the bulge and the tangent
                    // direction. Leaving it out would shift the fields after it.
                    if (family_or(v, DwgVersion::AC15) >= DwgVersion::AC24) m.bl(42);
                    m.bd(0);
                  }),
              "");
    ASSERT_EQ(sub(14, 0x304, 0x300,
                  [](FieldWriter& m, FieldWriter&) {
                    // Face indices count from 1. A negative one marks an invisible edge and 0 an
                    // unused corner, so sign and zero must survive the decode.
                    for (std::int16_t i : {1, 2, -3, 0}) m.bs(i);
                  }),
              "");
    ASSERT_EQ(sub(6, 0x305, 0x300, {}), "");
    EXPECT_EQ(h.chunk.entities.size(), 1u);  // only the BLOCK
    EXPECT_EQ(h.chunk.entity_state.seqend_handles.at(0x300), 0x305u);
    const auto& list = h.chunk.entity_state.pending_vertices.at(0x300);
    ASSERT_EQ(list.size(), 4u);
    // The list holds a variant, and std::get throws if the item was filed as another kind.
    const auto& first = std::get<PendingVertex3D>(list[0]);
    EXPECT_EQ(first.handle, 0x301u);
    ASSERT_NE(first.common, nullptr);
    EXPECT_EQ(first.common->handle, 0x301u);
    EXPECT_EQ(first.common->color, Color::from_index(5));
    EXPECT_EQ(first.vertex.point, (Vector3{1, 0, 0}));
    EXPECT_EQ(std::get<PendingVertex3D>(list[1]).vertex.point, (Vector3{2, 0, 0}));
    const auto& flat = std::get<PendingVertex2D>(list[2]);
    EXPECT_EQ(flat.handle, 0x303u);
    EXPECT_DOUBLE_EQ(flat.vertex.start_width, 0.5);
    EXPECT_DOUBLE_EQ(flat.vertex.end_width, 0.5);
    EXPECT_DOUBLE_EQ(flat.vertex.bulge, 0.25);
    const auto& face = std::get<PendingFace>(list[3]);
    EXPECT_EQ(face.handle, 0x304u);
    EXPECT_EQ(face.face.vertex_indices, (std::array<std::int16_t, 4>{1, 2, -3, 0}));
    EXPECT_EQ(h.chunk.entity_state.pending_vertices.at(0x400).size(), 1u);
  }
}

// Polylines and meshes have no vertices yet when their own record is decoded, so they go to
// pending_polylines, paired with their handle, and not to chunk.entities.
TEST(DwgEntityArms, PolylinesAndMeshesAreSetAside) {
  ArmHarness h;
  auto polyline = [&](std::uint16_t type, Handle own, test::BodyWriter body) {
    EntityRecord rec;
    rec.stored_type = type;
    rec.handle = own;
    rec.body = std::move(body);
    return h.decode(rec);
  };
  // Writes flags, curve type, start and end width, thickness, elevation and extrusion.
  auto p2d = [](std::int16_t curve) {
    return [curve](FieldWriter& m, FieldWriter&) {
      m.bs(1);
      m.bs(curve);
      m.bd(0.5);
      m.bd(0.75);
      m.bt(0);
      m.bd(3.0);
      m.be({0, 0, 1});
    };
  };
  // Curve type 7 is not a known code and becomes 0, while 8 is kept.
  ASSERT_EQ(polyline(15, 0x500, p2d(7)), "");
  ASSERT_EQ(polyline(15, 0x501, p2d(8)), "");
  ASSERT_EQ(polyline(16, 0x502,
                     [](FieldWriter& m, FieldWriter&) {
                       // The first byte is the curve, where 2 decodes to smooth type 6 with
                       // spline_fit set; the second byte closes the polyline.
                       m.rc(2);
                       m.rc(1);
                     }),
            "");
  ASSERT_EQ(polyline(30, 0x503,
                     [](FieldWriter& m, FieldWriter&) {
                       // Every flag bit is set here, and the decode must clear 8 and 64, which
                       // mark a 3D polyline and a polyface mesh: 0xFF without 0x48 is 0xB7.
                       m.bs(0xFF);
                       m.bs(6);
                       for (std::int16_t i : {3, 4, 5, 6}) m.bs(i);
                     }),
            "");
  ASSERT_EQ(polyline(29, 0x504,
                     [](FieldWriter& m, FieldWriter&) {
                       m.bs(4);
                       m.bs(1);
                     }),
            "");
  EXPECT_TRUE(h.chunk.entities.empty());
  const auto& p = h.chunk.entity_state.pending_polylines;
  ASSERT_EQ(p.size(), 5u);
  for (std::size_t i = 0; i < p.size(); ++i) {
    EXPECT_EQ(p[i].first, 0x500u + i);
    EXPECT_EQ(p[i].second->handle(), 0x500u + i);
  }
  // These casts are unchecked, so the indices must follow the order of the decodes above: 0 and 1
  // are 2D, 2 is 3D and 3 is the mesh.
  const auto& seven = static_cast<const entities::Polyline2D&>(*p[0].second);
  EXPECT_EQ(seven.smooth_type, 0);
  EXPECT_EQ(seven.flags, 1);
  EXPECT_DOUBLE_EQ(seven.end_width, 0.75);
  EXPECT_DOUBLE_EQ(seven.elevation, 3.0);
  EXPECT_EQ(static_cast<const entities::Polyline2D&>(*p[1].second).smooth_type, 8);
  const auto& p3 = static_cast<const entities::Polyline3D&>(*p[2].second);
  EXPECT_EQ(p3.smooth_type, 6);
  EXPECT_TRUE(p3.spline_fit);
  EXPECT_TRUE(p3.closed);
  const auto& mesh = static_cast<const entities::PolygonMesh&>(*p[3].second);
  EXPECT_EQ(mesh.flags, 0xB7);
  EXPECT_EQ(mesh.smooth_type, 6);
  EXPECT_EQ(mesh.m_vertex_count, 3);
  EXPECT_EQ(mesh.n_density, 6);
  EXPECT_EQ(p[4].second->kind(), entities::EntityType::PolyfaceMesh);
}

TEST(DwgEntityArms, RaySolidAndLwPolyline) {
  ArmHarness h;
  EntityRecord ray;
  ray.stored_type = 40;
  ray.body = [](FieldWriter& m, FieldWriter&) {
    m.bd3({1, 2, 3});
    // The direction is stored with length 2 and must come out as a unit vector.
    m.bd3({0, 2, 0});
  };
  ASSERT_EQ(h.decode(ray), "");
  const auto* r = entity_at<entities::Ray>(h);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->base_point, (Vector3{1, 2, 3}));
  EXPECT_EQ(r->direction, (Vector3{0, 1, 0}));

  EntityRecord trace;
  // Type 32 is a TRACE, which shares the Solid class and differs by is_trace.
  trace.stored_type = 32;
  trace.handle = 0x101;
  trace.body = [](FieldWriter& m, FieldWriter&) {
    m.bt(0);
    m.bd(4.0);  // elevation
    // Corners are stored flat and take their z from the elevation, so the third one, (0,1),
    // becomes (0,1,4).
    for (const Vector2 p : {Vector2{0, 0}, Vector2{1, 0}, Vector2{0, 1}, Vector2{1, 1}}) m.rd2(p);
    m.be({0, 0, 1});
  };
  ASSERT_EQ(h.decode(trace), "");
  const auto* s = entity_at<entities::Solid>(h, 1);
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->is_trace);
  EXPECT_EQ(s->third_corner, (Vector3{0, 1, 4}));

  EntityRecord lw;
  lw.stored_type = 77;
  lw.handle = 0x102;
  lw.body = [](FieldWriter& m, FieldWriter&) {
    // 512 is closed and 256 is linetype generation. No bit announces widths, bulges or an
    // elevation, so the vertex count follows directly.
    m.bs(static_cast<std::int16_t>(512 | 256));
    m.bl(2);
    m.rd2({0, 0});
    // Vertices after the first are coded against the one before, here 5 against 0 on both axes.
    m.dd(5, 0);
    m.dd(5, 0);
  };
  ASSERT_EQ(h.decode(lw), "");
  const auto* p = entity_at<entities::LwPolyline>(h, 2);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->closed);
  EXPECT_TRUE(p->linetype_generation);
  ASSERT_EQ(p->vertices.size(), 2u);
  EXPECT_EQ(p->vertices[1].location, (Vector2{5, 5}));
}

// The first half feeds out-of-range values and the second half valid ones, reusing the same body.
TEST(DwgMTextAssembly, ClampsAndRotation) {
  TableNames names;
  names.text_style_names[0x41] = "Notes";
  MTextBody body;
  body.text = "a\\Pb";
  // The rotation is the angle of this axis in the plane: (0,1) gives a quarter turn, pi/2.
  body.x_axis_direction = {0, 1, 0};
  // Attachment 0, drawing direction 2 and spacing style 7 are not valid codes and each becomes 1.
  // A rectangle height of 0 means that there is none.
  body.attachment = 0;
  body.drawing_direction = 2;
  body.line_spacing_style = 7;
  body.rect_height = 0.0;
  body.style_handle = 0x41;
  entities::MText m = mtext_with_default_common(body, &names);
  EXPECT_DOUBLE_EQ(m.rotation, std::numbers::pi / 2);
  EXPECT_EQ(m.direction, std::optional<Vector3>(Vector3{0, 1, 0}));
  EXPECT_EQ(m.attachment_point, 1);
  EXPECT_EQ(m.drawing_direction, 1);
  EXPECT_EQ(m.line_spacing_style, 1);
  EXPECT_FALSE(m.rectangle_height.has_value());
  EXPECT_EQ(m.style, "Notes");
  EXPECT_EQ(m.common.layer, "0");

  // These codes are valid and must pass unchanged, which guards against clamping too much.
  body.attachment = 9;
  body.drawing_direction = 5;
  body.line_spacing_style = 2;
  body.rect_height = 4.0;
  body.style_handle = 0;
  entities::EntityCommon common;
  common.handle = 0x99;
  m = mtext_from_decoded(body, common, &names);
  EXPECT_EQ(m.attachment_point, 9);
  EXPECT_EQ(m.drawing_direction, 5);
  EXPECT_EQ(m.line_spacing_style, 2);
  EXPECT_EQ(m.rectangle_height, std::optional<double>(4.0));
  EXPECT_EQ(m.style, "Standard");
  EXPECT_EQ(m.common.handle, 0x99u);
  // The paragraph break stays in the value as the raw \P code.
  EXPECT_EQ(boxed_mtext_with_default_common(body, &names)->value, "a\\Pb");
}

}  // namespace
}  // namespace drevanto::io::dwg
