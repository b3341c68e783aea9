// The arms of the class-based entities kept as ExtendedEntity: the own codes of point clouds to
// section objects, and the class-name route's branches.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "entities/extended_entity.hpp"
#include "entities/unknown_entity.hpp"
#include "io/dwg/dwg_document_builder/entity_arm_harness.hpp"
#include "io/dwg/dwg_document_builder/entity_arms.hpp"
#include "io/dwg/dwg_document_builder/entity_arms_route.hpp"
#include "io/dwg/dwg_document_builder/remaining_bits.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

using entities::ExtendedEntity;
using entities::ExtendedEntityKind;
using test::ArmHarness;
using test::EntityRecord;
using test::FieldWriter;

// Each test writes a DWG entity record field by field, frames it as stored bytes, decodes it again
// and compares the entity left in the harness's chunk with what was written. Two helpers lead in:
// decode_own passes a type code straight to the record decoder, while run_route reads the common
// data and calls one chosen branch of the class route. Both go through run_framed, which reports
// the stream's first error, so tests check that text before they trust an entity. The order of the
// writer calls is the record layout itself, and moving one shifts the fields read after it. Own
// codes sit at the top of the 16-bit range, so the cast turns them negative: 0xFFE5 becomes -27.
constexpr std::int16_t own(std::uint16_t code) { return static_cast<std::int16_t>(code); }
// This number is both the stored type of the records and the key under which the tests enter class
// names. The two must stay equal, or the route finds no name for the record.
constexpr std::uint16_t kClassNumber = 500;

// Frames the record and runs `step` on its stream, as a job of the record pass would; returns
// what `step` answered and the record's first stream error.
template <typename Step>
std::pair<bool, std::string> run_framed(ArmHarness& arm, const EntityRecord& rec, Step step) {
  // The bytes stay in the harness after the call, because the raw-record test later searches them
  // for the data an entity kept.
  arm.last_bytes = test::entity_record_bytes(rec);
  // The handle map has one entry, placing the record at offset 0, which is the offset read just
  // below.
  DwgObjectReader reader(test::shared(arm.last_bytes), {{rec.handle, 0}}, rec.version);
  auto framed = reader.read_record_at(0);
  // A record that can't be framed never reaches the step. The prefix tells such a failure apart
  // from a decoding error when a test compares the text with an empty string.
  if (!framed) return {false, "framing: " + framed.error().message()};
  DwgMergedReader& stream = framed->second;
  arm.chunk.model_space_block = arm.model_space;
  arm.chunk.paper_space_block = arm.paper_space;
  arm.chunk.dxf_version = rec.version;
  // The context holds bare pointers to the local reader and to the harness's maps, so it is valid
  // only during this call and a step must not keep it.
  DecodeContext ctx;
  ctx.reader = &reader;
  ctx.names = &arm.names;
  ctx.classes = &arm.classes;
  ctx.model_space_block = arm.model_space;
  ctx.paper_space_block = arm.paper_space;
  ctx.dxf_version = rec.version;
  const bool answer = step(ctx, reader, stream);
  // Arms leave their faults in the stream instead of returning them, so the error is read only
  // after the step has run. A true result means no error and becomes the empty string.
  const auto err = stream.check_error();
  return {answer, err ? std::string() : err.error().message()};
}

// The record decoder on an own type code (the harness takes only codes that fit a class number).
std::string decode_own(ArmHarness& arm, const EntityRecord& rec, std::uint16_t code) {
  return run_framed(arm, rec, [&](const DecodeContext& ctx, const DwgObjectReader&, DwgMergedReader& stream) {
           // The stored type and the code are separate arguments: the record still says 500, while
           // the own code selects the arm.
           decode_record(ctx, rec.handle, rec.stored_type, own(code), stream, arm.chunk);
           // run_framed needs an answer from its step; the value carries nothing here, as only the
           // error text is passed on.
           return true;
         }).second;
}

