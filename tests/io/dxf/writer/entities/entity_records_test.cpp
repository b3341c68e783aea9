/*
 * Writes entities to DXF text held in memory and compares the resulting (code, value) pairs with
 * literal lists, then checks whole documents by section and with an external checker. The golden
 * tests pass an entity through a fresh writer, split the text into pairs, cut off the record head
 * and strip padding, so their lists hold just the groups that belong to the entity. The document
 * tests share one builder that fills model space, paper space and a block named PARTS, and the
 * block has to be registered before any entity is added because the filling code looks it up.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "document/cad_document.hpp"
#include "entities/all_entities.hpp"
#include "entity_test_support.hpp"
#include "io/dxf/writer/section_writer/blocks_section.hpp"
#include "io/dxf/writer/section_writer/document_writer.hpp"
#include "io/dxf/writer/section_writer/entities/entity_body.hpp"
#include "support/fixtures.hpp"

namespace drevanto::io::dxf::writer::DREVANTO_TEST_FILE_ID {
namespace {

using testing::Pairs;
using testing::WriterHarness;

// The groups after the head (from the first subclass marker after AcDbEntity on).
Pairs body_of(const Pairs& p) {
  // The flag is set after the copy test, so the group 8 line itself stays out while everything
  // behind it is kept. Text without a group 8 gives an empty result.
  Pairs out;
  bool after = false;
  for (const auto& [c, v] : p) {
    if (after) out.emplace_back(c, v);
    if (c == "8") after = true;
  }
  return out;
}

std::string trimmed(std::string v) {
  // For a blank or empty value the search returns npos, and erasing from 0 to npos clears the
  // string, so no special case is needed.
  v.erase(0, v.find_first_not_of(' '));
  return v;
}

Pairs trim_all(Pairs p) {
  // The parameter is a copy, so the caller's pairs keep their padding. Codes were already stripped
  // when the text was split into pairs.
  for (auto& [c, v] : p) v = trimmed(v);
  return p;
}

Pairs body_golden(const entities::Entity& e, DxfVersion v = DxfVersion::AC1032) {
  // Each call gets its own buffer, so one entity can be checked several times while a test changes
  // it. The checks here are EXPECT because ASSERT needs a function that returns void.
  WriterHarness h(v);
  EXPECT_TRUE(write_entity_body(h.s, e, 0x1F));
  const Pairs p = h.pairs();
  EXPECT_FALSE(p.empty());
  // A failed EXPECT does not stop the function, and front() on an empty vector is undefined, hence
  // this second test.
  if (!p.empty()) {
    EXPECT_EQ(p.front().first, "0");
  }
  return trim_all(body_of(p));
}

TEST(EntityRecords, CurveKindsGolden) {
  // Angles are held in radians and written in degrees: pi / 2 becomes 90.0 and pi becomes 180.0.
  // The circle groups come first, and the angles follow under their own marker.
  entities::Arc arc;
  arc.center = {1, 2, 0};
  arc.radius = 3;
  arc.start_angle = std::numbers::pi / 2;
  arc.end_angle = std::numbers::pi;
  EXPECT_EQ(body_golden(arc), (Pairs{{"100", "AcDbCircle"}, {"10", "1.0"}, {"20", "2.0"}, {"30", "0.0"},
                                     {"40", "3.0"}, {"100", "AcDbArc"}, {"50", "90.0"}, {"51", "180.0"}}));

  // Ellipse parameters are not converted like arc angles: pi stays 3.14159... under 41, and the
  // untouched end parameter gives 2 pi under 42. The flipped normal brings out 210, 220 and 230,
  // which the arc with its default normal does not have.
  entities::Ellipse el;
  el.start_parameter = std::numbers::pi;
  el.normal = {0, 0, -1};
  EXPECT_EQ(body_golden(el), (Pairs{{"100", "AcDbEllipse"}, {"10", "0.0"}, {"20", "0.0"}, {"30", "0.0"},
                                    {"11", "1.0"}, {"21", "0.0"}, {"31", "0.0"}, {"40", "0.5"},
                                    {"210", "0.0"}, {"220", "0.0"}, {"230", "-1.0"},
                                    {"41", "3.141592653589793"}, {"42", "6.283185307179586"}}));

  // A negative thickness is written as it is. The circle below leaves its thickness at the default
  // and gets no 39.
  entities::Line line;
  line.end = {4, 5, 6};
  line.thickness = -2;
  line.normal = {0, 0, -1};
  EXPECT_EQ(body_golden(line), (Pairs{{"100", "AcDbLine"}, {"10", "0.0"}, {"20", "0.0"}, {"30", "0.0"},
                                      {"11", "4.0"}, {"21", "5.0"}, {"31", "6.0"}, {"39", "-2.0"},
                                      {"210", "0.0"}, {"220", "0.0"}, {"230", "-1.0"}}));

  // A zero radius is still written; it is not treated as a default that can be left out.
  entities::Circle circle;
  circle.radius = 0;
  EXPECT_EQ(body_golden(circle),
            (Pairs{{"100", "AcDbCircle"}, {"10", "0.0"}, {"20", "0.0"}, {"30", "0.0"}, {"40", "0.0"}}));

  // Negative zero compares equal to zero, so both must suppress group 50. A test on the sign or
  // the bits would let -0.0 through.
  for (const double angle : {0.0, -0.0}) {
    entities::Point pt;
    pt.x_axis_angle = angle;
    EXPECT_EQ(body_golden(pt), (Pairs{{"100", "AcDbPoint"}, {"10", "0.0"}, {"20", "0.0"}, {"30", "0.0"}}));
  }
  entities::Point pt;
  pt.x_axis_angle = 45.0;  // already degrees
  EXPECT_EQ(body_golden(pt).back(), (std::pair<std::string, std::string>{"50", "45.0"}));

  // Groups 11, 21 and 31 carry the direction and not a second point: from (1,1,1) along (1,0,0)
  // the result is 1, 0, 0 and not 2, 1, 1.
  const auto ray = entities::Ray::make({1, 1, 1}, {1, 0, 0});
  EXPECT_EQ(body_golden(ray), (Pairs{{"100", "AcDbRay"}, {"10", "1.0"}, {"20", "1.0"}, {"30", "1.0"},
                                     {"11", "1.0"}, {"21", "0.0"}, {"31", "0.0"}}));
  const auto xline = entities::XLine::make({0, 0, 0}, {0, 1, 0});
  EXPECT_EQ(body_golden(xline).front(), (std::pair<std::string, std::string>{"100", "AcDbXline"}));
}

TEST(EntityRecords, FacesAndBlockDelimiters) {
  auto solid = entities::Solid::make({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0});
  // This flag changes both the record name and the subclass marker, so the two are checked
  // separately.
  solid.is_trace = true;
  WriterHarness h;
  ASSERT_TRUE(write_entity_body(h.s, solid, 0x1F));
  EXPECT_EQ(h.pairs().front().second, "TRACE");
  EXPECT_EQ(body_golden(solid).front().second, "AcDbTrace");
  // One marker plus four corners of three coordinates makes 13, so no thickness or normal is
  // written for the defaults.
  EXPECT_EQ(body_golden(solid).size(), 13u);

  auto face = entities::Face3D::make({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0});
  EXPECT_EQ(body_golden(face).back().first, "33");  // flag byte 0: no 70
  // Whether 70 appears depends on the whole byte, but its value holds just the low four bits: 0x10
  // is nonzero and gives 0, while 0x13 gives 3.
  face.invisible_edges = 0x10;
  EXPECT_EQ(body_golden(face).back(), (std::pair<std::string, std::string>{"70", "0"}));
  face.invisible_edges = 0x13;
  EXPECT_EQ(body_golden(face).back(), (std::pair<std::string, std::string>{"70", "3"}));

  // The one name given to make() is expected twice, under 2 and again under 3.
  auto block = entities::Block::make("B1");
  EXPECT_EQ(body_golden(block), (Pairs{{"100", "AcDbBlockBegin"}, {"2", "B1"}, {"70", "0"}, {"10", "0.0"},
                                       {"20", "0.0"}, {"30", "0.0"}, {"3", "B1"}}));
  EXPECT_EQ(body_golden(entities::BlockEnd{}), (Pairs{{"100", "AcDbBlockEnd"}}));
}

TEST(EntityRecords, LwPolylineAndText) {
  // The flags in group 70 add up: 1 for closed and 128 for linetype generation give 129. Vertices
  // keep their 40 and 41 widths even with a constant width in 43, and 91 appears just for the
  // vertex that was given an id.
  entities::LwPolyline pl;
  pl.closed = true;
  pl.linetype_generation = true;
  pl.constant_width = 0.5;
  pl.vertices = {{.location = {1, 2}, .bulge = 0.25, .id = 7}, {.location = {3, 4}}};
  EXPECT_EQ(body_golden(pl),
            (Pairs{{"100", "AcDbPolyline"}, {"90", "2"}, {"70", "129"}, {"38", "0.0"}, {"43", "0.5"},
                   {"10", "1.0"}, {"20", "2.0"}, {"40", "0.0"}, {"41", "0.0"}, {"42", "0.25"}, {"91", "7"},
                   {"10", "3.0"}, {"20", "4.0"}, {"40", "0.0"}, {"41", "0.0"}, {"42", "0.0"}}));

  // The AcDbText marker is expected twice, with the vertical alignment (73) behind the second one.
  // A lookup by marker alone would therefore find two places.
  entities::Text t;
  t.value = "Hi";
  t.rotation = std::numbers::pi / 2;
  t.horizontal_alignment = 1;
  t.alignment_point = Vector3{5, 0, 0};
  t.vertical_alignment = 2;
  EXPECT_EQ(body_golden(t), (Pairs{{"100", "AcDbText"}, {"10", "0.0"}, {"20", "0.0"}, {"30", "0.0"},
                                   {"40", "1.0"}, {"1", "Hi"}, {"50", "90.0"}, {"7", "Standard"}, {"72", "1"},
                                   {"11", "5.0"}, {"21", "0.0"}, {"31", "0.0"}, {"100", "AcDbText"},
                                   {"73", "2"}}));
}

TEST(EntityRecords, InsertWritesItsOwnExtendedData) {
  // Three columns go with the AcDbMInsertBlock marker and group 70. Scales and counts left at
  // their defaults are omitted, so 41 appears without 42 or 43.
  auto ins = entities::Insert::make("PARTS", {1, 2, 3});
  ins.x_scale = 2.0;
  ins.rotation = std::numbers::pi;
  ins.column_count = 3;
  ins.common.xdata_mut().add_record({"APP", {xdata::XDataValue::int16(5)}});
  WriterHarness h;
  ASSERT_TRUE(write_entity_record(h.s, ins, 0x1F, document::CadDocument::bare()));
  const Pairs p = trim_all(h.pairs());
  EXPECT_EQ(p.front().second, "INSERT");
  EXPECT_EQ(body_of(p), (Pairs{{"100", "AcDbMInsertBlock"}, {"2", "PARTS"}, {"10", "1.0"}, {"20", "2.0"},
                               {"30", "3.0"}, {"41", "2.0"}, {"50", "180.0"}, {"70", "3"}, {"1001", "APP"},
                               {"1070", "5"}}));
  // One attribute is enough to make the body writer close the sequence itself. SEQEND stands fifth
  // from the end, so four more pairs belong after it.
  ins.attributes.emplace_back();
  WriterHarness h2;
  ASSERT_TRUE(write_entity_body(h2.s, ins, 0x1F));
  const Pairs with_attribute = trim_all(h2.pairs());
  EXPECT_EQ(with_attribute[with_attribute.size() - 5], (std::pair<std::string, std::string>{"0", "SEQEND"}));
}

TEST(EntityRecords, RecordAddsExtendedDataAfterTheBody) {
  entities::Line line;
  line.common.xdata_mut().add_record({"APP", {xdata::XDataValue::string("v")}});
  WriterHarness h;
  ASSERT_TRUE(write_entity_record(h.s, line, 0x1F, document::CadDocument::bare()));
  const Pairs p = trim_all(h.pairs());
  // Without this stop, size() - 2 would wrap around for a shorter list, as the size is unsigned.
  ASSERT_GE(p.size(), 2u);
  EXPECT_EQ(p[p.size() - 2], (std::pair<std::string, std::string>{"1001", "APP"}));
  EXPECT_EQ(p.back(), (std::pair<std::string, std::string>{"1000", "v"}));
}

// One entity of every kind written so far, owned by `owner`.
void add_each_kind(document::CadDocument& doc, Handle owner) {
  // The entity is taken by value, so setting the owner does not touch the caller's object. The
  // owner decides in which section the entity is later written.
  auto add = [&](auto e) {
    e.common.owner = owner;
    doc.add_entity(std::move(e));
  };
  add(entities::Point{});
  entities::Line line;
  line.end = {1, 1, 0};
  add(line);
  add(entities::Circle{});
  add(entities::Arc{});
  add(entities::Ellipse{});
  add(entities::Ray::make({0, 0, 0}, {1, 0, 0}));
  add(entities::XLine::make({0, 0, 0}, {0, 1, 0}));
  add(entities::Solid::make({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}));
  add(entities::Face3D::make({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}));
  entities::LwPolyline pl;
  pl.vertices = {{.location = {0, 0}}, {.location = {1, 0}}, {.location = {1, 1}, .bulge = 0.5}};
  add(std::move(pl));
  entities::Text t;
  t.value = "label";
  add(std::move(t));
  // PARTS must not contain an insert of itself, so the block receives 11 entities and each other
  // owner 12. The lookup is dereferenced, so PARTS has to exist before this function runs.
  if (owner != doc.block_records.get("PARTS")->handle) add(entities::Insert::make("PARTS", {2, 2, 0}));
}

document::CadDocument document_with_each_kind() {
  document::CadDocument doc;
  tables::BlockRecord b = tables::BlockRecord::named("PARTS");
  b.handle = doc.allocate_handle();
  b.block_entity_handle = doc.allocate_handle();
  b.block_end_handle = doc.allocate_handle();
  // The handle is copied out here because the record is moved into the table on the next line.
  const Handle block = b.handle;
  EXPECT_TRUE(doc.block_records.add(std::move(b)));
  add_each_kind(doc, doc.model_space()->handle);
  add_each_kind(doc, doc.paper_space()->handle);
  add_each_kind(doc, block);
  return doc;
}

TEST(EntityRecords, SectionsPlaceEachSpace) {
  const document::CadDocument doc = document_with_each_kind();
  std::string out;
  DxfTextWriter w(out);
  ASSERT_TRUE(write_dxf_document(w, doc, DxfVersion::AC1015));
  const Pairs p = trim_all(testing::pairs_of(out));
  // Entities per section, and how many of them carry 67 1.
  std::string section;
  int in_blocks = 0, in_entities = 0, paper = 0, inserts = 0;
  for (const auto& [c, v] : p) {
    // The first group 2 after a section opens is its name. Later ones, such as block names, are
    // ignored because the string stays filled until ENDSEC.
    if (c == "2" && section.empty()) section = v;
    if (c == "0" && v == "ENDSEC") section.clear();
    if (c == "0" && v == "INSERT") ++inserts;
    if (c == "0" && v == "LWPOLYLINE") (section == "BLOCKS" ? in_blocks : in_entities) += 1;
    if (c == "67" && section == "ENTITIES") ++paper;
  }
  EXPECT_EQ(in_blocks, 1);
  EXPECT_EQ(in_entities, 2);
  // Paper space holds the 11 common kinds plus its insert, and each carries the 67 mark. Model
  // space entities must add nothing to this count.
  EXPECT_EQ(paper, 12);
  EXPECT_EQ(inserts, 2);
}

bool checker_available() {
  // The static runs the probe once per process. If the tool file does not exist, && stops before
  // Python is started.
  static const bool available = std::filesystem::exists(drevanto::testing::dxf_check_tool()) &&
                                std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") == 0;
  return available;
}

TEST(EntityRecords, DocumentWithEachKindPassesTheChecker) {
  if (!checker_available()) GTEST_SKIP() << "dxf-check or python3-ezdxf not available";
  const document::CadDocument doc = document_with_each_kind();
  // The process id keeps test programs that run at the same time out of each other's files.
  const auto dir = std::filesystem::temp_directory_path() / ("drevanto-entities-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  for (const auto v : {DxfVersion::AC1015, DxfVersion::AC1021, DxfVersion::AC1032}) {
    SCOPED_TRACE(as_str(v));
    std::string out;
    DxfTextWriter w(out);
    ASSERT_TRUE(write_dxf_document(w, doc, v));
    const auto path = dir / (std::string(as_str(v)) + ".dxf");
    {
      // The stream lives in its own block so that it is flushed and closed before the checker
      // opens the file. Binary mode keeps the CRLF line ends as written.
      std::ofstream f(path, std::ios::binary);
      f.write(out.data(), static_cast<std::streamsize>(out.size()));
    }
    const std::string cmd = "/usr/bin/python3 " + drevanto::testing::dxf_check_tool().string() + " " +
                            path.string() + " > " + path.string() + ".json 2>&1";
    const int status = std::system(cmd.c_str());
    std::ifstream report(path.string() + ".json");
    const std::string text((std::istreambuf_iterator<char>(report)), std::istreambuf_iterator<char>());
    EXPECT_EQ(status, 0) << text;
  }
  // Setting the variable to any value, even an empty one, keeps the files for inspection.
  if (std::getenv("DREVANTO_KEEP_DXF") == nullptr) std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace drevanto::io::dxf::writer
