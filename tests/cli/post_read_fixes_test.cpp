#include <memory>

#include <gtest/gtest.h>

#include "cli/pipeline.hpp"
#include "entities/hatch.hpp"
#include "entities/line.hpp"
#include "entities/point.hpp"

namespace drevanto::cli {
namespace {

using document::CadDocument;

TEST(PostReadFixesTest, AnglesToDegrees) {
  CadDocument doc;
  auto p0 = std::make_shared<entities::Point>();
  auto p90 = std::make_shared<entities::Point>();
  p90->x_axis_angle = 1.5707963267948966;
  auto hatch = std::make_shared<entities::Hatch>();
  entities::BoundaryPath path;
  path.edges.push_back(entities::CircularArcEdge{.start_angle = 0.0, .end_angle = 3.141592653589793});
  entities::EllipticArcEdge ell;
  ell.start_angle = 0.0;
  ell.end_angle = 3.141592653589793;
  path.edges.push_back(ell);
  hatch->boundary_paths.push_back(path);
  hatch->mpolygon_paths.push_back(path);
  doc.add_entity(p0);
  doc.add_entity(p90);
  doc.add_entity(hatch);
  // A second holder keeps the record as read.
  const std::shared_ptr<entities::Entity> kept = doc.entities[1];

  apply_post_read_fixes(doc, std::nullopt);

  EXPECT_EQ(static_cast<const entities::Point&>(*doc.entities[0]).x_axis_angle, 0.0);
  EXPECT_EQ(static_cast<const entities::Point&>(*doc.entities[1]).x_axis_angle, 90.0);
  EXPECT_EQ(static_cast<const entities::Point&>(*kept).x_axis_angle, 1.5707963267948966);
  const auto& h = static_cast<const entities::Hatch&>(*doc.entities[2]);
  for (const auto* paths : {&h.boundary_paths, &h.mpolygon_paths}) {
    const auto& circ = std::get<entities::CircularArcEdge>((*paths)[0].edges[0]);
    EXPECT_EQ(circ.end_angle, 3.141592653589793);
    const auto& e = std::get<entities::EllipticArcEdge>((*paths)[0].edges[1]);
    EXPECT_EQ(e.start_angle, 0.0);
    EXPECT_DOUBLE_EQ(e.end_angle, 180.0);
  }
}

TEST(PostReadFixesTest, CodePageRenamesAndOutputEncoding) {
  struct Case {
    const char* stored;
    DxfVersion target;
    const char* renamed;
    bool utf8;
  } cases[] = {
      {"BIG5", DxfVersion::AC1018, "ANSI_950", false},   {"big5", DxfVersion::AC1018, "big5", false},
      {"JOHAB", DxfVersion::AC1015, "ANSI_1361", false}, {"KOREAN", DxfVersion::AC1014, "ANSI_949", false},
      {"GB2312", DxfVersion::AC1021, "ANSI_936", true},  {"ANSI_1252", DxfVersion::AC1032, "ANSI_1252", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    CadDocument doc;
    doc.header.dwgcodepage = c.stored;
    const FixResult r = fix_drawing(doc, c.target);
    EXPECT_EQ(doc.header.dwgcodepage, c.renamed);
    EXPECT_EQ(doc.version, c.target);
    EXPECT_EQ(!r.output_encoding.has_value(), c.utf8);
  }
  CadDocument big5;
  big5.header.dwgcodepage = "BIG5";
  const FixResult r = fix_drawing(big5, DxfVersion::AC1018);
  ASSERT_TRUE(r.output_encoding.has_value());
  EXPECT_EQ(*r.output_encoding, io::dxf::encoding_from_code_page("ANSI_950"));
}

TEST(PostReadFixesTest, StraysLeaveTheModelSpaceList) {
  CadDocument doc;
  auto owned_elsewhere = std::make_shared<entities::Line>();
  owned_elsewhere->common.space_given = 1;
  owned_elsewhere->common.space = entities::kSpaceBlock;
  auto paper = std::make_shared<entities::Line>();
  paper->common.space_given = 1;
  paper->common.space = entities::kSpacePaper;
  auto plain = std::make_shared<entities::Line>();
  const Handle stray = doc.add_entity(std::move(owned_elsewhere));
  const Handle paper_h = doc.add_entity(std::move(paper));
  const Handle plain_h = doc.add_entity(std::move(plain));
  auto* model = doc.block_records.get_mut("*MODEL_SPACE");
  ASSERT_NE(model, nullptr);
  model->entity_handles = {stray, paper_h, 0xFFFF, stray, plain_h};

  EXPECT_EQ(apply_post_read_fixes(doc, std::nullopt), 1u);
  EXPECT_EQ(model->entity_handles, (std::vector<Handle>{paper_h, 0xFFFF, plain_h}));
  EXPECT_NE(doc.get_entity(stray), nullptr);
}

}  // namespace
}  // namespace drevanto::cli