// Reads the common data and runs one class-route branch, as the dispatch does for a class number.
std::pair<bool, std::string> run_route(ArmHarness& arm, const EntityRecord& rec, ClassEntityRoute route) {
  return run_framed(arm, rec, [&](const DecodeContext& ctx, const DwgObjectReader& reader, DwgMergedReader& stream) {
    // The common data comes first in the stream. Reading it here leaves the stream at the entity's
    // own fields, which is where the branch expects to start.
    auto common = reader.read_common_entity_data(stream, rec.stored_type);
    EntityArmInput in{ctx,        stream,
                      common,     entity_common_from_data(rec.handle, common, stream, arm.chunk, &arm.names),
                      rec.handle, static_cast<std::int16_t>(rec.stored_type),
                      rec.stored_type, arm.chunk};
    // False means that the branch declined the record, which is not an error: the dynamic block
    // test gets false together with an empty error text.
    return decode_class_route_extended_arm(in, route);
  });
}

// Body and handles are left for the test to fill in; the handle keeps its default, which the tests
// read back through rec.handle.
EntityRecord class_record(DxfVersion v) {
  EntityRecord rec;
  rec.version = v;
  rec.stored_type = kClassNumber;
  return rec;
}

TEST(ExtendedArms, EachOwnCodeBuildsItsKind) {
  // One row per own code: the writers produce the smallest useful record, and holds_data looks at
  // the part of the entity that belongs to that kind.
  struct Case {
    const char* name;
    std::uint16_t code;
    ExtendedEntityKind kind;
    test::BodyWriter body;
    test::HandleWriter handles;
    std::function<bool(const ExtendedEntity&)> holds_data;
  };
  const std::vector<Case> cases = {
      {"POINTCLOUDEX", 0xFFE5, ExtendedEntityKind::PointCloudEx,
       [](FieldWriter& m, FieldWriter& t) {
         // Apart from this 1 and the name, the fields are zero, false or empty. They must still be
         // written in full, since the arm reads on through them.
         m.bs(1);
         for (int i = 0; i < 6; ++i) m.bd3({0, 0, 0});
         m.b(false);
         t.t("cloud");
         m.b(false);
         m.b(false);
         m.bl(0);
         m.bl(0);
         m.bl(0);
         m.bs(0);
         t.t("");
         t.t("");
         t.t("");
         m.bd(0);
         m.bd(0);
         m.bl(0);
         m.bl(0);
         m.bs(0);
         m.bs(0);
         m.b(false);
         m.b(false);
         m.b(false);
       },
       [](FieldWriter& h) {
         // The second argument is the reference code stored with the handle: 5 is a hard pointer,
         // 4 a soft pointer, 3 a hard owner and 2 a soft owner.
         h.h(0x61, 5);
         h.h(0x62, 4);
       },
       [](const ExtendedEntity& e) { return e.point_cloud_ex && e.point_cloud_ex->name == "cloud"; }},
      {"POINTCLOUD", 0xFFE6, ExtendedEntityKind::PointCloud,
       [](FieldWriter& m, FieldWriter& t) {
         m.bs(1);
         m.bd3({1, 2, 3});
         t.t("scan");
         // This is the number of source files and must match the texts that follow: one count, one
         // path, and source_files.size() is 1.
         m.bl(1);
         t.t("a.rcs");
       },
       nullptr, [](const ExtendedEntity& e) { return e.point_cloud && e.point_cloud->source_files.size() == 1; }},
      {"NAVISWORKSMODEL", 0xFFE7, ExtendedEntityKind::CoordinationModel,
       [](FieldWriter& m, FieldWriter&) {
         m.bs(1);
         // Each double holds its own index, so the seventeenth is 16.0. Finding 16.0 in
         // unit_factor shows that the sixteen values before it were consumed, no more and no
         // fewer.
         for (int i = 0; i < 17; ++i) m.bd(i);
       },
       [](FieldWriter& h) { h.h(0x70, 5); },
       [](const ExtendedEntity& e) {
         return e.coordination_model && e.coordination_model->definition_handle == 0x70 &&
                e.coordination_model->unit_factor == 16.0;
       }},
      {"SECTIONOBJECT", 0xFFEB, ExtendedEntityKind::SectionObject,
       [](FieldWriter& m, FieldWriter& t) {
         m.bl(1);
         m.bl(0);
         t.t("S1");
         m.bd3({0, 0, 1});
         m.bd(1);
         m.bd(0);
         m.bs(0);
         m.cmc_index(3);
         m.bl(0);
         m.bl(0);
       },
       [](FieldWriter& h) { h.h(0x71, 3); },
       [](const ExtendedEntity& e) { return e.section_object && e.section_object->settings_handle == 0x71; }},
  };
  // From R2007 (AC1021) on, texts lie in a stream of their own, while in AC1018 they stand among
  // the main fields. The same writers therefore exercise both layouts.
  for (const DxfVersion v : {DxfVersion::AC1018, DxfVersion::AC1021, DxfVersion::AC1032}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(as_str(v)) + " " + c.name);
      ArmHarness arm;
      EntityRecord rec = class_record(v);
      rec.body = c.body;
      rec.handles = c.handles;
      // Error text and leftover list are asserted before the entity is fetched, so a failed decode
      // stops with its reason rather than with a missing entity.
      ASSERT_EQ(decode_own(arm, rec, c.code), "");
      ASSERT_TRUE(arm.chunk.not_yet_built.empty());
      const auto& e = arm.only_entity<ExtendedEntity>();
      EXPECT_EQ(e.extended_kind, c.kind);
      EXPECT_EQ(e.common.handle, rec.handle);
      EXPECT_TRUE(c.holds_data(e));
    }
  }
}

