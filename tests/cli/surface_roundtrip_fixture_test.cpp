// Surface.dwg down to release 2000, which has no surfaces, and back up to 2018: going down, the
// loft and surface-history data goes into the program's own xrecords; read back, it is on the
// surfaces again; both files pass the checker and every handle they hold resolves or is 0.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "cli/conversion_support.hpp"
#include "cli/pipeline.hpp"
#include "document/loft_roundtrip.hpp"
#include "entities/surface.hpp"
#include "io/dxf/reader/dxf_reader.hpp"
#include "io/loft_parameters/loft_xrecords.hpp"
#include "objects/dictionary.hpp"
#include "objects/dynamic_block.hpp"
#include "objects/xrecord.hpp"
#include "support/dxf_scan.hpp"
#include "support/embedded.hpp"
#include "support/fixtures.hpp"

namespace drevanto::cli::DREVANTO_TEST_FILE_ID {
namespace {

namespace lp = io::loft_parameters;
using document::CadDocument;

// What a surface carries that DXF has no groups for.
struct SurfaceCarry {
  Handle handle = kNoHandle;
  // Set only if the history handle resolves to an object that names this surface as its owner; a
  // handle to a missing object, or to one owned elsewhere, leaves it empty.
  std::optional<Handle> history;
  bool lofted = false;
  std::vector<Handle> sections, guides;
  std::optional<Handle> path;
  // Curves held in the loft parameters themselves, counted apart from the handles above: a loft
  // may have two section handles and no section curve.
  std::size_t section_curves = 0, guide_curves = 0;
  bool path_curve = false;
};

// Lists the surfaces in entity order, so two lists can be compared index by index as long as a
// round trip keeps that order. Curves go in as counts and presence, not content.
std::vector<SurfaceCarry> carried(const CadDocument& doc) {
  std::vector<SurfaceCarry> out;
  for (const auto& slot : doc.entities) {
    // Slots can be null, and the kind check is what makes the static_cast below valid.
    if (slot == nullptr || slot->kind() != entities::EntityType::Surface) continue;
    const auto& s = static_cast<const entities::Surface&>(*slot);
    SurfaceCarry c;
    c.handle = s.common.handle;
    const auto* h = s.history_handle ? doc.get_object_as<objects::DynamicBlockData>(*s.history_handle) : nullptr;
    if (h != nullptr && h->owner == c.handle) c.history = s.history_handle;
    if (const auto* p = std::get_if<entities::LoftedSurfaceParameters>(&s.parameters)) {
      c.lofted = true;
      c.sections = p->cross_section_handles;
      c.guides = p->guide_handles;
      c.path = p->path_handle;
      c.section_curves = p->cross_sections.size();
      c.guide_curves = p->guides.size();
      c.path_curve = p->path.has_value();
    }
    out.push_back(std::move(c));
  }
  return out;
}

// Expects fix_drawing to have run already: the fix result is put together by hand and only the
// encoding is chosen here. A failed write is recorded with EXPECT, since ASSERT needs a function
// returning void, and yields an empty string that callers must test for.
std::string written(const CadDocument& doc) {
  const FixResult fixes{0, choose_output_encoding(doc)};
  const PreparedDrawing prepared = prepare_drawing(doc);
  auto text = write_drawing(prepared, fixes);
  EXPECT_TRUE(text) << (text ? "" : text.error().message());
  return text ? *text : std::string{};
}

// Every handle reference of the file names a record of the file or is 0.
void expect_handles_resolve(const std::string& text) {
  const auto scan = drevanto::testing::scan_dxf(text);
  ASSERT_TRUE(scan.ok()) << scan.error;
  // The handles are gathered in a pass of their own because a reference may point forward to a
  // later record.
  std::set<Handle> defined;
  for (const auto& r : scan.records)
    if (r.handle) defined.insert(*r.handle);
  // The counter rises only for a reference that dangles, and goes on rising after the messages
  // stop: 8 dangling references give 5 messages, and the last check reports 8.
  std::size_t dangling = 0;
  for (const auto& r : scan.records)
    for (const auto& ref : r.refs)
      if (ref.handle != 0 && !defined.contains(ref.handle) && ++dangling <= 5)
        ADD_FAILURE() << r.type << " line " << r.line << ": group " << ref.code << " names " << hex_upper(ref.handle);
  EXPECT_EQ(dangling, 0u);
}

// Counts dictionary entries, not xrecords: an entry counts if its name is the key and its handle
// resolves to an XRecord, so one record listed in two dictionaries counts twice.
std::size_t xrecords_named(const CadDocument& doc, std::string_view key) {
  std::size_t n = 0;
  for (const auto& [h, box] : doc.objects)
    if (const auto* d = box.as<objects::Dictionary>())
      for (const auto& e : d->entries)
        if (e.name == key && doc.get_object_as<objects::XRecord>(e.handle) != nullptr) ++n;
  return n;
}

TEST(SurfaceRoundTrip, DownToR2000AndBackToR2018) {
  DREVANTO_REQUIRE_FIXTURES();
  const auto dwg = drevanto::testing::fixtures_dir() / "r2004" / "Surface.dwg";
  if (!std::filesystem::exists(dwg)) GTEST_SKIP() << "r2004/Surface.dwg is not among the fixtures";
  auto read = read_drawing(drevanto::testing::file_bytes(dwg));
  ASSERT_TRUE(read);
  CadDocument& source = read->document;
  fix_drawing(source, DxfVersion::AC1015);
  // Taken after the fix for AC1015, so anything that step changes is part of the baseline and does
  // not show up as a round-trip difference.
  const std::vector<SurfaceCarry> before = carried(source);
  // With an empty list the loops below would compare nothing and still pass.
  ASSERT_FALSE(before.empty()) << "the drawing's surfaces were not read";
  std::size_t owned_histories = 0, lofts = 0, lofts_with_curves = 0;
  for (const auto& c : before) {
    owned_histories += c.history ? 1 : 0;
    lofts += c.lofted ? 1 : 0;
    // The whole condition picks the 1 or 0, and section handles alone are enough: a loft with two
    // section handles and no curves of its own still counts, as its curves can be embedded on the
    // way down.
    lofts_with_curves += c.section_curves + c.guide_curves > 0 || c.path_curve || !c.sections.empty() ? 1 : 0;
  }
  ASSERT_GT(lofts_with_curves, 0u) << "the lofted surface's curves were not read";

  // Down: the passes store the data in the program's own xrecords.
  const PreparedDrawing prepared = prepare_drawing(source);
  const CadDocument& down = prepared.get();
  // One history record per owned history and one curves record per loft with curves; a surface
  // skipped or stored twice shifts the count.
  EXPECT_EQ(xrecords_named(down, lp::kSurfaceHistoryKey), owned_histories);
  EXPECT_EQ(xrecords_named(down, lp::kLoftCurvesKey), lofts_with_curves);
  // Prepares the drawing a second time from the source; the prepared copy above serves only for
  // the counts.
  const std::string r2000 = written(source);
  ASSERT_FALSE(r2000.empty());
  EXPECT_NE(r2000.find("AC1015"), std::string::npos);
  if (owned_histories > 0) {
    EXPECT_NE(r2000.find(lp::kSurfaceHistoryKey), std::string::npos);
  }
  expect_handles_resolve(r2000);

  // Back: the read restores what the xrecords carried.
  auto back = io::dxf::reader::read_dxf(
      std::span(reinterpret_cast<const std::uint8_t*>(r2000.data()), r2000.size()), true);
  ASSERT_TRUE(back) << back.error().message();
  CadDocument& up = back->document;
  // Collected before the fix for AC1032 further down, so it shows what reading alone restored.
  const std::vector<SurfaceCarry> after = carried(up);
  // Must stop the test on a mismatch, because the loop indexes both lists with the same i.
  ASSERT_EQ(after.size(), before.size());
  std::size_t compared_lofts = 0;
  for (std::size_t i = 0; i < before.size(); ++i) {
    const SurfaceCarry& a = before[i];
    const SurfaceCarry& b = after[i];
    SCOPED_TRACE(hex_upper(a.handle));
    EXPECT_EQ(b.handle, a.handle);
    EXPECT_EQ(b.history, a.history);
    if (!a.lofted) continue;
    ++compared_lofts;
    EXPECT_EQ(b.sections, a.sections);
    EXPECT_EQ(b.guides, a.guides);
    EXPECT_EQ(b.path, a.path);
    // Curves only referred to by handle were embedded on the way down.
    EXPECT_GE(b.section_curves, a.section_curves);
    EXPECT_GE(b.guide_curves, a.guide_curves);
    // Compared as 0 and 1, so a path curve may be gained but not lost.
    EXPECT_GE(b.path_curve, a.path_curve);
  }
  EXPECT_EQ(compared_lofts, lofts);

  // The curves record read back holds the surface's curves bit for bit, and alone restores them.
  CadDocument cleared = up;
  for (const auto& c : after) {
    if (!c.lofted) continue;
    SCOPED_TRACE(hex_upper(c.handle));
    // Looked up under the surface's own handle in the document read back, whose curves stay
    // untouched while the copy is emptied.
    const objects::XRecord* x = up.xrecord(c.handle, lp::kLoftCurvesKey);
    ASSERT_NE(x, nullptr);
    const auto curves = lp::decode_loft_curves_xrecord(x->entries);
    ASSERT_TRUE(curves);
    const auto& loft = std::get<entities::LoftedSurfaceParameters>(
        static_cast<const entities::Surface*>(up.get_entity(c.handle))->parameters);
    // Equal sizes are asserted first because the loop indexes the decoded curves by the surface's
    // count.
    ASSERT_EQ(curves->cross_sections.size(), loft.cross_sections.size());
    for (std::size_t i = 0; i < loft.cross_sections.size(); ++i)
      EXPECT_EQ(drevanto::testing::embedded_bytes(curves->cross_sections[i]),
                drevanto::testing::embedded_bytes(loft.cross_sections[i]));
    EXPECT_EQ(curves->guides.size(), loft.guides.size());
    EXPECT_EQ(curves->path.has_value(), loft.path.has_value());
    auto& emptied = std::get<entities::LoftedSurfaceParameters>(
        static_cast<entities::Surface*>(cleared.get_entity_mut(c.handle))->parameters);
    // Only the curves are dropped; the handles stay, and so do the xrecords from which the curves
    // are to be rebuilt.
    emptied.cross_sections.clear();
    emptied.guides.clear();
    emptied.path.reset();
  }
  document::restore_loft_roundtrip(cleared);
  const std::vector<SurfaceCarry> restored = carried(cleared);
  for (std::size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(restored[i].section_curves, after[i].section_curves);
    EXPECT_EQ(restored[i].guide_curves, after[i].guide_curves);
    EXPECT_EQ(restored[i].path_curve, after[i].path_curve);
  }

  // Runs after the comparisons because it changes the document that they read.
  fix_drawing(up, DxfVersion::AC1032);
  const std::string r2018 = written(up);
  ASSERT_FALSE(r2018.empty());
  EXPECT_NE(r2018.find("AC1032"), std::string::npos);
  expect_handles_resolve(r2018);

  // This skip comes last, so the checks above have run by then; a failure they recorded still
  // fails the test.
  if (!drevanto::testing::dxf_checker_available()) GTEST_SKIP() << "dxf-check or python3-ezdxf is missing";
  const drevanto::testing::ScratchDir scratch("surface-roundtrip");
  // The pairs hold pointers, so the two texts are not copied; both strings outlive the loop.
  for (const auto& [name, text] : {std::pair{"down", &r2000}, std::pair{"up", &r2018}}) {
    const auto run = drevanto::testing::check_dxf_text(*text, scratch.path(), name, true);
    EXPECT_EQ(run.status, 0) << name << ": " << run.report.substr(0, 2000);
  }
}

}  // namespace
}  // namespace drevanto::cli::DREVANTO_TEST_FILE_ID
