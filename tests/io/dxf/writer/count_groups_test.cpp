// Lists whose size a 16-bit count group cannot hold: the record is left out and reported, never
// written with a wrapped count that would misread every group after it.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/cad_document.hpp"
#include "entities/hatch.hpp"
#include "entities/helix.hpp"
#include "entities/insert.hpp"
#include "entities/line.hpp"
#include "entities/mline.hpp"
#include "entities/polyface_mesh.hpp"
#include "entities/solid_3d.hpp"
#include "entities/spline.hpp"
#include "entities/table.hpp"
#include "objects/context_data.hpp"
#include "objects/styles.hpp"
#include "objects/xrecord.hpp"
#include "io/dxf/writer/section_writer/document_writer.hpp"
#include "io/dxf/writer/section_writer/entities/count_groups.hpp"
#include "support/fixtures.hpp"

namespace drevanto::io::dxf::writer::DREVANTO_TEST_FILE_ID {
namespace {

// Builds small documents in memory, writes them as AC1032 text and checks the text together with
// the DocumentWriteReport. Handles tie the two: the handle of an added record must turn up in the
// report if it was left out, and in the text, as a whole line under group 5, if it was written.
// One test runs a table of oversized entities, another does the same for objects, and between them
// stand the counterpart with counts that fit and a direct test of write_count16. Where the strict
// checker is available, the oversized outputs also go through it, since a file with a record
// missing must still be valid.
std::string handle_line(Handle h) { return "\r\n  5\r\n" + hex_upper(h).substr(2) + "\r\n"; }

// Whether the text holds the group `code` with `value`, whatever padding either line has.
bool has_group(const std::string& text, int code, const std::string& value) {
  std::vector<std::string> lines;
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t end = text.find("\r\n", pos);
    // A last line without a line end runs to the end of the text; pos then lands past the size and
    // the loop stops.
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    // For a line of spaces alone find_first_not_of gives npos, so the erase empties it instead of
    // failing.
    line.erase(0, line.find_first_not_of(' '));
    lines.push_back(std::move(line));
    pos = end + 2;
  }
  // Codes sit at even indexes and values at odd ones, so the step of two keeps a value of 72 from
  // being taken for code 72. The i + 1 bound skips a code without a value and makes empty text
  // return false.
  for (std::size_t i = 0; i + 1 < lines.size(); i += 2)
    if (lines[i] == std::to_string(code) && lines[i + 1] == value) return true;
  return false;
}

// Runs the strict checker over `text`; its report on failure.
std::string checker_failure(const std::string& text, const std::string& name) {
  // The process id keeps test processes that run at the same time out of each other's directory.
  const auto dir = std::filesystem::temp_directory_path() / ("drevanto-counts-" + std::to_string(::getpid()));
  const auto [status, out] = drevanto::testing::check_dxf_text(text, dir, name, true);
  // The report is already held in `out`, so the directory can go whether the check passed or
  // failed.
  std::filesystem::remove_all(dir);
  return status == 0 ? std::string() : out;
}

// The three sizes are independent and need not form a valid spline. That lets a case push one list
// over its limit while the other two stay small, so the reason reported can only come from that
// list.
entities::Spline spline_with(std::size_t knots, std::size_t points, std::size_t fits) {
  entities::Spline sp;
  for (std::size_t i = 0; i < knots; ++i) sp.knots.push_back(static_cast<double>(i));
  for (std::size_t i = 0; i < points; ++i) sp.control_points.push_back({static_cast<double>(i), 0, 0});
  for (std::size_t i = 0; i < fits; ++i) sp.fit_points.push_back({static_cast<double>(i), 1, 0});
  return sp;
}

// A closed square boundary, so the only fault of the hatch is the one a case puts in.
entities::BoundaryPath square() {
  entities::BoundaryPath p;
  p.flags = 1;
  const Vector2 c[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  // The modulo closes the ring: for i = 3 the edge runs from (0, 1) back to c[0], (0, 0).
  for (int i = 0; i < 4; ++i) p.edges.emplace_back(entities::LineEdge{c[i], c[(i + 1) % 4]});
  return p;
}

// Lines and dashes have separate count groups, 78 and 79. With (40'000, 0) the first overflows;
// with (1, 40'000) the line count fits and the writer gets as far as the dashes.
entities::Hatch pattern_hatch(std::size_t lines, std::size_t dashes) {
  entities::Hatch h;
  h.solid_fill = false;
  h.pattern_name = "USER";
  h.pattern_type = 0;
  h.boundary_paths.push_back(square());
  for (std::size_t i = 0; i < lines; ++i) {
    entities::HatchPatternLine line;
    line.offset = {0, 1};
    line.dash_lengths.assign(dashes, 0.25);
    h.pattern_lines.push_back(std::move(line));
  }
  return h;
}

// `add` puts the faulty entity into the document and returns its handle, which the test looks for
// in the report. `kind` and `reason` are compared exactly, so a change to the writer's wording
// must be made here too.
struct OversizedCase {
  const char* name;
  std::function<Handle(document::CadDocument&, Handle model)> add;
  entities::EntityType kind;
  std::string reason;
};

// Takes the entity by value and sets its owner before moving it into the document. The handle
// returned is the one add_entity gives, so callers need not choose one.
template <typename T>
Handle add_owned(document::CadDocument& doc, T e, Handle model) {
  e.common.owner = model;
  return doc.add_entity(std::move(e));
}

const std::vector<OversizedCase>& oversized_cases() {
  // Built once, on the first call, so the returned reference stays valid. Cut to 16 bits, 70,000
  // would read as 4,464 (70,000 - 65,536) and 40,000 as -25,536 in a signed group; 32,768 is the
  // first count that no longer fits.
  static const std::vector<OversizedCase> cases = {
      {"spline with 70,000 knots",
       [](document::CadDocument& d, Handle m) { return add_owned(d, spline_with(70'000, 4, 0), m); },
       entities::EntityType::Spline, "group 72 cannot count 70000 knots (at most 32767)"},
      {"spline with 40,000 control points",
       [](document::CadDocument& d, Handle m) { return add_owned(d, spline_with(8, 40'000, 0), m); },
       entities::EntityType::Spline, "group 73 cannot count 40000 control points (at most 32767)"},
      {"spline with 32,768 fit points",
       [](document::CadDocument& d, Handle m) { return add_owned(d, spline_with(0, 0, 32'768), m); },
       entities::EntityType::Spline, "group 74 cannot count 32768 fit points (at most 32767)"},
      {"helix whose spline has 70,000 knots",
       [](document::CadDocument& d, Handle m) {
         entities::Helix hx;
         // The helix carries its spline inside, so the reason is the same as for a plain spline,
         // but the record reported must be the Helix.
         hx.spline = spline_with(70'000, 4, 0);
         return add_owned(d, std::move(hx), m);
       },
       entities::EntityType::Helix, "group 72 cannot count 70000 knots (at most 32767)"},
      {"hatch with 40,000 pattern lines",
       [](document::CadDocument& d, Handle m) { return add_owned(d, pattern_hatch(40'000, 0), m); },
       entities::EntityType::Hatch, "group 78 cannot count 40000 pattern lines (at most 32767)"},
      {"hatch with a 40,000-dash pattern line",
       [](document::CadDocument& d, Handle m) { return add_owned(d, pattern_hatch(1, 40'000), m); },
       entities::EntityType::Hatch, "group 79 cannot count 40000 dashes (at most 32767)"},
      {"minsert with 40,000 columns",
       [](document::CadDocument& d, Handle m) {
         entities::Insert in;
         // Names a block that the test itself looks up in each new document, so the column count
         // is what the case is about.
         in.block_name = "*Model_Space";
         in.column_count = 40'000;
         return add_owned(d, std::move(in), m);
       },
       entities::EntityType::Insert, "group 70 cannot count 40000 columns (at most 32767)"},
      {"polyface mesh with 40,000 vertices",
       [](document::CadDocument& d, Handle m) {
         entities::PolyfaceMesh pf;
         // Default vertices are enough, as the number of them is what gets refused.
         pf.vertices.resize(40'000);
         return add_owned(d, std::move(pf), m);
       },
       entities::EntityType::PolyfaceMesh, "group 71 cannot count 40000 mesh vertices (at most 32767)"},
      {"multiline with 40,000 vertices",
       [](document::CadDocument& d, Handle m) {
         entities::MLine ml;
         ml.vertices.resize(40'000);
         return add_owned(d, std::move(ml), m);
       },
       entities::EntityType::MLine, "group 72 cannot count 40000 multiline vertices (at most 32767)"},
      {"table cell with 40,000 attributes",
       [](document::CadDocument& d, Handle m) {
         entities::Table t;
         t.columns.resize(1);
         t.rows.push_back(entities::TableRow::make(1));
         // One row with one cell matches the single column above; the whole excess sits in the
         // attributes of that cell's only content.
         t.rows[0].cells[0].contents.emplace_back().rare_mut().attributes.resize(40'000);
         return add_owned(d, std::move(t), m);
       },
       entities::EntityType::Table, "group 179 cannot count 40000 cell attributes (at most 32767)"},
      // Not a count, but the same fault: the section of models holds SAB bytes alone, and a model
      // whose SAT text does not parse has none, so the solid would be written without its model.
      {"solid whose SAT text does not parse",
       [](document::CadDocument& d, Handle m) {
         entities::Solid3D solid;
         solid.acis.sat_text = "no model here";
         return add_owned(d, std::move(solid), m);
       },
       entities::EntityType::Solid3D, "its ACIS model does not parse, so ACDSDATA cannot hold it"},
  };
  return cases;
}

TEST(CountGroups, OversizedListsLeaveTheirRecordOutAndAreReported) {
  for (const OversizedCase& c : oversized_cases()) {
    SCOPED_TRACE(c.name);
    document::CadDocument doc;
    // Model space owns all three entities, so they are written by way of the same block.
    const Handle model = doc.block_records.get("*Model_Space")->handle;
    // The plain lines on either side show that just the one record is dropped: a writer that
    // stopped at the refusal would lose `after`.
    const Handle before = add_owned(doc, entities::Line{}, model);
    const Handle oversized = c.add(doc, model);
    const Handle after = add_owned(doc, entities::Line{}, model);

    std::string out;
    DxfTextWriter w(out);
    DocumentWriteReport report;
    const WriteResult r = write_dxf_document(w, doc, DxfVersion::AC1032, &report);
    // Leaving a record out is not an error of the write; the call must succeed and tell of the
    // loss through the report.
    ASSERT_TRUE(r) << r.error().message();
    // An ASSERT, because the lines below index element 0 and must not run on an empty list.
    ASSERT_EQ(report.left_out_entities.size(), 1u);
    EXPECT_EQ(report.left_out_entities[0].handle, oversized);
    EXPECT_EQ(report.left_out_entities[0].kind, c.kind);
    EXPECT_EQ(report.left_out_entities[0].reason, c.reason);
    // The report has two lists for entities; the oversized one belongs to the first and must not
    // be counted in this one as well.
    EXPECT_TRUE(report.unwritten_entities.empty());
    EXPECT_NE(out.find(handle_line(before)), std::string::npos);
    EXPECT_NE(out.find(handle_line(after)), std::string::npos);
    EXPECT_EQ(out.find(handle_line(oversized)), std::string::npos);
    if (drevanto::testing::dxf_checker_available()) {
      EXPECT_EQ(checker_failure(out, "oversized"), "");
    }
  }
}

// The largest count the group holds is still written, and 32-bit count groups (hatch edges) are
// not limited to 16 bits. (No checker run: drawing a 32,763-point spline takes it minutes.)
TEST(CountGroups, CountsWithinTheirGroupAreWrittenWhole) {
  document::CadDocument doc;
  const Handle model = doc.block_records.get("*Model_Space")->handle;
  add_owned(doc, spline_with(32'767, 32'767 - 4, 0), model);  // degree 3: knots = points + 4
  entities::Hatch h;
  entities::BoundaryPath ring;
  ring.flags = 1;
  // More than 32,767 on purpose, so the edge count passes only if its group is not held to the
  // 16-bit limit.
  constexpr int kEdges = 40'000;
  for (int i = 0; i < kEdges; ++i) {
    // The product is a double before the division, so no integer division takes place. The edges
    // are chords of the unit circle: the first starts at (1, 0), and for i = 39,999 the end angle
    // is 2 pi, which closes the ring up to rounding.
    const double a0 = 2 * M_PI * i / kEdges;
    const double a1 = 2 * M_PI * (i + 1) / kEdges;
    ring.edges.emplace_back(entities::LineEdge{{std::cos(a0), std::sin(a0)}, {std::cos(a1), std::sin(a1)}});
  }
  h.boundary_paths.push_back(std::move(ring));
  add_owned(doc, std::move(h), model);

  std::string out;
  DxfTextWriter w(out);
  DocumentWriteReport report;
  ASSERT_TRUE(write_dxf_document(w, doc, DxfVersion::AC1032, &report));
  EXPECT_TRUE(report.left_out_entities.empty());
  // The search covers the whole file and not one record, so it relies on 32767 and 40000 being
  // unusual values for these codes.
  EXPECT_TRUE(has_group(out, 72, "32767"));
  EXPECT_TRUE(has_group(out, 93, "40000"));
}

TEST(CountGroups, CountGroupWriterRefusesOnlyPastTheLimit) {
  struct Case {
    std::size_t n;
    bool written;
  };
  // 32,767 and 32,768 are the two sides of the limit. 65,536 would become 0 if cut to 16 bits, so
  // it catches a range check made after the narrowing.
  for (const Case c : {Case{0, true}, Case{32'767, true}, Case{32'768, false}, Case{65'536, false}}) {
    SCOPED_TRACE(c.n);
    std::string out;
    DxfTextWriter w(out);
    const WriteResult r = write_count16(w, 72, c.n, "knots");
    EXPECT_EQ(r.has_value(), c.written);
    if (c.written) {
      EXPECT_TRUE(has_group(out, 72, std::to_string(c.n))) << out;
    } else {
      EXPECT_EQ(r.error().kind(), DxfError::Kind::InvalidFormat);
      // A refused count must leave no trace, not even its code line: a code without a value would
      // shift each pair after it.
      EXPECT_EQ(out, "");
    }
  }
}


// Sets the context kind and the data together, because the object holds them separately and the
// two have to agree.
objects::ObjectBox hatch_context(Handle h, Handle owner, objects::HatchContextData data) {
  objects::ObjectContextData c;
  c.handle = h;
  c.owner = owner;
  c.context_kind = objects::ContextDataKind::HatchScale;
  c.data = std::move(data);
  return objects::ObjectBox(std::move(c));
}

// Objects whose list outgrows its count group are left out alone, reported, and the rest of the
// section is written.
TEST(CountGroups, OversizedObjectListsLeaveTheirObjectOut) {
  // Unlike the entity cases, `make` is handed a handle that the test has already allocated, and
  // has to store it and the owner in the object itself.
  struct ObjectCase {
    const char* name;
    std::function<objects::ObjectBox(Handle handle, Handle owner)> make;
    std::string reason;
  };
  const std::vector<ObjectCase> cases = {
      {"multiline style of 40,000 elements",
       [](Handle h, Handle owner) {
         objects::MLineStyle m;
         m.handle = h;
         m.owner = owner;
         m.name = "WIDE";
         m.elements.resize(40'000);
         return objects::ObjectBox(std::move(m));
       },
       "group 71 cannot count 40000 multiline style elements (at most 32767)"},
      {"hatch context of 40,000 pattern lines",
       [](Handle h, Handle owner) {
         objects::HatchContextData data;
         data.pattern_lines.resize(40'000);
         return hatch_context(h, owner, std::move(data));
       },
       "group 78 cannot count 40000 pattern lines (at most 32767)"},
      {"hatch context line of 40,000 dashes",
       [](Handle h, Handle owner) {
         objects::HatchContextData data;
         // One pattern line fits group 78, so the refusal comes from the dash count in group 79.
         data.pattern_lines.emplace_back().dash_lengths.assign(40'000, 0.5);
         return hatch_context(h, owner, std::move(data));
       },
       "group 79 cannot count 40000 dashes (at most 32767)"},
  };
  for (const ObjectCase& c : cases) {
    SCOPED_TRACE(c.name);
    document::CadDocument doc;
    const Handle root = doc.header.named_objects_dictionary_handle;
    // The root dictionary owns both objects; without it they would have no owner, and the case
    // would no longer be about counts.
    ASSERT_NE(root, kNoHandle);
    const Handle oversized = doc.allocate_handle();
    doc.insert_object(c.make(oversized, root));
    // A small XRecord inserted after the oversized object shows that the section goes on past the
    // gap.
    const Handle after = doc.allocate_handle();
    objects::XRecord x;
    x.handle = after;
    x.owner = root;
    doc.insert_object(x);

    std::string out;
    DxfTextWriter w(out);
    DocumentWriteReport report;
    const WriteResult r = write_dxf_document(w, doc, DxfVersion::AC1032, &report);
    ASSERT_TRUE(r) << r.error().message();
    ASSERT_EQ(report.left_out_objects.size(), 1u);
    EXPECT_EQ(report.left_out_objects[0].handle, oversized);
    EXPECT_EQ(report.left_out_objects[0].reason, c.reason);
    EXPECT_EQ(out.find(handle_line(oversized)), std::string::npos);
    EXPECT_NE(out.find(handle_line(after)), std::string::npos);
    if (drevanto::testing::dxf_checker_available()) {
      EXPECT_EQ(checker_failure(out, "oversized-object"), "");
    }
  }
}

}  // namespace
}  // namespace drevanto::io::dxf::writer