// Only style 0x11 is in the name map. Style 0x12 is unknown and yields the name Standard, yet its
// handle is kept as read, so the reference itself isn't lost.
TEST(ExtendedArms, RTextNamesItsStyleOrFallsBackToStandard) {
  for (const Handle style : {Handle{0x11}, Handle{0x12}}) {
    SCOPED_TRACE(style);
    ArmHarness arm;
    arm.names.text_style_names[0x11] = "Romans";
    EntityRecord rec = class_record(DxfVersion::AC1032);
    rec.body = [](FieldWriter& m, FieldWriter& t) {
      m.bd3({1, 2, 0});
      m.bd3({0, 0, 1});
      // The two doubles differ on purpose of the check: height must be 2.0, so taking the 0.5
      // before it would show.
      m.bd(0.5);
      m.bd(2.0);
      m.bs(1);
      t.t("c:/notes.txt");
    };
    rec.handles = [&](FieldWriter& h) { h.h(style, 5); };
    ASSERT_EQ(decode_own(arm, rec, 0xFFE9), "");
    const auto& e = arm.only_entity<ExtendedEntity>();
    ASSERT_EQ(e.extended_kind, ExtendedEntityKind::RText);
    ASSERT_TRUE(e.rtext);
    EXPECT_EQ(e.class_name(), "RTEXT");
    EXPECT_EQ(e.rtext->contents, "c:/notes.txt");
    EXPECT_EQ(e.rtext->style_handle, style);
    EXPECT_EQ(e.rtext->style_name, style == 0x11 ? "Romans" : "Standard");
    EXPECT_EQ(e.rtext->height, 2.0);
    EXPECT_EQ(e.rtext->flags, 1);
  }
}

