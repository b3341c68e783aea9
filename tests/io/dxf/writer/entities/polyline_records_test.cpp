#include <gtest/gtest.h>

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

TEST(PolylineRecords, FormChoiceFollowsReleaseAndFlags) {
  entities::Polyline2D p;
  p.flags = 1 | 128;
  p.vertices.resize(3);
  EXPECT_TRUE(polyline2d_as_lw(p, DxfVersion::AC1015));
  EXPECT_FALSE(polyline2d_as_lw(p, DxfVersion::AC1014));
  p.vertices[1].flags = 1;
  EXPECT_FALSE(polyline2d_as_lw(p, DxfVersion::AC1032));
  p.vertices[1].flags = 0;
  p.smooth_type = 5;
  EXPECT_FALSE(polyline2d_as_lw(p, DxfVersion::AC1032));
  p.smooth_type = 0;
  p.flags = 4;
  EXPECT_FALSE(polyline2d_as_lw(p, DxfVersion::AC1032));
}

TEST(PolylineRecords, PolylineFormInventsVertexAndSeqendHandles) {
  entities::Polyline2D p;
  p.common.handle = 0x40;
  p.common.layer = "L";
  p.common.color = Color::index(3);
  p.common.extended_data.add_record({"APP", {xdata::XDataValue::int16(1)}});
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

TEST(PolylineRecords, ExtraHandleCountMatchesWhatTheWritersInvent) {
  document::CadDocument doc = document::CadDocument::bare();
  entities::Polyline2D closed_only;
  closed_only.flags = 1;
  closed_only.vertices.resize(4);
  doc.add_entity(closed_only);
  entities::Polyline3D empty3d;
  doc.add_entity(empty3d);
  EXPECT_EQ(count_entity_extra_handles(doc, DxfVersion::AC1015), 1u);
  EXPECT_EQ(count_entity_extra_handles(doc, DxfVersion::AC1014), 6u);
}

}  // namespace
}  // namespace drevanto::io::dxf::writer
