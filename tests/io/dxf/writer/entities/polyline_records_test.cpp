#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "document/cad_document.hpp"
#include "entities/all_entities.hpp"
#include "entity_test_support.hpp"
#include "io/dxf/writer/section_writer/entities/entity_body.hpp"
#include "io/dxf/writer/section_writer/entities/extra_handles.hpp"
#include "io/dxf/writer/section_writer/entities/polyline_entities.hpp"

namespace drevanto::io::dxf::writer::DREVANTO_TEST_FILE_ID {
namespace {

using testing::Pairs;
using testing::WriterHarness;

std::vector<std::pair<std::string, std::string>> records_and_handles(const Pairs& p) {
  std::vector<std::pair<std::string, std::string>> out;
  for (std::size_t i = 0; i + 1 < p.size(); ++i)
    if (p[i].first == "0" && p[i + 1].first == "5") out.emplace_back(p[i].second, p[i + 1].second);
  return out;
}

// A plain 2D polyline is one LWPOLYLINE from release 2000 on; flags, a curve fit or a vertex flag
// keep the POLYLINE form, as does an older target.
TEST(PolylineRecords, FormChoiceFollowsReleaseAndFlags) {
  entities::Polyline2D p;
  p.flags = 1 | 128;
  p.vertices.resize(3);
  EXPECT_TRUE(polyline2d_as_lw(p, DxfVersion::AC1015));
  EXPECT_TRUE(polyline2d_as_lw(p, DxfVersion::AC1032));
  EXPECT_FALSE(polyline2d_as_lw(p, DxfVersion::AC1014));
  EXPECT_FALSE(polyline2d_as_lw(p, DxfVersion::Unknown));
  p.vertices[1].flags = 1;
  EXPECT_FALSE(polyline2d_as_lw(p, DxfVersion::AC1032));
  p.vertices[1].flags = 0;
  p.smooth_type = 5;
  EXPECT_FALSE(polyline2d_as_lw(p, DxfVersion::AC1032));
  p.smooth_type = 0;
  p.flags = 4;
  EXPECT_FALSE(polyline2d_as_lw(p, DxfVersion::AC1032));
  p.flags = 0;
  p.vertices.clear();
  EXPECT_TRUE(polyline2d_as_lw(p, DxfVersion::AC1015));  // an empty list passes
}

TEST(PolylineRecords, PlainPolylineIsOneLightWeightRecordFromRelease2000) {
  entities::Polyline2D p;
  p.common.handle = 0x40;
  p.flags = 1 | 128;
  p.start_width = 0.5;
  p.elevation = 2.0;
  p.vertices.resize(2);
  p.vertices[0].location = {1.0, 2.0, 0.0};
  p.vertices[0].handle = 0x41;  // own handles go unused in this form
  p.vertices[1].start_width = 0.2;
  p.vertices[1].id = 7;
  p.seqend_handle = 0x45;
  for (const DxfVersion v : {DxfVersion::AC1015, DxfVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(v));
    WriterHarness h(v);
    h.s.next_invented_handle = 0x100;
    ASSERT_TRUE(write_entity_body(h.s, p, 0x1F));
    const Pairs pairs = h.pairs();
    EXPECT_EQ(records_and_handles(pairs), (std::vector<std::pair<std::string, std::string>>{{"LWPOLYLINE", "40"}}));
    Pairs body;
    for (std::size_t i = 0; i < pairs.size(); ++i)
      if (pairs[i] == std::pair<std::string, std::string>{"100", "AcDbPolyline"}) body.assign(pairs.begin() + i + 1, pairs.end());
    for (auto& [code, value] : body) value.erase(0, value.find_first_not_of(' '));
    EXPECT_EQ(body, (Pairs{{"90", "2"}, {"70", "129"}, {"38", "2.0"}, {"10", "1.0"}, {"20", "2.0"}, {"40", "0.5"},
                           {"41", "0.0"}, {"42", "0.0"}, {"10", "0.0"}, {"20", "0.0"}, {"40", "0.2"}, {"41", "0.0"},
                           {"42", "0.0"}, {"91", "7"}}));
    EXPECT_EQ(h.s.next_invented_handle, 0x100u);
    EXPECT_EQ(entity_extra_handles(p, v), 0u);
    EXPECT_EQ(kept_seqend_handle(p, v), 0u);
  }
  // Release 14 keeps the POLYLINE form, its vertices' own handles and its SEQEND's; the vertices
  // repeat the polyline's linetype and colour, as the CAD program writes them.
  p.common.linetype = "DASHED";
  p.common.color = Color::index(3);
  WriterHarness h(DxfVersion::AC1014);
  h.s.next_invented_handle = 0x100;
  ASSERT_TRUE(write_entity_body(h.s, p, 0x1F));
  const Pairs pairs = h.pairs();
  EXPECT_EQ(records_and_handles(pairs),
            (std::vector<std::pair<std::string, std::string>>{
                {"POLYLINE", "40"}, {"VERTEX", "41"}, {"VERTEX", "100"}, {"SEQEND", "45"}}));
  std::size_t styled = 0;
  for (std::size_t i = 0; i + 6 < pairs.size(); ++i)
    if (pairs[i].second == "VERTEX" && pairs[i + 5] == std::pair<std::string, std::string>{"6", "DASHED"} &&
        pairs[i + 6].first == "62")
      ++styled;
  EXPECT_EQ(styled, 2u);
  EXPECT_EQ(entity_extra_handles(p, DxfVersion::AC1014), 1u);
}

TEST(PolylineRecords, PolylineFormInventsVertexAndSeqendHandles) {
  entities::Polyline2D p;
  p.common.handle = 0x40;
  p.common.layer = "L";
  p.common.color = Color::index(3);
  p.common.xdata_mut().add_record({"APP", {xdata::XDataValue::int16(1)}});
  p.vertices.resize(2);
  p.vertices[0].bulge = 0.5;
  WriterHarness h(DxfVersion::AC1014);
  h.s.next_invented_handle = 0x100;
  h.s.paper_space = 1;
  ASSERT_TRUE(write_entity_body(h.s, p, 0x1F));
  const Pairs pairs = h.pairs();
  EXPECT_EQ(records_and_handles(pairs),
            (std::vector<std::pair<std::string, std::string>>{
                {"POLYLINE", "40"}, {"VERTEX", "100"}, {"VERTEX", "101"}, {"SEQEND", "102"}}));
  EXPECT_EQ(h.s.next_invented_handle, 0x103u);
  // The extended data sits before the first VERTEX; vertices carry no 67, SEQEND does.
  std::size_t xdata_at = 0, vertex_at = 0, paper_marks = 0;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (pairs[i].first == "1001" && xdata_at == 0) xdata_at = i;
    if (pairs[i].second == "VERTEX" && vertex_at == 0) vertex_at = i;
    if (pairs[i].first == "67") ++paper_marks;
  }
  EXPECT_LT(xdata_at, vertex_at);
  EXPECT_EQ(paper_marks, 2u);  // POLYLINE head and SEQEND
}

TEST(PolylineRecords, Polyline3DKeepsStoredVertexHandles) {
  entities::Polyline3D p;
  p.common.handle = 0x50;
  p.vertices.resize(2);
  p.vertices[0].handle = 0x60;
  p.vertices[0].layer = "V";
  WriterHarness h;
  h.s.next_invented_handle = 0x200;
  ASSERT_TRUE(write_entity_body(h.s, p, 0x1F));
  EXPECT_EQ(records_and_handles(h.pairs()),
            (std::vector<std::pair<std::string, std::string>>{
                {"POLYLINE", "50"}, {"VERTEX", "60"}, {"VERTEX", "200"}, {"SEQEND", "201"}}));
}

// A vertex record's own reactors go out between its handle and its owner, as the CAD program
// writes them; a vertex without any writes no group.
TEST(PolylineRecords, VertexReactorsPrecedeTheOwner) {
  entities::Polyline3D p;
  p.common.handle = 0x50;
  p.vertices.resize(2);
  p.vertices[0].handle = 0x60;
  p.vertices[0].reactors = {0x70, 0x71};
  p.vertices[1].handle = 0x61;
  WriterHarness h;
  ASSERT_TRUE(write_entity_body(h.s, p, 0x1F));
  const Pairs pairs = h.pairs();
  // The 5, 102 and 330 groups of each VERTEX record.
  std::vector<Pairs> vertices;
  bool in_vertex = false;
  for (const auto& pair : pairs) {
    if (pair.first == "0") {
      in_vertex = pair.second == "VERTEX";
      if (in_vertex) vertices.emplace_back();
    } else if (in_vertex && (pair.first == "5" || pair.first == "102" || pair.first == "330")) {
      vertices.back().push_back(pair);
    }
  }
  ASSERT_EQ(vertices.size(), 2u);
  EXPECT_EQ(vertices[0], (Pairs{{"5", "60"}, {"102", "{ACAD_REACTORS"}, {"330", "70"}, {"330", "71"}, {"102", "}"},
                                {"330", "50"}}));
  EXPECT_EQ(vertices[1], (Pairs{{"5", "61"}, {"330", "50"}}));
}

TEST(PolylineRecords, ExtraHandleCountMatchesWhatTheWritersInvent) {
  document::CadDocument doc = document::CadDocument::bare();
  entities::Polyline2D closed_only;
  closed_only.flags = 1;
  closed_only.vertices.resize(4);
  doc.add_entity(closed_only);
  entities::Polyline3D empty3d;
  doc.add_entity(empty3d);
  // Four vertices and a SEQEND for the 2D polyline, a SEQEND for the 3D one; the light-weight
  // form from release 2000 on invents none.
  EXPECT_EQ(count_entity_extra_handles(doc, DxfVersion::AC1015), 1u);
  EXPECT_EQ(count_entity_extra_handles(doc, DxfVersion::AC1014), 6u);
}

// A SEQEND handle kept from the source is written as it is, so that a drawing written, read and
// written again keeps it; the count of invented handles follows, or the seed would be off.
TEST(PolylineRecords, KeptSeqendHandleIsWrittenByEveryPolylineForm) {
  struct Case {
    const char* name;
    std::shared_ptr<entities::Entity> entity;
    DxfVersion target;
    const char* seqend;  // the SEQEND's 5 value; null when no SEQEND is written
    std::size_t invented;
  };
  auto two_d = std::make_shared<entities::Polyline2D>();
  two_d->vertices.resize(2);
  two_d->seqend_handle = 0x2B7;
  auto two_d_zero = std::make_shared<entities::Polyline2D>(*two_d);
  two_d_zero->seqend_handle = 0;
  auto three_d = std::make_shared<entities::Polyline3D>();
  three_d->vertices.resize(1);
  three_d->vertices[0].handle = 0x61;
  three_d->seqend_handle = 0x62;
  auto three_d_none = std::make_shared<entities::Polyline3D>(*three_d);
  three_d_none->seqend_handle.reset();
  auto mesh = std::make_shared<entities::PolygonMesh>();
  mesh->vertices.resize(1);
  mesh->seqend_handle = 0x71;
  const Case cases[] = {
      {"2D polyline, POLYLINE form", two_d, DxfVersion::AC1014, "2B7", 2},
      {"2D polyline, LWPOLYLINE form", two_d, DxfVersion::AC1032, nullptr, 0},
      {"2D polyline with SEQEND handle 0", two_d_zero, DxfVersion::AC1014, "102", 3},
      {"3D polyline", three_d, DxfVersion::AC1032, "62", 0},
      {"3D polyline without one", three_d_none, DxfVersion::AC1032, "100", 1},
      {"polygon mesh", mesh, DxfVersion::AC1032, "71", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.entity->common_mut().handle = 0x40;
    WriterHarness h(c.target);
    h.s.next_invented_handle = 0x100;
    ASSERT_TRUE(write_entity_body(h.s, *c.entity, 0x1F));
    std::optional<std::string> seqend;
    for (const auto& [record, handle] : records_and_handles(h.pairs()))
      if (record == "SEQEND") seqend = handle;
    EXPECT_EQ(seqend, c.seqend ? std::optional<std::string>(c.seqend) : std::nullopt);
    EXPECT_EQ(h.s.next_invented_handle - 0x100, c.invented);
    EXPECT_EQ(entity_extra_handles(*c.entity, c.target), c.invented);
  }
}

}  // namespace
}  // namespace drevanto::io::dxf::writer