TEST(ExtendedArms, ArcAlignedTextTakesItsNumbersTextsAndOptions) {
  ArmHarness arm;
  EntityRecord rec = class_record(DxfVersion::AC1024);
  rec.body = [](FieldWriter& m, FieldWriter& t) {
    // The numbers of this entity travel as texts. The order is text height, width factor, spacing,
    // style, font, big font, the text itself, then offset, right offset and left offset.
    for (const char* text : {"2.5", "0.8", "0.1", "Standard", "txt", "bigfont", "ARC", "0.2", "0.3", "0.4"})
      t.t(text);
    m.bd3({10, 20, 0});
    m.bd(5);
    m.bd(0.5);
    m.bd(2.5);
    m.bd3({0, 0, 1});
    m.bl(7);
    // Eleven shorts fill two arrays that are interleaved in the record: five go to options as
    // numbers and six become booleans in option_flags. The values 2, 3, 4 and 5 can only be
    // options, and a 0 can only be a flag.
    for (const std::int16_t w : {1, 2, 1, 0, 1, 0, 3, 1, 0, 4, 5}) m.bs(w);
  };
  rec.handles = [](FieldWriter& h) { h.h(0x33, 4); };
  ASSERT_EQ(decode_own(arm, rec, 0xFFEA), "");
  const auto& e = arm.only_entity<ExtendedEntity>();
  ASSERT_TRUE(e.arc_aligned_text);
  const auto& d = *e.arc_aligned_text;
  EXPECT_EQ(d.text_height, 2.5);
  // Exact comparison works for 0.8 because parsing the text and compiling the literal both give
  // the nearest double.
  EXPECT_EQ(d.width_factor, 0.8);
  EXPECT_EQ(d.character_spacing, 0.1);
  EXPECT_EQ(d.style_name, "Standard");
  EXPECT_EQ(d.font_name, "txt");
  EXPECT_EQ(d.big_font_name, "bigfont");
  EXPECT_EQ(d.text, "ARC");
  EXPECT_EQ(d.offset, 0.2);
  EXPECT_EQ(d.right_offset, 0.3);
  EXPECT_EQ(d.left_offset, 0.4);
  EXPECT_EQ(d.radius, 5.0);
  EXPECT_EQ(d.options, (std::array<std::int16_t, 5>{1, 2, 3, 4, 5}));
  EXPECT_EQ(d.option_flags, (std::array<bool, 6>{true, false, true, false, true, false}));
  EXPECT_EQ(d.color_value, 7);
  EXPECT_EQ(d.arc_handle, 0x33u);
}

// The embedded MTEXT of a position marker: its own entity head, then the R2018 MTEXT fields.
void write_embedded_mtext(FieldWriter& m, FieldWriter& t, FieldWriter& h) {
  m.bb(1);     // no owner handle
  m.bl(0);     // reactors
  m.b(true);   // no extension dictionary
  m.b(false);  // no DS data
  m.enc_index(1);
  m.bd(1.0);
  h.h(0x10, 5);  // layer
  m.bb(0);
  m.bb(0);
  m.rc(0);
  m.bb(0);
  for (int i = 0; i < 3; ++i) m.b(false);
  m.bs(0);
  m.rc(0);
  m.bd3({3, 4, 0});
  m.bd3({0, 0, 1});
  m.bd3({0, 1, 0});
  // Of these three doubles the test checks the last: 1.25 must arrive as the height, not the 12.0
  // or the 0.0 before it.
  m.bd(12.0);
  m.bd(0.0);
  m.bd(1.25);
  m.bs(7);
  m.bs(1);
  m.bd(0);
  m.bd(0);
  t.t("Label");
  h.h(0x11, 5);  // style
  m.bs(1);
  m.bd(1.0);
  m.b(false);
  m.bl(0);     // no background
  m.b(false);  // no column block
}

