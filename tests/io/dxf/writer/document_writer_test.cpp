#include "io/dxf/writer/section_writer/document_writer.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/cad_document.hpp"
#include "entities/line.hpp"
#include "entities/surface.hpp"
#include "support/fixtures.hpp"

namespace drevanto::io::dxf::writer {
namespace {

struct Release {
  DxfVersion version;
  const char* acadver;
};

constexpr Release kReleases[] = {
    {DxfVersion::AC1009, "AC1012"}, {DxfVersion::AC1014, "AC1014"}, {DxfVersion::AC1015, "AC1015"},
    {DxfVersion::AC1018, "AC1018"}, {DxfVersion::AC1021, "AC1021"}, {DxfVersion::AC1024, "AC1024"},
    {DxfVersion::AC1027, "AC1027"}, {DxfVersion::AC1032, "AC1032"},
};

std::string write_document(const document::CadDocument& doc, DxfVersion v) {
  std::string out;
  DxfTextWriter w(out, output_encoding(doc.header.dwgcodepage, v));
  const WriteResult r = write_dxf_document(w, doc, v);
  EXPECT_TRUE(r) << (r ? "" : r.error().message());
  return out;
}

std::string write_new_document(DxfVersion v) { return write_document(document::CadDocument{}, v); }

// True when /usr/bin/python3 can import ezdxf, which the checker needs.
bool checker_available() {
  static const bool available =
      std::filesystem::exists(testing::dxf_check_tool()) &&
      std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") == 0;
  return available;
}

TEST(DxfDocumentWriter, NewDocumentFrameInEveryRelease) {
  for (const auto& r : kReleases) {
    SCOPED_TRACE(r.acadver);
    const std::string out = write_new_document(r.version);
    EXPECT_NE(out.find("  9\r\n$ACADVER\r\n  1\r\n" + std::string(r.acadver) + "\r\n"), std::string::npos);
    std::size_t last = 0;
    bool first = true;
    for (const char* section : {"HEADER", "CLASSES", "TABLES", "BLOCKS", "ENTITIES", "OBJECTS"}) {
      const std::size_t at = out.find("  0\r\nSECTION\r\n  2\r\n" + std::string(section) + "\r\n");
      ASSERT_NE(at, std::string::npos) << section;
      if (first) {
        EXPECT_EQ(at, 0u);
      } else {
        EXPECT_GT(at, last) << section;
      }
      first = false;
      last = at;
    }
    EXPECT_EQ(out.find("ACDSDATA"), std::string::npos);
    ASSERT_GE(out.size(), 10u);
    EXPECT_EQ(out.substr(out.size() - 10), "  0\r\nEOF\r\n");
    // Every line ends in CR LF: no bare LF anywhere.
    for (std::size_t i = out.find('\n'); i != std::string::npos; i = out.find('\n', i + 1))
      ASSERT_EQ(out[i - 1], '\r') << "at byte " << i;
  }
}

TEST(DxfDocumentWriter, OutputEncodingByRelease) {
  EXPECT_EQ(output_encoding("ANSI_1252", DxfVersion::AC1009), LegacyEncoding::windows_1252());
  EXPECT_EQ(output_encoding("ANSI_1252", DxfVersion::AC1018), LegacyEncoding::windows_1252());
  EXPECT_EQ(output_encoding("ANSI_1252", DxfVersion::AC1021), std::nullopt);
  EXPECT_EQ(output_encoding("UTF-8", DxfVersion::AC1015), std::nullopt);
}

TEST(DxfDocumentWriter, HandleSeedCoversTheNewDocument) {
  const document::CadDocument doc;
  std::string out;
  DxfTextWriter w(out);
  const DxfSectionWriter s = build_section_writer(w, doc, DxfVersion::AC1032);
  EXPECT_EQ(compute_max_handle(doc), 0x31u);
  EXPECT_EQ(s.next_invented_handle, 0x31u);
  EXPECT_EQ(s.handle_seed, 0x32u);
  EXPECT_EQ(s.root_dictionary, 0xCu);
  EXPECT_EQ(s.model_space_record, 0x15u);
  EXPECT_EQ(s.bylayer_linetype, 0x12u);
  EXPECT_EQ(s.byblock_linetype, 0x13u);
  EXPECT_EQ(s.default_plot_style, 0x30u);
  EXPECT_TRUE(s.written_handles.contains(0x2F));
  EXPECT_TRUE(s.written_handles.contains(0x1));
}

TEST(DxfDocumentWriter, NewDocumentPassesTheChecker) {
  if (!checker_available()) GTEST_SKIP() << "dxf-check or python3-ezdxf not available";
  const auto dir = std::filesystem::temp_directory_path() / ("drevanto-writer-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  for (const auto& r : kReleases) {
    SCOPED_TRACE(r.acadver);
    const auto path = dir / (std::string(r.acadver) + "-" + std::to_string(static_cast<int>(r.version)) + ".dxf");
    {
      std::ofstream f(path, std::ios::binary);
      const std::string out = write_new_document(r.version);
      f.write(out.data(), static_cast<std::streamsize>(out.size()));
    }
    const std::string cmd = testing::dxf_check_tool().string() + " " + path.string() + " > " + path.string() + ".json";
    const int status = std::system(cmd.c_str());
    std::ifstream report(path.string() + ".json");
    const std::string text((std::istreambuf_iterator<char>(report)), std::istreambuf_iterator<char>());
    EXPECT_EQ(status, 0) << text;
  }
  if (std::getenv("DREVANTO_KEEP_DXF") == nullptr) std::filesystem::remove_all(dir);
}

// A kind without a record layout is left out and reported; the rest of the drawing is written
// and nothing of the left-out record (its handle, its references) stays in the file.
std::string hex_value(Handle h) {
  std::string text = hex_upper(h);
  return text.substr(2);  // without the 0x
}

TEST(DxfDocumentWriter, EntityKindsWithoutLayoutAreLeftOutAndReported) {
  document::CadDocument doc;
  const Handle model = doc.block_records.get("*Model_Space")->handle;
  entities::Line line;
  line.common.owner = model;
  const Handle line_handle = doc.add_entity(line);
  entities::Surface region;
  region.common.owner = model;
  const Handle region_handle = doc.add_entity(region);
  entities::Line after;
  after.common.owner = model;
  const Handle after_handle = doc.add_entity(after);

  std::string out;
  DxfTextWriter w(out);
  DocumentWriteReport report;
  ASSERT_TRUE(write_dxf_document(w, doc, DxfVersion::AC1032, &report));
  ASSERT_EQ(report.unwritten_entities.size(), 1u);
  EXPECT_EQ(report.unwritten_entities[0].first, entities::EntityType::Surface);
  EXPECT_EQ(report.unwritten_entities[0].second, 1u);
  EXPECT_NE(out.find("\r\n  5\r\n" + hex_value(line_handle) + "\r\n"), std::string::npos);
  EXPECT_NE(out.find("\r\n  5\r\n" + hex_value(after_handle) + "\r\n"), std::string::npos);
  EXPECT_EQ(out.find("\r\n  5\r\n" + hex_value(region_handle) + "\r\n"), std::string::npos);
  EXPECT_EQ(out.find("\r\nSURFACE\r\n"), std::string::npos);
}

}  // namespace
}  // namespace drevanto::io::dxf::writer
