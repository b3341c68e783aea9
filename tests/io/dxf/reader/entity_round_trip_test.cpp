// The entity readers over real files: every reference DXF reads to the entity counts of its own
// tag scan, and what the converter writes from a drawing reads back and writes again to the same
// bytes (measured per drawing: the first differing line is reported, not failed on).
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <string_view>

#include "../../../cli/conversion_support.hpp"
#include "../../../support/dxf_scan.hpp"
#include "../../../support/fixtures.hpp"
#include "cli/pipeline.hpp"
#include "dxf_builders.hpp"
#include "entities/all_entities.hpp"
#include "io/dxf/reader/dxf_reader.hpp"

namespace drevanto::testing {
namespace {

using io::dxf::reader::read_dxf;

// The record name an entity of the document came from.
std::string record_name(const entities::Entity& e) {
  if (const auto* u = dynamic_cast<const entities::UnknownEntity*>(&e)) return u->dxf_name;
  if (dynamic_cast<const entities::Dimension*>(&e) != nullptr) return "DIMENSION";
  if (const auto* s = dynamic_cast<const entities::Solid*>(&e); s && s->is_trace) return "TRACE";
  switch (e.kind()) {
    case entities::EntityType::Polyline2D:
    case entities::EntityType::Polyline3D:
    case entities::EntityType::PolyfaceMesh:
    case entities::EntityType::PolygonMesh:
    case entities::EntityType::Polyline: return "POLYLINE";
    default: return std::string(e.type_name());
  }
}

// Kind -> count over every container, without the records that live inside another.
std::map<std::string, std::size_t> file_counts(const DxfScan& scan) {
  std::map<std::string, std::size_t> out;
  for (const auto& [container, counts] : scan.entities)
    for (const auto& [kind, n] : counts)
      if (kind != "VERTEX" && kind != "SEQEND" && kind != "ATTRIB") out[kind] += n;
  return out;
}

std::string differences(const std::map<std::string, std::size_t>& want, const std::map<std::string, std::size_t>& got) {
  std::ostringstream out;
  for (const auto& [k, n] : want)
    if (const auto it = got.find(k); it == got.end() || it->second != n)
      out << " " << k << ":" << n << "->" << (it == got.end() ? 0 : it->second);
  for (const auto& [k, n] : got)
    if (!want.contains(k)) out << " " << k << ":0->" << n;
  return out.str();
}

TEST(DxfEntityReadersFixtures, EveryReferenceFileReadsToItsEntityCounts) {
  std::size_t files = 0;
  for (const auto& dwg : fixture_drawings()) {
    const auto ref = reference_dxf(dwg);
    if (ref.empty()) continue;
    ++files;
    SCOPED_TRACE(ref.string());
    const std::string text = read_text_file(ref);
    const DxfScan scan = scan_dxf(text);
    ASSERT_TRUE(scan.ok()) << scan.error;
    auto outcome = read_dxf(as_bytes(text));
    ASSERT_TRUE(outcome.has_value()) << outcome.error().message();
    std::map<std::string, std::size_t> got;
    for (const auto& e : outcome->document.entities) ++got[record_name(*e)];
    const auto want = file_counts(scan);
    EXPECT_EQ(differences(want, got), "");
  }
  if (files == 0) GTEST_SKIP() << "no fixture drawings beside the source tree";
}

// The first line where two texts differ, with both lines; empty when they are equal.
std::string first_difference(std::string_view a, std::string_view b) {
  std::size_t line = 1, at = 0;
  for (;;) {
    const std::size_t ea = a.find('\n', at), eb = b.find('\n', at);
    const std::string_view la = a.substr(at, ea == std::string_view::npos ? std::string_view::npos : ea - at);
    const std::string_view lb = b.substr(at, eb == std::string_view::npos ? std::string_view::npos : eb - at);
    if (la != lb || (ea == std::string_view::npos) != (eb == std::string_view::npos))
      return "line " + std::to_string(line) + ": '" + std::string(la.substr(0, 60)) + "' vs '" +
             std::string(lb.substr(0, 60)) + "'";
    if (ea == std::string_view::npos) return "";
    at = ea + 1;
    ++line;
  }
}

// The record (0 pair) that holds a line of a DXF text, for the report.
std::string record_at(std::string_view text, std::size_t line) {
  std::size_t at = 0, n = 1;
  std::string last = "?";
  std::string_view prev;
  while (at < text.size() && n < line) {
    const std::size_t e = text.find('\n', at);
    const std::string_view l = text.substr(at, e == std::string_view::npos ? std::string_view::npos : e - at);
    if (n % 2 == 0 && prev.find_first_not_of(' ') != std::string_view::npos && prev.substr(prev.find_first_not_of(' ')) == "0")
      last = std::string(l);
    prev = l;
    if (e == std::string_view::npos) break;
    at = e + 1;
    ++n;
  }
  return last;
}

Result<std::string> write_back(document::CadDocument& doc) {
  const cli::FixResult fixes = cli::fix_drawing(doc, std::nullopt);
  const cli::PreparedDrawing prepared = cli::prepare_drawing(doc);
  return cli::write_drawing(prepared, fixes);
}

TEST(DxfEntityReadersFixtures, RoundTripOfEveryDrawingIsMeasured) {
  const auto drawings = r13_to_2018_drawings();
  if (drawings.empty()) GTEST_SKIP() << "no fixture drawings beside the source tree";
  std::size_t same = 0, converted = 0;
  std::ostringstream report;
  for (const auto& dwg : drawings) {
    SCOPED_TRACE(drawing_id(dwg));
    const auto bytes = file_bytes(dwg);
    auto outcome = cli::read_drawing(bytes);
    if (!outcome) continue;  // drawings the converter itself refuses are measured elsewhere
    auto first = write_back(outcome->document);
    if (!first) continue;
    ++converted;
    auto again = read_dxf(as_bytes(*first));
    ASSERT_TRUE(again.has_value()) << again.error().message();
    auto second = write_back(again->document);
    ASSERT_TRUE(second.has_value()) << second.error().message();
    const std::string diff = first_difference(*first, *second);
    if (diff.empty()) {
      ++same;
      continue;
    }
    const std::size_t line = std::stoul(diff.substr(5));
    report << drawing_id(dwg) << " [" << record_at(*first, line) << "] " << diff << "\n";
  }
  std::printf("round trip: %zu of %zu drawings give the same bytes\n%s", same, converted, report.str().c_str());
  EXPECT_GT(converted, 0u);
}

}  // namespace
}  // namespace drevanto::testing
