// The ENTITIES and BLOCKS readers over small hand-built DXF streams.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "../dxf_builders.hpp"
#include "entities/all_entities.hpp"
#include "io/dxf/reader/dxf_reader.hpp"
#include "io/dxf/reader/section_reader/entity_readers.hpp"

namespace drevanto::testing::DREVANTO_TEST_FILE_ID {
namespace {

using io::dxf::reader::read_dxf;
constexpr double kPi = std::numbers::pi;

// The body is copied as it stands between the SECTION and ENDSEC pairs, so it has to bring the 0
// pair that opens each of its records.
TextPairs section(const std::string& name, const TextPairs& body) {
  TextPairs out = {{0, "SECTION"}, {2, name}};
  out.insert(out.end(), body.begin(), body.end());
  out.push_back({0, "ENDSEC"});
  return out;
}

// ENTITIES before BLOCKS, in the order the release-12 reader hands them over.
TextPairs file(const TextPairs& entities, const TextPairs& blocks = {}) {
  TextPairs out = section("ENTITIES", entities);
  // Without block pairs the stream gets no BLOCKS section at all, rather than an empty one.
  if (!blocks.empty()) {
    const TextPairs b = section("BLOCKS", blocks);
    out.insert(out.end(), b.begin(), b.end());
  }
  out.push_back({0, "EOF"});
  return out;
}

// A failed read is reported but does not stop the test: the caller gets an empty document, which
// is why the tests assert the size of a list before they index it. The DXF text is a local of this
// function, so the returned document must own whatever it keeps of it.
document::CadDocument read_ok(const TextPairs& pairs) {
  const std::string text = dxf_text(pairs);
  auto r = read_dxf(as_bytes(text));
  EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().message());
  if (!r) return document::CadDocument{};
  return std::move(r->document);
}

// The entities of the document that the ENTITIES section added, in order.
std::vector<const entities::Entity*> model_entities(const document::CadDocument& doc) {
  // The pointers come from the document's own lookup by handle, so the document has to outlive the
  // list. Records written without a group 5 show up too, because the reader gives them a handle.
  std::vector<const entities::Entity*> out;
  for (const Handle h : doc.model_space()->entity_handles) out.push_back(doc.get_entity(h));
  return out;
}

// Returns the single model-space entity as a T, after checking its kind against T::kKind, since
// the cast itself checks nothing. The reference leads into the document, which therefore must be a
// named variable in the test and not a temporary.
template <class T>
const T& only(const document::CadDocument& doc) {
  const auto list = model_entities(doc);
  // EXPECT and not ASSERT: the fatal macros of GoogleTest return without a value and so cannot be
  // used in a function that returns something.
  EXPECT_EQ(list.size(), 1u);
  // Static, so that the failure path has an object to refer to after the function has returned.
  static const T empty{};
  if (list.size() != 1 || list[0]->kind() != T::kKind) {
    ADD_FAILURE() << "not a single entity of the kind";
    return empty;
  }
  return static_cast<const T&>(*list[0]);
}

// A group without its closing "}" ends at the next record: the entity after it is still read.
TEST(EntityReaders, AnUnclosedGroupEndsBeforeTheNextRecord) {
  // Two group names with a meaning of their own and one application name. In each case the 330 and
  // 360 fall inside the open group, and only the next 0 pair can end it.
  for (const char* group : {"{ACAD_REACTORS", "{ACAD_XDICTIONARY", "{OTHER_APP"}) {
    SCOPED_TRACE(group);
    const auto doc = read_ok(file({{0, "LINE"}, {5, "A1"}, {102, group}, {330, "1"}, {360, "2"},
                                   {0, "LINE"}, {5, "A2"}, {8, "Walls"}, {10, "1"}, {20, "2"}, {30, "0"},
                                   {11, "3"}, {21, "4"}, {31, "0"}}));
    const auto list = model_entities(doc);
    // Both lines must be there: the first has lost nothing but its group, and the second must not
    // have been swallowed by it.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1]->handle(), 0xA2u);
    EXPECT_EQ(list[1]->common().layer.view(), "Walls");
  }
}

// Each angle is given in degrees and expected as a fraction of pi: 90 is pi/2, 45 is pi/4 and 15
// is pi/12. The entities are cast by position, so the order of the records above and the indices
// below must be changed together.
TEST(EntityReaders, AnglesAreStoredInRadiansForEveryKind) {
  // One unit across readers: the driver's degree conversion must meet radians only.
  const auto doc = read_ok(file({{0, "ARC"}, {40, "2"}, {50, "90"}, {51, "180"},
                                 {0, "POINT"}, {10, "1"}, {20, "2"}, {50, "45"},
                                 {0, "SHAPE"}, {2, "131"}, {70, "131"}, {50, "180"},
                                 {0, "TEXT"}, {1, "A"}, {50, "45"}, {51, "15"}}));
  const auto list = model_entities(doc);
  ASSERT_EQ(list.size(), 4u);
  const auto& arc = static_cast<const entities::Arc&>(*list[0]);
  EXPECT_DOUBLE_EQ(arc.start_angle, kPi / 2);
  EXPECT_DOUBLE_EQ(arc.end_angle, kPi);
  EXPECT_DOUBLE_EQ(arc.radius, 2.0);
  EXPECT_DOUBLE_EQ(static_cast<const entities::Point&>(*list[1]).x_axis_angle, kPi / 4);
  const auto& shape = static_cast<const entities::Shape&>(*list[2]);
  EXPECT_DOUBLE_EQ(shape.rotation, kPi);
  EXPECT_EQ(shape.shape_number, 131);
  const auto& text = static_cast<const entities::Text&>(*list[3]);
  EXPECT_DOUBLE_EQ(text.rotation, kPi / 4);
  EXPECT_DOUBLE_EQ(text.oblique_angle, kPi / 12);
}

TEST(EntityReaders, CommonGroups) {
  // One row is a set of pairs put into a LINE, and a check on the common data read from it. The
  // check is a plain function pointer, so the lambdas in the table cannot capture anything.
  struct Case {
    const char* label;
    TextPairs pairs;
    void (*check)(const entities::EntityCommon&);
  };
  // The colour rows show three ways out of range: -300 loses its sign and is held at 255, 300
  // becomes 7, and 40000, which does not fit a signed 16-bit number, leaves the colour by layer.
  // In the transparency row the low byte counts backwards: 0xFF gives 0.
  const Case cases[] = {
      {"handle with blanks", {{5, " 1A "}}, [](const entities::EntityCommon& c) { EXPECT_EQ(c.handle, 0x1Au); }},
      {"handle with plus and leading zeros", {{5, "+00000000000000000000001A"}},
       [](const entities::EntityCommon& c) { EXPECT_EQ(c.handle, 0x1Au); }},
      {"negative colour", {{62, "-5"}}, [](const entities::EntityCommon& c) { EXPECT_EQ(c.color, Color::index(5)); }},
      {"colour far below", {{62, "-300"}},
       [](const entities::EntityCommon& c) { EXPECT_EQ(c.color, Color::index(255)); }},
      {"colour above", {{62, "300"}}, [](const entities::EntityCommon& c) { EXPECT_EQ(c.color, Color::index(7)); }},
      {"colour too wide", {{62, "40000"}},
       [](const entities::EntityCommon& c) { EXPECT_EQ(c.color, Color::by_layer()); }},
      {"line weight", {{370, "-4"}},
       [](const entities::EntityCommon& c) { EXPECT_EQ(c.line_weight, LineWeight::value(-4)); }},
      {"transparency", {{440, "33554687"}},  // 0x020000FF
       [](const entities::EntityCommon& c) { EXPECT_EQ(c.transparency, Transparency::value(0)); }},
      // By block and by layer keep the top byte they were read with.
      {"transparency by block", {{440, "16777216"}},  // 0x01000000
       [](const entities::EntityCommon& c) {
         // The top byte picks the kind: 0x01 is by block, and that 1 is what value_byte returns.
         EXPECT_EQ(c.transparency.kind(), Transparency::Kind::ByBlock);
         EXPECT_EQ(c.transparency.value_byte(), 1);
       }},
      {"transparency by layer from another top byte", {{440, "83886090"}},  // 0x0500000A
       [](const entities::EntityCommon& c) {
         // A top byte of 5 reads as by layer. The value kept is that 5 and not the low byte 0x0A.
         EXPECT_EQ(c.transparency.kind(), Transparency::Kind::ByLayer);
         EXPECT_EQ(c.transparency.value_byte(), 5);
       }},
      {"paper space stays", {{67, "1"}, {67, "0"}}, [](const entities::EntityCommon& c) {
         // The second 67 carries 0 and must not undo the first: once a record is in paper space it
         // stays there.
         EXPECT_EQ(c.space_given, 1);
         EXPECT_EQ(c.space, entities::kSpacePaper);
       }},
      {"true colour after 62", {{62, "3"}, {420, "255"}},
       [](const entities::EntityCommon& c) { EXPECT_EQ(c.color, Color::true_color(0, 0, 255)); }},
      {"own material and named plot style", {{347, "4B"}, {380, "3"}, {390, "4C"}},
       [](const entities::EntityCommon& c) {
         // The 347 handle alone raises the material flags to 3; no group in the row gives that
         // number. The plot style has its type in 380 and its handle in 390.
         EXPECT_EQ(c.material_flags, 3);
         EXPECT_EQ(c.style_refs().material_handle, std::optional<Handle>(0x4B));
         EXPECT_EQ(c.plot_style_flags, 3);
         EXPECT_EQ(c.style_refs().plot_style_handle, std::optional<Handle>(0x4C));
       }},
      {"plot style by block", {{380, "1"}}, [](const entities::EntityCommon& c) {
         // Type 1 needs no handle, so the optional stays empty. Without a 347 the material flags
         // keep their 0.
         EXPECT_EQ(c.plot_style_flags, 1);
         EXPECT_EQ(c.material_flags, 0);
         EXPECT_FALSE(c.style_refs().plot_style_handle);
       }},
      {"named plot style without its type", {{390, "4C"}},
       [](const entities::EntityCommon& c) { EXPECT_EQ(c.plot_style_flags, 3); }},
      {"reactors and xdata", {{102, "{ACAD_REACTORS"}, {330, "1F"}, {102, "}"}, {1001, "APP"}, {1000, "x"}},
       [](const entities::EntityCommon& c) {
         // This row ends in extended data, and the point pairs added after it have codes below
         // 1000. They must close the extended data and still reach the line.
         EXPECT_EQ(c.reactors(), std::vector<Handle>{0x1F});
         EXPECT_EQ(c.xdata().records.size(), 1u);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The row's pairs go between the 0 pair and the start point. A reader that takes one pair too
    // many or too few for a group would therefore also spoil the point (1, 2, 0), whose z is left
    // at 0 for want of a 30.
    TextPairs body = {{0, "LINE"}};
    body.insert(body.end(), c.pairs.begin(), c.pairs.end());
    body.push_back({10, "1"});
    body.push_back({20, "2"});
    const auto doc = read_ok(file(body));
    bool found = false;
    // The search runs over all entities of the document and not over the model-space list, because
    // one of the rows puts its line in paper space.
    for (const auto& e : doc.entities)
      if (e->kind() == entities::EntityType::Line) {
        found = true;
        c.check(e->common());
        EXPECT_EQ(static_cast<const entities::Line&>(*e).start, (Vector3{1, 2, 0})) << "pairs after the group";
      }
    // Without this a document that lost its line would pass, as the checks in the loop would never
    // run.
    EXPECT_TRUE(found);
  }
}

// The head's visual style and the viewport's own share code 348: the subclass marker parts them.
TEST(EntityReaders, ViewportVisualStyleAndLighting) {
  const auto doc = read_ok(file({{0, "VIEWPORT"}, {5, "50"}, {100, "AcDbEntity"}, {8, "0"}, {348, "70"},
                                 {100, "AcDbViewport"}, {10, "1"}, {20, "2"}, {30, "0"}, {61, "5"},
                                 {348, "71"}, {292, "0"}, {282, "2"}, {141, "0.25"}, {142, "0.5"},
                                 {63, "250"}, {421, "3355443"}}));
  const auto& v = only<entities::Viewport>(doc);
  // The first 348 stands before the AcDbViewport marker and goes to the common style references;
  // the one after the marker goes to the viewport's own field.
  EXPECT_EQ(v.common.style_refs().full_visual_style_handle, std::optional<Handle>(0x70));
  EXPECT_EQ(v.visual_style_handle, 0x71u);
  EXPECT_FALSE(v.default_lighting);
  EXPECT_EQ(v.default_lighting_type, 2);
  EXPECT_DOUBLE_EQ(v.brightness, 0.25);
  EXPECT_DOUBLE_EQ(v.contrast, 0.5);
  // 3355443 is 0x333333, so each channel is 0x33. The true colour in 421 takes the place of the
  // index that 63 gave just before it.
  EXPECT_EQ(v.ambient_light_color, Color::true_color(0x33, 0x33, 0x33));
}

TEST(EntityReaders, SmallValuesTheReadersKeep) {
  // An MTEXT background colour with the alpha byte set is still a colour; a solid keeps its
  // group-2 text; an arrowhead override of index 0 is the style's own.
  const auto doc = read_ok(file({{0, "MTEXT"}, {1, "x"}, {421, "4278190335"},  // 0xFF0000FF
                                 {0, "3DSOLID"}, {2, "{GUID-TEXT}"}, {70, "0"},
                                 {0, "MULTILEADER"}, {94, "0"}, {94, "3"}}));
  const auto list = model_entities(doc);
  ASSERT_EQ(list.size(), 3u);
  ASSERT_EQ(list[0]->kind(), entities::EntityType::MText);
  // The value is larger than a signed 32-bit number can hold. Its top byte 0xFF is dropped and
  // 0x0000FF remains, which is pure blue.
  EXPECT_EQ(static_cast<const entities::MText&>(*list[0]).background_color, Color::true_color(0, 0, 255));
  ASSERT_EQ(list[1]->kind(), entities::EntityType::Solid3D);
  EXPECT_EQ(static_cast<const entities::Solid3D&>(*list[1]).code_2_text, "{GUID-TEXT}");
  ASSERT_EQ(list[2]->kind(), entities::EntityType::MultiLeader);
  const auto& overrides = static_cast<const entities::MultiLeader&>(*list[2]).arrowhead_overrides;
  // Each 94 opens an override of its own, so two of them in a row make two entries and the second
  // does not overwrite the first.
  ASSERT_EQ(overrides.size(), 2u);
  EXPECT_TRUE(overrides[0].is_default);
  EXPECT_FALSE(overrides[1].is_default);
}

// A drawing's records name a few layers many times over: those read one after another on the
// same layer hold one text between them.
TEST(EntityReaders, RecordsOnOneLayerShareItsName) {
  const auto doc = read_ok(file({{0, "LINE"}, {8, "Walls"}, {6, "DASHED"}, {0, "LINE"}, {8, "Doors"},
                                 {0, "LINE"}, {8, "Walls"}, {6, "DASHED"}, {0, "LINE"}}));
  const auto lines = model_entities(doc);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0]->common().layer, "Walls");
  EXPECT_EQ(lines[1]->common().layer, "Doors");
  // The addresses are compared, not the letters: equal text in two separate buffers would fail
  // here. The line on Doors stands between the two, so the sharing has to survive a change of
  // layer.
  EXPECT_EQ(lines[0]->common().layer.data(), lines[2]->common().layer.data());
  EXPECT_EQ(lines[0]->common().linetype.data(), lines[2]->common().linetype.data());
  // A record without a group 8 lands on layer 0, while one without a group 6 has an empty linetype
  // and not a default name.
  EXPECT_EQ(lines[3]->common().layer, "0");
  EXPECT_TRUE(lines[1]->common().linetype.empty());
}

TEST(EntityReaders, UnknownAndStrayRecords) {
  const auto doc = read_ok(file({{0, "line"}, {8, "L1"}, {1, "kept"},
                                 {0, "SEQEND"}, {8, "X"},
                                 {0, "WIDGET"}, {8, "L2"},
                                 {0, "LINE"}, {10, "1"}, {20, "1"}}));
  const auto list = model_entities(doc);
  // Four records give three entities. Names are matched by letter case, so "line" is unknown and
  // not a LINE, and the SEQEND that belongs to no sequence is dropped.
  ASSERT_EQ(list.size(), 3u);
  const auto& u = static_cast<const entities::UnknownEntity&>(*list[0]);
  EXPECT_EQ(u.dxf_name, "line");
  EXPECT_EQ(u.common.layer, "L1");
  ASSERT_TRUE(u.raw_pairs.has_value());
  // The layer went into the common data, so only the pair with code 1 is left for the raw list.
  EXPECT_EQ(u.raw_pairs->size(), 1u);
  const auto& w = static_cast<const entities::UnknownEntity&>(*list[1]);
  EXPECT_EQ(w.dxf_name, "WIDGET");
  EXPECT_FALSE(w.raw_pairs.has_value()) << "all pairs taken: no raw list";
  EXPECT_EQ(list[2]->kind(), entities::EntityType::Line);
  // Notices are counted by the start of their text, so other notifications may come and go without
  // upsetting the test. The two expected are for "line" and WIDGET.
  std::size_t notices = 0;
  for (const auto& n : doc.notifications.notifications())
    if (n.message.starts_with("Entity not supported, read as UnknownEntity: ")) ++notices;
  EXPECT_EQ(notices, 2u) << "the stray SEQEND gives no notice";
}

// Degrees the writer made (radians times its factor) come back from the radians read, through the
// same factor, to the last digit: a file read and written again keeps its angles.
TEST(EntityReaders, WrittenDegreesReadBackToTheSameDigits) {
  // This is 180/pi as a double. It has to be the very factor the writer multiplies by, as another
  // last digit would test a different rounding.
  constexpr double kWriterFactor = 57.29577951308232;
  std::size_t moved = 0;
  for (int i = 0; i < 20000; ++i) {
    // The steps run from -12.5 to about 12.5 radians, nearly two turns each way. The tiny second
    // term grows with i and keeps the samples off round numbers.
    const double radians = -12.5 + i * 0.00125 + i * 1e-11;
    const double deg = radians * kWriterFactor;
    const double read = io::dxf::reader::radians_from_written_degrees(deg);
    // Compared exactly on purpose: a tolerance would hide the drift in the last digit that this
    // test is there to catch.
    if (read * kWriterFactor != deg) ++moved;
    // The value may be nudged to make the product come out right, but only by a few units in the
    // last place. The bound is eight times the value times roughly the double epsilon, measured
    // from the plain product with pi/180.
    EXPECT_LE(std::abs(read - deg * 0.017453292519943295), 8 * std::abs(read) * 2.3e-16);
  }
  EXPECT_EQ(moved, 0u);
}

TEST(EntityReaders, InsertTakesItsAttributesAndSequenceEnd) {
  const auto doc = read_ok(file({{0, "INSERT"}, {2, "B"}, {66, "1"}, {10, "5"}, {41, "0"}, {50, "90"},
                                 {0, "attrib"}, {2, "T1"}, {1, "A\\PB\\PC"}, {210, "0"}, {220, "0"}, {230, "-1"},
                                 {0, "ATTRIB"}, {2, "T2"}, {280, "1"}, {1, "V"},
                                 {0, "SEQEND"}, {5, "7C"}, {8, "ignored"},
                                 {0, "LINE"}}));
  const auto list = model_entities(doc);
  // The attributes and the SEQEND are taken up by the INSERT, so only the insert and the line
  // after it remain. A lower-case "attrib" is accepted here, unlike the lower-case vertex of a
  // polyline.
  ASSERT_EQ(list.size(), 2u);
  const auto& ins = static_cast<const entities::Insert&>(*list[0]);
  EXPECT_EQ(ins.seqend_handle, std::optional<Handle>(0x7C)) << "the sequence end keeps its handle";
  ASSERT_EQ(ins.attributes.size(), 2u);
  EXPECT_EQ(ins.attributes[0].tag, "T1");
  // The text holds two \P paragraph breaks, which makes three lines.
  EXPECT_EQ(ins.attributes[0].line_count, 3);
  EXPECT_EQ(ins.attributes[0].normal, (Vector3{0, 0, -1})) << "an attribute keeps its normal";
  EXPECT_EQ(ins.attributes[1].lock_position, 1);
  EXPECT_EQ(ins.insertion_point, Vector3{}) << "10 without 20 leaves the point";
  // A scale of 0 is replaced by a tiny positive number, so later code can divide by the scale.
  EXPECT_DOUBLE_EQ(ins.x_scale, 1e-12);
  EXPECT_DOUBLE_EQ(ins.rotation, kPi / 2);
  EXPECT_EQ(list[1]->kind(), entities::EntityType::Line);
}

TEST(EntityReaders, PolylineKindsAndWidths) {
  const auto doc = read_ok(file({
      {0, "POLYLINE"}, {66, "1"}, {40, "0.5"}, {41, "0.5"},
      {0, "VERTEX"}, {10, "0"}, {20, "0"},
      {0, "VERTEX"}, {10, "1"}, {20, "0"}, {40, "1.0"},
      {0, "SEQEND"},
      {0, "POLYLINE"}, {70, "64"}, {71, "3"}, {72, "1"},
      {0, "VERTEX"}, {70, "192"}, {10, "0"}, {20, "0"},
      {0, "VERTEX"}, {70, "128"}, {71, "1"}, {72, "-2"}, {73, "3"}, {62, "1"},
      {0, "SEQEND"}, {5, "9D"},
      {0, "POLYLINE"}, {70, "8"}, {75, "7"},
      {0, "VERTEX"}, {70, "32"}, {8, "VL"}, {5, "AB"}, {10, "1"}, {20, "2"}, {30, "3"},
      {0, "vertex"},
  }));
  const auto list = model_entities(doc);
  ASSERT_EQ(list.size(), 4u) << "a lower-case vertex ends the polyline and is a record of its own";
  const auto& p2 = static_cast<const entities::Polyline2D&>(*list[0]);
  ASSERT_EQ(p2.vertices.size(), 2u);
  // The first vertex has no 40 and takes the polyline's 0.5; the second has its own 1.0. Once the
  // widths live in the vertices, the polyline's own is set to 0.
  EXPECT_DOUBLE_EQ(p2.vertices[0].start_width, 0.5);
  EXPECT_DOUBLE_EQ(p2.vertices[1].start_width, 1.0);
  EXPECT_DOUBLE_EQ(p2.start_width, 0.0) << "a vertex had a width of its own";
  const auto& pf = static_cast<const entities::PolyfaceMesh&>(*list[1]);
  // The vertex flags part the two sorts of record: 192 is 128 + 64 and marks a position, while 128
  // alone marks a face.
  ASSERT_EQ(pf.faces.size(), 1u);
  // The sign of an index is kept, since in DXF it marks the edge as invisible. The missing 74
  // leaves the fourth index 0, so this face is a triangle.
  EXPECT_EQ(pf.faces[0].vertex_indices, (std::array<std::int16_t, 4>{1, -2, 3, 0}));
  EXPECT_EQ(pf.faces[0].color, Color::index(1));
  EXPECT_EQ(pf.seqend_handle, std::optional<Handle>(0x9D));
  const auto& p3 = static_cast<const entities::Polyline3D&>(*list[2]);
  // This polyline has no SEQEND. It ends at the lower-case vertex and still keeps the vertex read
  // before that.
  ASSERT_EQ(p3.vertices.size(), 1u);
  EXPECT_EQ(p3.vertices[0].layer, "VL");
  EXPECT_EQ(p3.vertices[0].location, (Vector3{1, 2, 3}));
  // 7 is not one of the curve types DXF defines for group 75, and it reads as 0, no smoothing.
  EXPECT_EQ(p3.smooth_type, 0);
}

// A VERTEX record's reactor group is its own, for every vertex kind; its other brace groups are
// passed over whole (their 330/360 are not the vertex's).
TEST(EntityReaders, VertexRecordsKeepTheirReactors) {
  const auto doc = read_ok(file({
      {0, "POLYLINE"}, {5, "40"}, {70, "8"},
      {0, "VERTEX"}, {5, "41"}, {102, "{ACAD_REACTORS"}, {330, "90"}, {330, "91"}, {102, "}"}, {330, "40"},
      {102, "{ACAD_XDICTIONARY"}, {360, "92"}, {102, "}"}, {8, "VL"}, {10, "1"}, {20, "2"}, {30, "3"}, {70, "32"},
      {0, "VERTEX"}, {5, "42"}, {330, "40"}, {10, "4"}, {20, "5"}, {30, "6"}, {70, "32"},
      {0, "SEQEND"},
      {0, "POLYLINE"}, {5, "50"}, {70, "64"}, {71, "1"}, {72, "1"},
      {0, "VERTEX"}, {5, "51"}, {102, "{ACAD_REACTORS"}, {330, "93"}, {102, "}"}, {70, "192"}, {10, "0"}, {20, "0"},
      {0, "VERTEX"}, {5, "52"}, {102, "{ACAD_REACTORS"}, {330, "94"}, {102, "}"}, {70, "128"}, {71, "1"},
      {0, "SEQEND"},
  }));
  const auto list = model_entities(doc);
  ASSERT_EQ(list.size(), 2u);
  const auto& p3 = static_cast<const entities::Polyline3D&>(*list[0]);
  ASSERT_EQ(p3.vertices.size(), 2u);
  // Only the 330s inside the reactor braces count. The bare 330 after them names the owner, 40,
  // and must not join the list.
  EXPECT_EQ(p3.vertices[0].reactors, (std::vector<Handle>{0x90, 0x91}));
  EXPECT_EQ(p3.vertices[0].layer, "VL");
  EXPECT_EQ(p3.vertices[0].location, (Vector3{1, 2, 3}));
  EXPECT_TRUE(p3.vertices[1].reactors.empty());
  const auto& pf = static_cast<const entities::PolyfaceMesh&>(*list[1]);
  ASSERT_EQ(pf.vertices.size(), 1u);
  ASSERT_EQ(pf.faces.size(), 1u);
  // In a polyface mesh positions and faces go to separate lists, so each list is checked for the
  // reactors of its own record.
  EXPECT_EQ(pf.vertices[0].common.reactors(), (std::vector<Handle>{0x93}));
  EXPECT_EQ(pf.faces[0].common.reactors(), (std::vector<Handle>{0x94}));
}

// A 2D polyline's vertices keep their handles, unless another record of the file holds the same
// one (a layer given it while the tables were read, another vertex): those are given up, so that
// no handle is written twice.
TEST(EntityReaders, PolylineVerticesKeepTheirHandlesUnlessTheyCollide) {
  const auto doc = read_ok(file({
      {0, "LINE"}, {5, "30"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"},
      {0, "POLYLINE"}, {5, "40"},
      {0, "VERTEX"}, {5, "41"}, {10, "0"}, {20, "0"},
      {0, "VERTEX"}, {5, "30"}, {10, "1"}, {20, "0"},
      {0, "VERTEX"}, {5, "45"}, {10, "2"}, {20, "0"},
      {0, "VERTEX"}, {5, "45"}, {10, "3"}, {20, "0"},
      {0, "VERTEX"}, {5, "7F0"}, {10, "4"}, {20, "0"},
      {0, "SEQEND"},
  }));
  const auto list = model_entities(doc);
  ASSERT_EQ(list.size(), 2u);
  const auto& p2 = static_cast<const entities::Polyline2D&>(*list[1]);
  ASSERT_EQ(p2.vertices.size(), 5u);
  std::vector<Handle> handles;
  for (const auto& v : p2.vertices) handles.push_back(v.handle);
  // Traced through the records: 41 is free and stays, 30 belongs to the LINE, 45 is used by two
  // vertices and both lose it, and 7F0 is free again. A 0 stands for a vertex without a handle.
  EXPECT_EQ(handles, (std::vector<Handle>{0x41, 0, 0, 0, 0x7F0}));
  EXPECT_GT(doc.next_handle, Handle{0x7F0}) << "a kept handle is never handed out again";
}

// Every polyline kind keeps the handle of the SEQEND that closes it (none when it has none), so a
// file written again keeps it.
TEST(EntityReaders, PolylineKindsKeepTheirSeqendHandle) {
  struct Case {
    const char* flags;
    entities::EntityType kind;
  };
  const Case cases[] = {{"0", entities::EntityType::Polyline2D},
                        {"8", entities::EntityType::Polyline3D},
                        {"16", entities::EntityType::PolygonMesh},
                        {"64", entities::EntityType::PolyfaceMesh}};
  // The sequence end is a field of each concrete type, so the kind has to choose the cast. A new
  // polyline kind needs a case here as well as a row in the table.
  const auto seqend_of = [](const entities::Entity& e) -> std::optional<Handle> {
    switch (e.kind()) {
      case entities::EntityType::Polyline2D: return static_cast<const entities::Polyline2D&>(e).seqend_handle;
      case entities::EntityType::Polyline3D: return static_cast<const entities::Polyline3D&>(e).seqend_handle;
      case entities::EntityType::PolygonMesh: return static_cast<const entities::PolygonMesh&>(e).seqend_handle;
      case entities::EntityType::PolyfaceMesh: return static_cast<const entities::PolyfaceMesh&>(e).seqend_handle;
      default: return std::nullopt;
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    // The first polyline closes with a SEQEND that has a handle, the second with one that has
    // none. The second must stay empty and not come back as 0 or as a freshly made handle.
    const auto doc = read_ok(file({{0, "POLYLINE"}, {5, "40"}, {70, c.flags}, {0, "VERTEX"}, {5, "41"}, {10, "1"},
                                   {20, "2"}, {0, "SEQEND"}, {5, "2B7"}, {8, "0"},
                                   {0, "POLYLINE"}, {5, "50"}, {70, c.flags}, {0, "SEQEND"}, {8, "0"}}));
    const auto list = model_entities(doc);
    ASSERT_EQ(list.size(), 2u);
    ASSERT_EQ(list[0]->kind(), c.kind);
    EXPECT_EQ(seqend_of(*list[0]), std::optional<Handle>(0x2B7));
    EXPECT_EQ(seqend_of(*list[1]), std::nullopt);
  }
}

TEST(EntityReaders, DimensionKindsAndMeasurements) {
  struct Case {
    const char* label;
    TextPairs pairs;
    entities::DimensionKind kind;
    double measurement;
  };
  // The kind sits in the low three bits of group 70: 33 is 32 + 1, aligned, and 70 is 64 + 6,
  // ordinate. The aligned row without a 42 measures from (0, 0) to (3, 4), which is 5; a given 42
  // wins. An ordinate ignores its 42: bit 64 selects the x distance 5, and without it the y
  // distance is 3.
  const Case cases[] = {
      {"aligned, measured", {{70, "33"}, {13, "0"}, {23, "0"}, {14, "3"}, {24, "4"}}, entities::DimensionKind::Aligned, 5.0},
      {"aligned, given", {{70, "1"}, {14, "3"}, {24, "4"}, {42, "7.5"}}, entities::DimensionKind::Aligned, 7.5},
      {"type 7 is linear", {{70, "7"}}, entities::DimensionKind::Linear, 0.0},
      {"radius", {{70, "4"}, {10, "1"}, {20, "1"}, {15, "4"}, {25, "5"}}, entities::DimensionKind::Radius, 5.0},
      {"ordinate X datum", {{70, "70"}, {10, "0"}, {20, "0"}, {13, "5"}, {23, "3"}, {42, "99"}},
       entities::DimensionKind::Ordinate, 5.0},
      {"ordinate Y datum", {{70, "6"}, {10, "0"}, {20, "0"}, {13, "5"}, {23, "3"}}, entities::DimensionKind::Ordinate, 3.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TextPairs body = {{0, "DIMENSION"}};
    body.insert(body.end(), c.pairs.begin(), c.pairs.end());
    const auto doc = read_ok(file(body));
    const auto list = model_entities(doc);
    ASSERT_EQ(list.size(), 1u);
    const auto& d = static_cast<const entities::Dimension&>(*list[0]);
    EXPECT_EQ(d.dimension_kind(), c.kind);
    EXPECT_DOUBLE_EQ(d.base.measurement, c.measurement);
  }
}

TEST(EntityReaders, SolidFaceViewportAndMesh) {
  const auto doc = read_ok(file({
      {0, "TRACE"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}, {12, "1"}, {22, "1"}, {32, "2"},
      {0, "3DFACE"}, {70, "31"}, {62, "5"}, {420, "255"},
      {0, "VIEWPORT"}, {14, "2"}, {50, "90"}, {68, "1"}, {69, "2"}, {90, "81920"}, {331, "1A"}, {331, "+2B"}, {331, "XYZ"},
      {0, "MESH"}, {92, "3"}, {10, "0"}, {20, "0"}, {30, "0"}, {10, "1"}, {20, "0"}, {30, "0"}, {10, "1"}, {20, "1"}, {30, "0"},
      {93, "4"}, {90, "3"}, {90, "0"}, {90, "1"}, {90, "2"},
      {94, "2"}, {90, "0"}, {90, "1"}, {90, "1"}, {90, "2"}, {95, "2"}, {140, "0.0"}, {140, "0.5"},
  }));
  const auto list = model_entities(doc);
  ASSERT_EQ(list.size(), 4u);
  const auto& s = static_cast<const entities::Solid&>(*list[0]);
  EXPECT_TRUE(s.is_trace);
  EXPECT_EQ(s.fourth_corner, (Vector3{1, 1, 2})) << "the fourth corner repeats the third";
  const auto& f = static_cast<const entities::Face3D&>(*list[1]);
  // 31 has five bits set, and only the low four, one for each edge, are kept: 15.
  EXPECT_EQ(f.invisible_edges, 15);
  EXPECT_TRUE(f.common.color.is_true_color());
  const auto& v = static_cast<const entities::Viewport&>(*list[2]);
  // Only the x of the spacing was given, and y keeps its default of 10. This differs from an
  // insertion point, where an x without its y is not used at all.
  EXPECT_EQ(v.snap_spacing, (Vector3{2, 10, 0}));
  EXPECT_DOUBLE_EQ(v.snap_angle, kPi / 2);
  EXPECT_EQ(v.status_value, std::optional<std::int16_t>(1));
  // 81920 is 16384 + 65536, the bits for zoom locking and for non-rectangular clipping. The bit
  // for always enabled, 131072, is not in it.
  EXPECT_TRUE(v.status.zoom_locked);
  EXPECT_TRUE(v.status.non_rectangular_clipping);
  EXPECT_FALSE(v.status.always_enabled);
  // A plus sign before the digits is allowed, and XYZ, which is no hexadecimal number, is left out
  // without ending the list.
  EXPECT_EQ(v.frozen_layers, (std::vector<Handle>{0x1A, 0x2B}));
  const auto& m = static_cast<const entities::Mesh&>(*list[3]);
  EXPECT_EQ(m.vertices.size(), 3u);
  // 93 counts the numbers that follow and not the faces: the four are a corner count of 3 and then
  // the corners 0, 1 and 2. Faces and edges both use code 90, so these counts alone tell where one
  // list stops.
  ASSERT_EQ(m.faces.size(), 1u);
  EXPECT_EQ(m.faces[0].vertex_indices, (std::vector<std::uint64_t>{0, 1, 2}));
  ASSERT_EQ(m.edges.size(), 2u);
  // The creases match the edges by position. A crease of 0.0 is read as no crease, and 0.5 is kept
  // for the edge from 1 to 2.
  EXPECT_FALSE(m.edges[0].crease.has_value());
  EXPECT_EQ(m.edges[1].crease, std::optional<double>(0.5));
}

TEST(BlocksReader, BlocksFillTheirRecordsAndMoveTheHandleCounter) {
  const auto doc = read_ok(file(
      {{0, "LINE"}, {5, "40"}},
      {{0, "BLOCK"}, {2, ""}, {3, "BLK1"}, {5, "600"}, {70, "6"}, {10, "1"}, {20, "2"},
       {0, "LINE"}, {5, "500"},
       {0, "CIRCLE"},
       {0, "LIGHT"},
       {0, "ENDBLK"}, {5, "601"},
       {0, "BLOCK"}, {2, "$model_space"}, {3, "*MODEL_SPACE"},
       {0, "ENDBLK"}}));
  const tables::BlockRecord* blk = doc.block_records.get("BLK1");
  ASSERT_NE(blk, nullptr);
  // All three records are listed in file order, including the LIGHT that is kept only as an
  // unknown entity.
  ASSERT_EQ(blk->entity_handles.size(), 3u);
  EXPECT_EQ(blk->entity_handles[0], 0x500u);
  // The circle gets the number after the line's 0x500, although the BLOCK record with its larger
  // 0x600 was read earlier.
  EXPECT_EQ(blk->entity_handles[1], 0x501u) << "a missing handle comes after the highest read";
  EXPECT_EQ(doc.get_entity(blk->entity_handles[2])->kind(), entities::EntityType::UnknownEntity)
      << "LIGHT has no block reader";
  // The 6 is 2 + 4. The mask limits the comparison to the low four bits, so higher bits of the
  // record may differ.
  EXPECT_EQ(blk->flags & 0x0F, 6) << "has-attributes and xref flags survive";
  EXPECT_EQ(blk->base_point, (Vector3{1, 2, 0}));
  EXPECT_EQ(blk->block_entity_handle, 0x600u);
  EXPECT_EQ(blk->block_end_handle, 0x601u);
  EXPECT_GT(blk->handle, 0x601u) << "no new record reuses a BLOCK or ENDBLK handle";
  EXPECT_GT(doc.header.handseed, 0x601u);
  // The names in this block differ from the usual spelling in letter case and prefix, yet it is
  // taken for model space and not added as another block.
  EXPECT_EQ(doc.model_space()->entity_handles, std::vector<Handle>{0x40})
      << "an empty $MODEL_SPACE block keeps what ENTITIES listed";
}

TEST(EntityReaders, BinaryStreamReadsLikeText) {
  const TextPairs pairs = file({{0, "LINE"}, {8, "L"}, {10, "1.5"}, {20, "2"}, {11, "3"}, {21, "4"}, {62, "3"},
                                {0, "INSERT"}, {2, "B"}, {66, "1"}, {70, "2"},
                                {0, "ATTRIB"}, {2, "T"}, {1, "v"}, {0, "SEQEND"}});
  auto a = read_dxf(as_bytes(dxf_text(pairs)));
  const std::string bin = dxf_binary(pairs);
  auto b = read_dxf(as_bytes(bin));
  ASSERT_TRUE(a && b);
  const auto x = model_entities(a->document);
  const auto y = model_entities(b->document);
  ASSERT_EQ(x.size(), 2u);
  ASSERT_EQ(y.size(), 2u);
  // Points are compared exactly between the two forms: values such as 1.5 have an exact double, so
  // neither the text nor the binary path has anything to round.
  const auto& l1 = static_cast<const entities::Line&>(*x[0]);
  const auto& l2 = static_cast<const entities::Line&>(*y[0]);
  EXPECT_EQ(l1.start, l2.start);
  EXPECT_EQ(l1.end, l2.end);
  EXPECT_EQ(l1.common.color, l2.common.color);
  // These are checked against fixed numbers in the binary document, as a fault common to both
  // forms would not show in a comparison.
  EXPECT_EQ(static_cast<const entities::Insert&>(*y[1]).column_count, 2);
  EXPECT_EQ(static_cast<const entities::Insert&>(*y[1]).attributes.size(), 1u);
}

// The dispatch finds for any name the row a scan of the table in order would find: the first row
// of exactly those bytes, and none for a name that differs in length, letter case or one byte.
TEST(EntityDispatch, FindsWhatAScanOfTheTableFinds) {
  const auto rows = io::dxf::reader::entity_reader_rows();
  ASSERT_FALSE(rows.empty());
  // Returns the address of the row, so the test tells apart two rows of the same name, and the
  // first one has to win.
  auto scanned = [&](std::string_view name) -> const io::dxf::reader::EntityReaderRow* {
    for (const auto& r : rows)
      if (r.name == name) return &r;
    return nullptr;
  };
  // Names that hardly belong to a record reader, plus one of 300 letters, far longer than an
  // entity name, to try the lookup beyond the lengths it knows.
  std::vector<std::string> names = {"", "X", "SEQEND", "ENDSEC", std::string(300, 'A')};
  for (const auto& row : rows) {
    std::string lower(row.name);
    // Only A to Z are shifted, by 32, which keeps the result independent of the locale; digits as
    // in 3DFACE stay as they are.
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    // Each name is tried whole, in lower case, one letter longer, and without its first or last
    // letter. Row names must not be empty, since substr(1) would throw on one.
    names.insert(names.end(), {std::string(row.name), lower, std::string(row.name) + "X",
                               std::string(row.name.substr(1)), std::string(row.name.substr(0, row.name.size() - 1))});
  }
  std::size_t found = 0;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    // The scan decides what is right, so a shortened name that happens to be another row's name is
    // still judged correctly. Null is the expected answer for the others.
    const auto* want = scanned(name);
    EXPECT_EQ(io::dxf::reader::find_entity_reader(name), want);
    found += want != nullptr;
  }
  // Each row's own name is among the probes and must be found, which gives at least as many hits
  // as rows. This guards against a run in which both sides return null throughout.
  EXPECT_GE(found, rows.size());
}

}  // namespace
}  // namespace drevanto::testing