// Both forms of the record are covered: with the second flag false the body ends there and
// embedded_mtext stays empty; with it true a whole text entity follows in the same streams.
TEST(ExtendedArms, PositionMarkerKeepsItsEmbeddedTextAsMText) {
  for (const bool has_text : {false, true}) {
    SCOPED_TRACE(has_text);
    ArmHarness arm;
    arm.names.text_style_names[0x11] = "Notes";
    EntityRecord rec = class_record(DxfVersion::AC1032);
    FieldWriter handles(DxfVersion::AC1032);
    rec.body = [&](FieldWriter& m, FieldWriter& t) {
      m.bl(1);
      m.bd3({100, 200, 0});
      m.bd(2.0);
      t.t("GPS");
      m.bd(0.5);
      m.b(true);
      m.rc(3);
      m.b(has_text);
      // The body callback has no access to the handle stream, so the handles the helper writes go
      // into this throwaway writer. The handles callback below writes them again.
      FieldWriter scratch(DxfVersion::AC1032);
      if (has_text) write_embedded_mtext(m, t, scratch);
    };
    rec.handles = [&](FieldWriter& h) {
      if (!has_text) return;
      // These two repeat the layer and style handles of write_embedded_mtext and must keep its
      // order, or the style lookup would get 0x10 and not find Notes.
      h.h(0x10, 5);
      h.h(0x11, 5);
    };
    ASSERT_EQ(decode_own(arm, rec, 0xFFE8), "");
    const auto& e = arm.only_entity<ExtendedEntity>();
    ASSERT_TRUE(e.position_marker);
    const auto& d = *e.position_marker;
    EXPECT_EQ(e.class_name(), "POSITIONMARKER");
    EXPECT_EQ(d.type_value, 1);
    EXPECT_EQ(d.position, (Vector3{100, 200, 0}));
    EXPECT_EQ(d.text, "GPS");
    EXPECT_EQ(d.byte_value, 3);
    EXPECT_TRUE(d.first_flag);
    EXPECT_EQ(d.second_flag, has_text);
    ASSERT_EQ(d.embedded_mtext.has_value(), has_text);
    if (has_text) {
      EXPECT_EQ(d.embedded_mtext->value, "Label");
      EXPECT_EQ(d.embedded_mtext->style, "Notes");
      EXPECT_EQ(d.embedded_mtext->insertion_point, (Vector3{3, 4, 0}));
      EXPECT_EQ(d.embedded_mtext->attachment_point, 7);
      EXPECT_EQ(d.embedded_mtext->height, 1.25);
      // Default common data, not the marker's.
      EXPECT_EQ(d.embedded_mtext->common.handle, 0u);
      EXPECT_EQ(d.embedded_mtext->common.layer, "0");
    }
  }
}

// A class without a layout of its own keeps whatever follows the common data: the unread main bits
// as a payload, and the handles as typed references.
TEST(ExtendedArms, GenericClassEntityKeepsTheRestOfItsBitsAndItsHandles) {
  for (const DxfVersion v : {DxfVersion::AC1015, DxfVersion::AC1021, DxfVersion::AC1032}) {
    for (const bool dxf_name : {true, false}) {
      SCOPED_TRACE(std::string(as_str(v)) + (dxf_name ? " named" : " unnamed"));
      ArmHarness arm;
      arm.classes.class_defining_names[kClassNumber] = "PtDbWall";
      // Without a DXF name the entity reports the defining class name instead, so the unnamed half
      // expects PtDbWall from class_name().
      if (dxf_name) arm.classes.class_dxf_names[kClassNumber] = "PTWALL";
      EntityRecord rec = class_record(v);
      rec.body = [](FieldWriter& m, FieldWriter&) {
        m.rc(0xA5);
        m.b(true);
        m.b(false);
        m.b(true);  // 11 bits: A5, then 101
      };
      rec.handles = [](FieldWriter& h) {
        h.h(0x90, 4);
        h.h(0x91, 3);
        h.h(0x92, 2);
        h.h(0, 5);  // a null reference ends the list
        h.h(0x93, 5);
      };
      const auto [built, error] = run_route(arm, rec, ClassEntityRoute::Generic);
      ASSERT_TRUE(built);
      ASSERT_EQ(error, "");
      const auto& e = arm.only_entity<ExtendedEntity>();
      EXPECT_EQ(e.extended_kind, ExtendedEntityKind::Named);
      EXPECT_EQ(e.class_name(), dxf_name ? "PTWALL" : "PtDbWall");
      ASSERT_TRUE(e.class_entity);
      EXPECT_EQ(e.class_entity->defining_class_name, "PtDbWall");
      EXPECT_TRUE(e.class_entity->kept_groups.empty());
      // Before R2007 the main data may run on to the byte holding the handle stream's start.
      EXPECT_GE(e.class_entity->payload.bit_count, 11u);
      const auto bytes = e.class_entity->payload.data();
      ASSERT_GE(bytes.size(), 2u);
      EXPECT_EQ(bytes[0], 0xA5);
      // Only the top three bits of the second byte belong to the data: 101 gives 0xA0 under the
      // mask 0xE0. The lower five are not part of what was written and are not compared.
      EXPECT_EQ(bytes[1] & 0xE0, 0xA0);
      // Codes 4, 3 and 2 map to these kinds in the order written. Handle 0x93 is absent because it
      // stands behind the null reference.
      const std::vector<objects::ObjectReference> refs = {{0x90, objects::ReferenceKind::SoftPointer},
                                                           {0x91, objects::ReferenceKind::HardOwner},
                                                           {0x92, objects::ReferenceKind::SoftOwner}};
      EXPECT_EQ(e.class_entity->references, refs);
    }
  }
}

