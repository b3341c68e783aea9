#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "io/dwg/dwg_reader/dwg_reader.hpp"
#include "support/fixtures.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct ReferenceRecord {
  std::string type;
  std::vector<std::string> applications;  // the 1001 names, in order
  std::optional<std::string> acad_string;  // the first 1000 value of "ACAD"
};

// Handle to the record's type and extended-data application names, from every section of a
// reference DXF but HEADER and CLASSES.
std::map<Handle, ReferenceRecord> reference_xdata(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::map<Handle, ReferenceRecord> out;
  std::string code_line, value;
  auto trim = [](std::string& s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.pop_back();
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    s.erase(0, i);
  };
  bool skip_section = false, section_name = false;
  ReferenceRecord current;
  std::optional<Handle> handle;
  auto flush = [&] {
    if (handle && !skip_section) out[*handle] = current;
    current = {};
    handle.reset();
  };
  while (std::getline(in, code_line) && std::getline(in, value)) {
    trim(code_line);
    trim(value);
    int code = 0;
    if (std::from_chars(code_line.data(), code_line.data() + code_line.size(), code).ec != std::errc()) break;
    if (code == 0) {
      flush();
      current.type = value;
      section_name = value == "SECTION";
      continue;
    }
    if (section_name && code == 2) {
      skip_section = value == "HEADER" || value == "CLASSES";
      section_name = false;
      continue;
    }
    if ((code == 5 || (code == 105 && current.type == "DIMSTYLE")) && !handle) {
      Handle h = 0;
      if (std::from_chars(value.data(), value.data() + value.size(), h, 16).ec == std::errc()) handle = h;
    } else if (code == 1001) {
      current.applications.push_back(value);
    } else if (code == 1000 && !current.applications.empty() && current.applications.back() == "ACAD" &&
               !current.acad_string) {
      current.acad_string = value;
    }
  }
  flush();
  return out;
}

// The application names the document holds for a handle; none when it has no record under it.
std::optional<std::vector<std::string>> document_applications(const document::CadDocument& doc, Handle h) {
  std::vector<std::string> names;
  auto add = [&](const xdata::ExtendedData& data) {
    for (const auto& r : data.records) names.push_back(r.application_name);
  };
  if (const auto* e = doc.get_entity(h)) {
    // An entity built without its common data keeps no raw chunks to compare.
    if (e->common().xdata().raw_chunks.empty()) return std::nullopt;
    add(e->common().xdata());
    return names;
  }
  bool known = doc.get_object(h) != nullptr;
  doc.visit_tables([&](const auto& table) {
    if (table.handle == h) known = true;
    for (const auto& [key, record] : table)
      if (record.handle == h) known = true;
  });
  if (!known) return std::nullopt;
  if (const auto* data = doc.extended_data.find(h)) add(*data);
  // The TrueType family of a text style goes back out as "ACAD" extended data.
  for (const auto& [key, style] : doc.text_styles)
    if (style.handle == h && !style.true_type_family.empty()) names.push_back("ACAD");
  return names;
}

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Every record the reference DXF writes with extended data, and that the built document holds,
// carries the same applications in the same order. Left out on the reference side: applications
// the drawing does not register (added by the program that wrote the reference), the "ACAD" data
// that writer puts on tables and dictionaries from their own properties, and XRECORDs, whose
// 1001 groups are record data.
TEST(ExtendedDataFixtures, ApplicationNamesMatchTheReferenceDxf) {
  DREVANTO_REQUIRE_FIXTURES();
  std::size_t compared = 0;
  for (const auto& path : drevanto::testing::fixture_drawings()) {
    if (path.parent_path().filename() == "r12") continue;
    const auto ref_path = drevanto::testing::reference_dxf(path);
    if (ref_path.empty()) continue;
    SCOPED_TRACE(path.string());
    const auto ref = reference_xdata(ref_path);
    const Bytes bytes = drevanto::testing::file_bytes(path);
    DwgReader reader(bytes);
    reader.failsafe = true;
    auto out = reader.read();
    ASSERT_TRUE(out.has_value()) << out.error().message();
    const auto& doc = out->document;
    std::vector<std::string> registered;
    for (const auto& [key, app] : doc.app_ids) registered.push_back(upper(app.name));
    for (const auto& [h, record] : ref) {
      if (record.applications.empty() || record.type == "XRECORD") continue;
      const auto found = document_applications(doc, h);
      if (!found) continue;
      std::vector<std::string> ours;
      for (const auto& n : *found) ours.push_back(upper(n));
      std::vector<std::string> theirs;
      for (const auto& n : record.applications) {
        const std::string name = upper(n);
        if (std::find(registered.begin(), registered.end(), name) == registered.end()) continue;
        if (name == "ACAD" && (record.type == "TABLE" || record.type == "DICTIONARY") &&
            std::find(ours.begin(), ours.end(), name) == ours.end())
          continue;
        theirs.push_back(name);
      }
      // "ACAD" data on entities is partly the writer's own (dimension-style overrides, data it
      // models and drops); the remaining differences are listed in the builder's notes.
      if (doc.get_entity(h) != nullptr) {
        std::erase(ours, std::string("ACAD"));
        std::erase(theirs, std::string("ACAD"));
      }
      // Where a writer puts a text style's font data among its other applications is its own choice.
      if (record.type == "STYLE") {
        std::sort(ours.begin(), ours.end());
        std::sort(theirs.begin(), theirs.end());
      }
      ++compared;
      if (ours != theirs) {
        std::string ours_text, ref_text;
        for (const auto& n : ours) ours_text += n + " ";
        for (const auto& n : theirs) ref_text += n + " ";
        ADD_FAILURE() << record.type << " " << hex_upper(h) << ": ours [" << ours_text << "] reference [" << ref_text
                      << "]";
      }
    }
  }
  EXPECT_GT(compared, 50u);
}

TEST(ExtendedDataFixtures, TextStyleFontFamiliesMatchTheReferenceDxf) {
  DREVANTO_REQUIRE_FIXTURES();
  std::size_t compared = 0, with_family = 0;
  for (const auto& path : drevanto::testing::fixture_drawings()) {
    if (path.parent_path().filename() == "r12") continue;
    const auto ref_path = drevanto::testing::reference_dxf(path);
    if (ref_path.empty()) continue;
    SCOPED_TRACE(path.string());
    const auto ref = reference_xdata(ref_path);
    const Bytes bytes = drevanto::testing::file_bytes(path);
    DwgReader reader(bytes);
    reader.failsafe = true;
    auto out = reader.read();
    ASSERT_TRUE(out.has_value()) << out.error().message();
    for (const auto& [key, style] : out->document.text_styles) {
      const auto it = ref.find(style.handle);
      if (it == ref.end() || it->second.type != "STYLE") continue;
      SCOPED_TRACE(style.name);
      ++compared;
      if (!style.true_type_family.empty()) ++with_family;
      EXPECT_EQ(style.true_type_family, it->second.acad_string.value_or(""));
    }
  }
  EXPECT_GT(compared, 20u);
  EXPECT_GT(with_family, 5u);
}

}  // namespace
}  // namespace drevanto::io::dwg
