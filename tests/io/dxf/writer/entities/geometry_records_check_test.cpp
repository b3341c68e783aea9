/*
 * Builds one drawing with splines, a helix, dimensions, hatches and an MPOLYGON, all owned by
 * model space, and writes it as a whole DXF document in a range of releases. One test looks for
 * the record names in the text, the other hands the text to an external checker and compares the
 * tally it reports. Both take their drawing from document_with_geometry, so an entity added there
 * also changes the by_type counts expected at the end. A dimension has to pass through with_block
 * before it is added, because that is where it gets its block name.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "document/cad_document.hpp"
#include "entities/all_entities.hpp"
#include "geometry_test_support.hpp"
#include "io/dxf/writer/section_writer/document_writer.hpp"
#include "support/fixtures.hpp"

namespace drevanto::io::dxf::writer::DREVANTO_TEST_FILE_ID {
namespace {

using entities::BoundaryPath;

// The accessor is a parameter because entity types keep their common data at different depths:
// e.common for splines and hatches, e.base.common for dimensions. It has to return a reference
// into e itself, since the owner is set through it just before e is moved into the document.
template <class T>
void add_owned(document::CadDocument& doc, T e, entities::EntityCommon& (*common)(T&), Handle owner) {
  common(e).owner = owner;
  doc.add_entity(std::move(e));
}

template <class T>
entities::EntityCommon& plain_common(T& e) {
  return e.common;
}
template <class T>
entities::EntityCommon& dimension_common(T& e) {
  return e.base.common;
}

// An empty anonymous block for a dimension's geometry, so no reader drops the dimension.
template <class T>
T with_block(document::CadDocument& doc, T dim) {
  // The number comes from the current count of block records. Each call adds one record below, so
  // two calls in a row get different names, for example *D5 and then *D6.
  const std::string name = "*D" + std::to_string(doc.block_records.size());
  tables::BlockRecord b = tables::BlockRecord::named(name);
  // A block needs three handles of its own: one for the record, one for its BLOCK entity and one
  // for its ENDBLK.
  b.handle = doc.allocate_handle();
  b.block_entity_handle = doc.allocate_handle();
  b.block_end_handle = doc.allocate_handle();
  b.flags = 1;  // anonymous
  EXPECT_TRUE(doc.block_records.add(std::move(b)));
  // The dimension finds its block by name alone, so this must be the same string the record was
  // added under. The local copy is still valid after b has been moved away.
  dim.base.block_name = name;
  return dim;
}

// Eight knots fit four control points of degree 3 (4 + 3 + 1). Only two weights are given for the
// four points although the spline is rational, and the whole document must still write without an
// error.
entities::Spline open_spline() {
  entities::Spline sp;
  sp.degree = 3;
  sp.knots = {0, 0, 0, 0, 1, 1, 1, 1};
  sp.control_points = {{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}};
  sp.rational = true;
  sp.weights = {1.0, 0.5};
  sp.fit_points = {{0, 0, 0}, {4, 0, 0}};
  sp.start_tangent = {1, 1, 0};
  sp.end_tangent = {1, -1, 0};
  return sp;
}

// One hatch of each path form: edges of every kind, a bulged polyline path, pattern lines and
// a true-colour gradient.
entities::Hatch patterned_hatch(bool mpolygon) {
  entities::Hatch h;
  h.is_mpolygon = mpolygon;
  h.pattern_name = "ANSI31";
  h.solid_fill = false;
  h.pattern_angle = std::numbers::pi / 4;
  h.pattern_scale = 1.0;
  // Each pattern line is angle in radians, base point, offset and dash list. The first has no
  // dashes and the second has two, so both an empty and a filled dash list are written.
  h.pattern_lines = {{std::numbers::pi / 4, {0, 0}, {-2.2, 2.2}, {}}, {0.0, {0, 0}, {0, 1}, {0.5, -0.25}}};
  BoundaryPath edges;
  edges.flags = 1;
  entities::SplineEdge spline;
  spline.degree = 3;
  spline.knots = {0, 0, 0, 0, 1, 1, 1, 1};
  // The third value of a control point is its weight, not a z coordinate.
  spline.control_points = {{10, 0, 1}, {10, 3, 1}, {7, 3, 1}, {4, 0, 1}};
  spline.fit_points = {{10, 0}, {4, 0}};
  spline.start_tangent = {0, 1};
  spline.end_tangent = {-1, -1};
  // The edges join end to end: a line to (4,0), an arc to (6,0), half an ellipse to (10,0), the
  // spline back to (4,0) and a line home to (0,0). Circular arc angles are held in radians,
  // elliptic ones in degrees, hence pi in one and 180.0 in the other.
  edges.edges = {entities::LineEdge{{0, 0}, {4, 0}},
                 entities::CircularArcEdge{{5, 0}, 1.0, std::numbers::pi, 0.0, false},
                 entities::EllipticArcEdge{{8, 0}, {2, 0}, 0.5, 180.0, 360.0, true},
                 spline,
                 entities::LineEdge{{4, 0}, {0, 0}}};
  BoundaryPath poly;
  poly.flags = BoundaryPath::kPolylineFlag | BoundaryPath::kDerivedFlag;
  poly.edges = {entities::PolylineEdge{{{0, 5, 0}, {4, 5, 0.5}, {4, 9, 0}, {0, 9, 0}}, true}};
  h.boundary_paths = {edges, poly};
  // This value matters because poly carries kDerivedFlag; a hatch without a derived path writes no
  // group 47.
  h.pixel_size = 0.5;
  // An MPOLYGON record has no seed point group, so only the plain hatch gets a point, placed
  // inside the polyline path.
  if (!mpolygon) h.seed_points = {{1, 6}};
  h.gradient_enabled = true;
  h.gradient_name = "LINEAR";
  h.gradient_colors = {{.value = 0.0, .color = Color::index(5)}, {.value = 1.0, .color = Color::true_color(200, 30, 10)}};
  return h;
}

document::CadDocument document_with_geometry() {
  document::CadDocument doc;
  const Handle ms = doc.model_space()->handle;
  add_owned(doc, open_spline(), plain_common<entities::Spline>, ms);
  entities::Helix hx;
  hx.spline = open_spline();
  // The weights stay in the spline while the flag is off, so the helix covers leftover weights on
  // a non-rational curve.
  hx.spline.rational = false;
  add_owned(doc, std::move(hx), plain_common<entities::Helix>, ms);

  auto aligned = entities::DimensionAligned::make({0, 0, 0}, {4, 0, 0});
  aligned.definition_point = {4, 1, 0};
  aligned.base.text_middle_point = {2, 1, 0};
  add_owned(doc, with_block(doc, aligned), dimension_common<entities::DimensionAligned>, ms);
  auto linear = entities::DimensionLinear::make({0, 0, 0}, {4, 2, 0});
  linear.definition_point = {4, 3, 0};
  linear.base.text_override = "";
  add_owned(doc, with_block(doc, linear), dimension_common<entities::DimensionLinear>, ms);
  auto radius = entities::DimensionRadius::make({0, 0, 0}, {1, 0, 0});
  add_owned(doc, with_block(doc, radius), dimension_common<entities::DimensionRadius>, ms);
  auto diameter = entities::DimensionDiameter::make({1, 0, 0}, {-1, 0, 0});
  add_owned(doc, with_block(doc, diameter), dimension_common<entities::DimensionDiameter>, ms);
  entities::DimensionAngular2Ln two_line;
  two_line.first_line_end = {2, 0, 0};
  two_line.second_line_start = {0, 0, 0};
  two_line.definition_point = {0, 2, 0};
  two_line.arc_point = {1, 1, 0};
  add_owned(doc, with_block(doc, two_line), dimension_common<entities::DimensionAngular2Ln>, ms);
  entities::DimensionAngular3Pt three_point;
  three_point.first_point = {2, 0, 0};
  three_point.second_point = {0, 2, 0};
  three_point.definition_point = {1, 1, 0};
  add_owned(doc, with_block(doc, three_point), dimension_common<entities::DimensionAngular3Pt>, ms);
  auto ordinate = entities::DimensionOrdinate::make({3, 4, 0}, {3, 6, 0}, true);
  ordinate.base.user_text_position = 1;
  add_owned(doc, with_block(doc, ordinate), dimension_common<entities::DimensionOrdinate>, ms);
  // Arc length and large radial dimensions are written under record names of their own, so they do
  // not count towards the DIMENSION total.
  entities::DimensionArcLength arc;
  arc.first_point = {2, 0, 0};
  arc.second_point = {0, 2, 0};
  arc.definition_point = {0, 3, 0};
  // A quarter turn, matching the way from (2,0) to (0,2) around the origin.
  arc.end_angle = std::numbers::pi / 2;
  add_owned(doc, with_block(doc, arc), dimension_common<entities::DimensionArcLength>, ms);
  entities::DimensionLargeRadial large;
  large.chord_point = {5, 0, 0};
  large.jog_point = {3, 1, 0};
  large.override_center = {2, 2, 0};
  add_owned(doc, with_block(doc, large), dimension_common<entities::DimensionLargeRadial>, ms);

  // Nothing but the path is set: the defaults of Hatch already give a solid fill without a
  // gradient.
  entities::Hatch solid;
  BoundaryPath square;
  square.flags = BoundaryPath::kPolylineFlag;
  square.edges = {entities::PolylineEdge{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, true}};
  solid.boundary_paths = {square};
  add_owned(doc, solid, plain_common<entities::Hatch>, ms);
  add_owned(doc, patterned_hatch(false), plain_common<entities::Hatch>, ms);
  add_owned(doc, patterned_hatch(true), plain_common<entities::Hatch>, ms);
  return doc;
}

TEST(GeometryRecords, DocumentWritesInEveryRelease) {
  const document::CadDocument doc = document_with_geometry();
  for (const DxfVersion v : {DxfVersion::AC1012, DxfVersion::AC1014, DxfVersion::AC1015, DxfVersion::AC1018,
                             DxfVersion::AC1021, DxfVersion::AC1024, DxfVersion::AC1027, DxfVersion::AC1032}) {
    SCOPED_TRACE(as_str(v));
    std::string out;
    DxfTextWriter w(out);
    const WriteResult r = write_dxf_document(w, doc, v);
    ASSERT_TRUE(r) << r.error().message();
    for (const char* name : {"SPLINE", "HELIX", "ARC_DIMENSION", "LARGE_RADIAL_DIMENSION", "MPOLYGON"}) {
      // The line breaks on both sides make this match a whole line, so a name inside a longer one
      // does not count. It shows presence only; the checker test compares the numbers.
      EXPECT_NE(out.find("\r\n" + std::string(name) + "\r\n"), std::string::npos) << name;
    }
  }
}

TEST(GeometryRecords, DocumentPassesTheChecker) {
  if (!drevanto::testing::dxf_checker_available()) GTEST_SKIP() << "dxf-check or python3-ezdxf not available";
  const document::CadDocument doc = document_with_geometry();
  // The process id keeps test runs going on at the same time out of each other's directory.
  const auto dir = std::filesystem::temp_directory_path() / ("drevanto-geometry-" + std::to_string(::getpid()));
  for (const DxfVersion v : {DxfVersion::AC1012, DxfVersion::AC1015, DxfVersion::AC1018, DxfVersion::AC1024,
                             DxfVersion::AC1032}) {
    SCOPED_TRACE(as_str(v));
    std::string out;
    DxfTextWriter w(out);
    ASSERT_TRUE(write_dxf_document(w, doc, v));
    const auto [status, text] = drevanto::testing::check_dxf_text(out, dir, std::string(as_str(v)), false);
    EXPECT_EQ(status, 0) << text;
    EXPECT_NE(text.find("\"audit_fixes\": 0,"), std::string::npos) << text;
    // The match is on the report's literal text, so key order and spacing count, and the closing
    // brace rules out further types. The 7 are aligned, linear, radius, diameter, the two angular
    // kinds and ordinate; the 2 hatches are the solid and the patterned one.
    EXPECT_NE(text.find("\"by_type\": {\"ARC_DIMENSION\": 1, \"DIMENSION\": 7, \"HATCH\": 2, \"HELIX\": 1, "
                        "\"LARGE_RADIAL_DIMENSION\": 1, \"MPOLYGON\": 1, \"SPLINE\": 1}"),
              std::string::npos)
        << text;
  }
  // Setting the variable to any value, even an empty one, keeps the written drawings for
  // inspection.
  if (std::getenv("DREVANTO_KEEP_DXF") == nullptr) std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace drevanto::io::dxf::writer