TEST(ExtendedArms, RemainingBitsAtTheEndOfTheMainData) {
  test::Streams s(DxfVersion::AC1032);
  s.main.bd(1.0);
  s.handles.h(0x44, 5);
  {
    // The only double is consumed first, so no main bits remain. The payload is empty, but the
    // handle is still collected, as the two streams run out independently.
    DwgMergedReader r = s.reader();
    (void)r.main().read_bit_double();
    const auto [payload, refs] = extract_remaining_bits(r, 0x100);
    EXPECT_EQ(payload.bit_count, 0u);
    EXPECT_TRUE(payload.data().empty());
    EXPECT_EQ(refs, (std::vector<objects::ObjectReference>{{0x44, objects::ReferenceKind::HardPointer}}));
  }
  {
    SCOPED_TRACE("a stream already in error");
    DwgMergedReader r = s.reader();
    // Nothing has been read from this second reader, so bits and a handle are still there. Both
    // results are empty because of the recorded error, not because the data has ended.
    r.main().record_error("earlier failure");
    const auto [payload, refs] = extract_remaining_bits(r, 0x100);
    EXPECT_EQ(payload.bit_count, 0u);
    EXPECT_TRUE(refs.empty());
  }
}

// Both routes keep the record's raw bytes along with its version; the print configuration also
// decodes its two words.
TEST(ExtendedArms, FormatAndLayoutPrintConfigKeepTheRecordRaw) {
  for (const DxfVersion v : {DxfVersion::AC1018, DxfVersion::AC1032}) {
    SCOPED_TRACE(as_str(v));
    {
      ArmHarness arm;
      EntityRecord rec = class_record(v);
      rec.body = [](FieldWriter& m, FieldWriter&) { m.bd(5.0); };
      const auto [built, error] = run_route(arm, rec, ClassEntityRoute::Format);
      ASSERT_TRUE(built);
      ASSERT_EQ(error, "");
      const auto& e = arm.only_entity<ExtendedEntity>();
      EXPECT_EQ(e.class_name(), "Format");
      EXPECT_EQ(e.format_word, std::numeric_limits<std::uint64_t>::max());
      EXPECT_EQ(e.data_version, v);
      EXPECT_FALSE(e.data.empty());
      // The size counts whole bytes, including any padding bits after the last field.
      EXPECT_EQ(e.data_bit_size, e.data.size() * 8);
      // The record's bytes after its size prefixes.
      EXPECT_TRUE(std::search(arm.last_bytes.begin(), arm.last_bytes.end(), e.data.begin(), e.data.end()) !=
                  arm.last_bytes.end());
      // From R2010 (AC1024) on, the length of the handle stream stands in the record's prefix,
      // which the kept bytes leave out, so it is stored beside them. Earlier records have no such
      // prefix and leave 0.
      if (v >= DxfVersion::AC1024) EXPECT_GT(e.data_handle_stream_bits, 0u);
      else EXPECT_EQ(e.data_handle_stream_bits, 0u);
    }
    {
      ArmHarness arm;
      EntityRecord rec = class_record(v);
      rec.body = [](FieldWriter& m, FieldWriter&) {
        m.bs(2);
        m.bs(41);
      };
      const auto [built, error] = run_route(arm, rec, ClassEntityRoute::LayoutPrintConfig);
      ASSERT_TRUE(built);
      ASSERT_EQ(error, "");
      const auto& e = arm.only_entity<ExtendedEntity>();
      EXPECT_EQ(e.class_name(), "LAYOUTPRINTCONFIG");
      ASSERT_TRUE(e.layout_print_config);
      EXPECT_EQ(e.layout_print_config->config_word1, 2);
      EXPECT_EQ(e.layout_print_config->config_word2, 41);
      // Decoding the two words does not replace the raw bytes; the entity holds both.
      EXPECT_FALSE(e.data.empty());
      EXPECT_EQ(e.data_version, v);
    }
  }
}

