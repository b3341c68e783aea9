// Drawings holding HELIX records (a class-based kind): every one becomes an entity and is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "entities/helix.hpp"
#include "io/dwg/dwg_reader/dwg_reader.hpp"
#include "io/dxf/writer/section_writer/document_writer.hpp"
#include "support/fixtures.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

// Group-0 records named `name` in DXF text.
std::size_t record_count(std::istream& in, const std::string& name) {
  std::string code, value;
  std::size_t n = 0;
  auto trim = [](std::string& s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.pop_back();
    s.erase(0, s.find_first_not_of(' '));
  };
  // Reads code and value together, so a value that happens to be "0" is not taken for the start of
  // a record.
  while (std::getline(in, code) && std::getline(in, value)) {
    trim(code);
    trim(value);
    // The code has to be 0 as well: the CLASSES section also names HELIX, but under another group,
    // and that must not count as an entity.
    if (code == "0" && value == name) ++n;
  }
  return n;
}

TEST(RouteFixtures, HelixDrawingsBuildAndWriteTheirHelices) {
  DREVANTO_REQUIRE_FIXTURES();
  // Counts the drawings that were really read, so that the test can't pass merely because no path
  // matched the file name.
  std::size_t drawings = 0;
  for (const auto& path : drevanto::testing::r13_to_2018_drawings()) {
    if (path.filename() != "Helix.dwg") continue;
    SCOPED_TRACE(path.string());
    ++drawings;
    const std::vector<std::uint8_t> bytes = drevanto::testing::file_bytes(path);
    DwgReader reader(bytes);
    reader.failsafe = true;
    auto out = reader.read();
    // Stops here on a failed read, since everything below uses the outcome.
    ASSERT_TRUE(out.has_value()) << out.error().message();
    std::size_t helices = 0;
    for (const auto& e : out->document.entities)
      if (e && e->kind() == entities::EntityType::Helix) {
        ++helices;
        const auto& h = static_cast<const entities::Helix&>(*e);
        EXPECT_GT(h.radius, 0.0);
        // A spline may be given by control points or by fit points; only a helix with neither is
        // an error.
        EXPECT_FALSE(h.spline.control_points.empty() && h.spline.fit_points.empty());
      }
    // Without this, a drawing whose helices were all lost would still pass the comparison with a
    // written file that has none either.
    EXPECT_GT(helices, 0u);
    // Neither failed (the own code -15 in a failure) nor left unbuilt (named by its class).
    for (const auto& d : out->stats.diagnostics) {
      EXPECT_EQ(d.message.find("type_code=-15"), std::string::npos) << d.message;
      EXPECT_EQ(d.message.find("(HELIX)"), std::string::npos) << d.message;
    }
    std::string text;
    dxf::writer::DxfTextWriter w(text);
    // Written in the drawing's own version, then counted from the text itself, so a helix that was
    // built but not written shows up as a difference.
    ASSERT_TRUE(dxf::writer::write_dxf_document(w, out->document, out->document.version));
    std::istringstream written(text);
    EXPECT_EQ(record_count(written, "HELIX"), helices);
    // The reference is optional: a drawing without one is still checked against its own written
    // output.
    if (const auto ref = drevanto::testing::reference_dxf(path); !ref.empty()) {
      std::ifstream in(ref, std::ios::binary);
      EXPECT_EQ(record_count(in, "HELIX"), helices);
    }
  }
  EXPECT_GT(drawings, 0u);
}

}  // namespace
}  // namespace drevanto::io::dwg