TEST(ExtendedArms, DynamicBlockEntitiesByTheirRecordName) {
  // Names match in any letter case but only as a whole: a trailing space is enough to make the
  // branch decline. The angular constraint name is declined too, since that class has its own
  // route.
  const struct {
    const char* dxf_name;
    bool kept;
    std::uint8_t sub_kind;
    const char* class_name;
  } cases[] = {{"XYGRIPENTITY", true, 14, "XYGRIPENTITY"},
               {"xyGripEntity", true, 14, "XYGRIPENTITY"},
               {"alignmentparameterentity", true, 0, "ALIGNMENTPARAMETERENTITY"},
               {"VISIBILITYGRIPENTITY", true, 13, "VISIBILITYGRIPENTITY"},
               {"XYGRIPENTITY ", false, 0, ""},
               {"BLOCKANGULARCONSTRAINTPARAMETERENTITY", false, 0, ""},
               {"", false, 0, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("'") + c.dxf_name + "'");
    ArmHarness arm;
    // The defining name is the same for every row, so the DXF name alone decides:
    // alignmentparameterentity gives sub-kind 0 even under this XY grip class.
    arm.classes.class_defining_names[kClassNumber] = "AcDbBlockXYGripEntity";
    // For the empty name no entry is made at all, so that row covers a class number missing from
    // the DXF name map.
    if (*c.dxf_name) arm.classes.class_dxf_names[kClassNumber] = c.dxf_name;
    EntityRecord rec = class_record(DxfVersion::AC1032);
    rec.body = [](FieldWriter& m, FieldWriter&) { m.bd(3.0); };
    const auto [built, error] = run_route(arm, rec, ClassEntityRoute::DynamicBlock);
    // An unknown name is not the arm's: the class route keeps the record raw instead.
    EXPECT_EQ(built, c.kept);
    EXPECT_EQ(error, "");
    if (!c.kept) {
      // A declined record must leave the chunk untouched; otherwise the fallback would add a
      // second entity for the same record.
      EXPECT_TRUE(arm.chunk.entities.empty());
      // The fallback runs on a fresh harness and a newly framed stream, as the first attempt has
      // already read past the common data. Only the class maps are carried over.
      ArmHarness whole;
      whole.classes = arm.classes;
      const auto [answer, whole_error] =
          run_framed(whole, rec, [&](const DecodeContext& ctx, const DwgObjectReader& reader, DwgMergedReader& stream) {
            auto common = reader.read_common_entity_data(stream, rec.stored_type);
            EntityArmInput in{ctx,        stream,
                              common,     entity_common_from_data(rec.handle, common, stream, whole.chunk, &whole.names),
                              rec.handle, static_cast<std::int16_t>(rec.stored_type),
                              rec.stored_type, whole.chunk};
            decode_class_name_route(in);
            return true;
          });
      EXPECT_EQ(whole_error, "");
      const auto& kept = whole.only_entity<entities::UnknownEntity>();
      ASSERT_TRUE(kept.raw_data.has_value());
      EXPECT_FALSE(kept.raw_data->empty());
      continue;
    }
    const auto& e = arm.only_entity<ExtendedEntity>();
    EXPECT_EQ(e.extended_kind, ExtendedEntityKind::DynamicBlockEntity);
    EXPECT_EQ(e.sub_kind, c.sub_kind);
    EXPECT_EQ(e.class_name(), c.class_name);
  }
}

TEST(ExtendedArms, AngularConstraintParameterEntityCarriesItsParameter) {
  ArmHarness arm;
  arm.classes.class_defining_names[kClassNumber] = "AcDbBlockAngularConstraintParameterEntity";
  // The layout follows the class, whatever DXF name the class list gives the record.
  arm.classes.class_dxf_names[kClassNumber] = "SOMENAME";
  // In AC1015 texts stand among the main fields, which is why this body writes them through m and
  // leaves the text writer unused.
  EntityRecord rec = class_record(DxfVersion::AC1015);
  rec.body = [](FieldWriter& m, FieldWriter&) {
    m.bl(1), m.bl(2), m.bl(3), m.bs(-9999), m.bl(4);  // expression without a value
    m.t("E"), m.bl(5), m.bl(6), m.bl(7);              // element
    m.b(false), m.b(true);                            // parameter
    m.bd3({1, 1, 0}), m.bd3({2, 2, 0});               // two points, four empty lists, numbers
    for (int k = 0; k < 4; ++k) m.bl(0);
    m.bl(91), m.bl(92), m.bl(93), m.bl(94), m.bs(177);
    m.bd3({1, 2, 3}), m.bd3({4, 5, 6}), m.t("d1"), m.t("d1=2"), m.bd(2.0), m.b(true);
    // The short 2 counts the doubles after it, so the value set must hold exactly 1.0 and 2.0.
    m.bl(0), m.bd(0), m.bd(0), m.bd(0), m.bs(2), m.bd(1.0), m.bd(2.0);  // value set
  };
  rec.handles = [](FieldWriter& h) { h.h(0x55, 4); };
  const auto [built, error] = run_route(arm, rec, ClassEntityRoute::AngularConstraintParameter);
  EXPECT_TRUE(built);
  EXPECT_EQ(error, "");
  const auto& e = arm.only_entity<ExtendedEntity>();
  EXPECT_EQ(e.extended_kind, ExtendedEntityKind::DynamicBlockEntity);
  EXPECT_EQ(e.class_name(), "BLOCKANGULARCONSTRAINTPARAMETERENTITY");
  ASSERT_TRUE(e.dynamic_block.has_value());
  EXPECT_EQ(e.dynamic_block->kind, objects::DynamicBlockKind::AngularConstraintParameterEntity);
  // The typed view is a pointer, so it is checked for null before its fields are read.
  const auto* p = e.dynamic_block->as<objects::BlockAngularConstraintParameter>();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->dependency, Handle{0x55});
  EXPECT_EQ(p->two_point.end_point, (Vector3{2, 2, 0}));
  // Neighbouring fields of equal type carry different values, so a swap shows: the second point, 4
  // 5 6, belongs here, and the second text, d1=2, in name_306.
  EXPECT_EQ(p->point_1012, (Vector3{4, 5, 6}));
  EXPECT_EQ(p->name_306, "d1=2");
  EXPECT_TRUE(p->flag_280);
  EXPECT_EQ(p->value_set.values, (std::vector<double>{1.0, 2.0}));
}

// The lookup ignores letter case but needs the whole name: one missing letter, a trailing space or
// the general name DYNAMICBLOCKENTITY gives no sub-kind. An empty optional must stay distinct from
// sub-kind 0, which is a real result.
TEST(DynamicBlockData, EmptyEntityFromDxfName) {
  const struct {
    const char* name;
    std::optional<std::uint8_t> sub_kind;
  } cases[] = {{"ALIGNMENTPARAMETERENTITY", 0},
               {"BasePointParameterEntity", 1},
               {"XYPARAMETERENTITY", 7},
               {"FLIPGRIPENTITY", 9},
               {"xygripentity", 14},
               {"BLOCKANGULARCONSTRAINTPARAMETERENTITY", std::nullopt},
               {"XYGRIPENTITY ", std::nullopt},
               {"XYGRIPENTIT", std::nullopt},
               {"", std::nullopt},
               {"DYNAMICBLOCKENTITY", std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(entities::DynamicBlockData::empty_entity_from_dxf_name(c.name), c.sub_kind);
  }
}

}  // namespace
}  // namespace drevanto::io::dwg
