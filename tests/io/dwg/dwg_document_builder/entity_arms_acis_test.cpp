// REGION, 3DSOLID and BODY records of the fixture drawings, built into the document.
#include <gtest/gtest.h>

#include <charconv>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "entities/all_entities.hpp"
#include "io/dwg/dwg_reader/dwg_reader.hpp"
#include "support/fixtures.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The kind picks the cast, so each cast matches the real type. The pointer refers into e and lives
// no longer than e; every other kind gives null, which callers use to skip the entity.
const entities::AcisData* acis_of(const entities::Entity& e) {
  switch (e.kind()) {
    case entities::EntityType::Region: return &static_cast<const entities::Region&>(e).acis;
    case entities::EntityType::Solid3D: return &static_cast<const entities::Solid3D&>(e).acis;
    case entities::EntityType::Body: return &static_cast<const entities::Body&>(e).acis;
    default: return nullptr;
  }
}

// Entity record names of the ENTITIES section of a reference DXF, counted.
std::map<std::string, int> reference_entity_counts(const std::filesystem::path& p) {
  // A file that fails to open ends the loop at once and gives an empty map, which the caller reads
  // as a count of zero for each kind.
  std::ifstream in(p, std::ios::binary);
  std::map<std::string, int> out;
  std::string code, value, section;
  bool section_name_next = false;
  // Group codes may be padded with spaces, and binary mode leaves the '\r' of CRLF line ends in
  // place; either would break the string comparisons below.
  auto trim = [](std::string& s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.pop_back();
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    s.erase(0, i);
  };
  // A DXF file alternates code lines and value lines. Reading both per turn keeps them in step, so
  // a value that happens to be "0" is not taken for a code.
  while (std::getline(in, code) && std::getline(in, value)) {
    trim(code);
    trim(value);
    // The pair 0/SECTION arms the flag and the following 2/ENTITIES sets the section; from then on
    // 0/REGION adds one to "REGION", until 0/ENDSEC clears the section. Other code 2 pairs find
    // the flag down and are ignored.
    if (section_name_next && code == "2") {
      section = value;
      section_name_next = false;
    } else if (code == "0") {
      section_name_next = value == "SECTION";
      if (value == "ENDSEC") section.clear();
      else if (section == "ENTITIES") ++out[value];
    }
  }
  return out;
}

// Failures and unbuilt records of codes 37 to 39.
std::vector<std::string> acis_record_problems(const read_result::ReadOutcome& out) {
  // Two sources are searched: decode failures in the statistics, and the document's notifications
  // about records that were not built.
  std::vector<std::string> problems;
  for (const auto& d : out.stats.diagnostics) {
    if (d.code != "record-decode-failed" || !d.context) continue;
    // from_chars leaves the 0 in place when the context does not start with a number, and 0 lies
    // outside the range tested below.
    int code = 0;
    std::from_chars(d.context->data(), d.context->data() + d.context->size(), code);
    if (code >= 37 && code <= 39) problems.push_back(d.message);
  }
  for (const auto& n : out.document.notifications) {
    if (n.message.find("DWG records not yet built") == std::string::npos) continue;
    // The leading space and the '=' make the whole number match: " 37=" is not found in " 137=4".
    for (const char* code : {" 37=", " 38=", " 39="})
      if (n.message.find(code) != std::string::npos) problems.push_back(n.message);
  }
  return problems;
}

TEST(DwgAcisArmFixtures, ModelSpaceSolidsAndRegionsMatchTheReference) {
  DREVANTO_REQUIRE_FIXTURES();
  std::size_t compared = 0, built = 0;
  for (const auto& path : drevanto::testing::fixture_drawings()) {
    if (path.parent_path().filename() == "r12") continue;
    SCOPED_TRACE(path.string());
    const Bytes bytes = drevanto::testing::file_bytes(path);
    DwgReader reader(bytes);
    reader.failsafe = true;
    auto out = reader.read();
    ASSERT_TRUE(out.has_value()) << out.error().message();
    for (const auto& problem : acis_record_problems(*out)) ADD_FAILURE() << problem;

    const document::CadDocument& doc = out->document;
    const Handle model = doc.header.model_space_block_record_handle;
    const Handle paper = doc.header.paper_space_block_record_handle;
    std::map<std::string, int> ours;
    const std::string folder = path.parent_path().filename().string();
    // Folder names stand for the release here, so a new fixture folder from R2013 on has to be
    // added to this condition.
    const bool in_record = folder != "r2013" && folder != "r2018";
    for (const auto& e : doc.entities) {
      const entities::AcisData* acis = acis_of(*e);
      if (acis == nullptr) continue;
      // Counts solids inside block definitions too, unlike the per-kind counts below.
      ++built;
      // Binary payloads (SAB) carry version 2, text payloads (SAT) version 1.
      EXPECT_EQ(acis->version, acis->is_sab ? 2 : 1);
      // Before R2013 the payload lies in the record.
      if (in_record) {
        EXPECT_FALSE(acis->sat_text.empty() && acis->sab_data.empty());
      }
      // The ENTITIES section of a DXF holds model space and the active paper space, so entities
      // owned by other blocks must stay out of the comparison.
      if (e->common().owner == model || e->common().owner == paper) ++ours[std::string(e->type_name())];
    }
    const auto ref_path = drevanto::testing::reference_dxf(path);
    // Without a reference DXF the checks above have still run; only the counts go uncompared.
    if (ref_path.empty()) continue;
    const auto ref = reference_entity_counts(ref_path);
    for (const char* kind : {"REGION", "3DSOLID", "BODY"}) {
      SCOPED_TRACE(kind);
      const auto it = ref.find(kind);
      // A kind absent from the reference must be absent here as well; ours[kind] yields 0 for a
      // missing key.
      EXPECT_EQ(ours[kind], it == ref.end() ? 0 : it->second);
    }
    ++compared;
  }
  // Without these two checks the test would pass with no fixture compared or no solid built.
  EXPECT_GT(compared, 0u);
  EXPECT_GT(built, 0u);
}

TEST(DwgAcisArmFixtures, ExampleR13SolidCarriesItsSatText) {
  DREVANTO_REQUIRE_FIXTURES();
  const auto path = drevanto::testing::fixtures_dir() / "r13" / "example_r13.dwg";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "no " << path;
  const Bytes bytes = drevanto::testing::file_bytes(path);
  DwgReader reader(bytes);
  reader.failsafe = true;
  auto out = reader.read();
  ASSERT_TRUE(out.has_value()) << out.error().message();
  std::size_t solids = 0;
  for (const auto& e : out->document.entities) {
    if (e->kind() != entities::EntityType::Solid3D) continue;
    const auto& s = static_cast<const entities::Solid3D&>(*e);
    ++solids;
    EXPECT_FALSE(s.acis.is_sab);
    // Must stop the test when it fails, since back() below is undefined on an empty string.
    ASSERT_FALSE(s.acis.sat_text.empty());
    // SAT text: the header's first line holds the version number and three counts.
    const std::string first = s.acis.sat_text.substr(0, s.acis.sat_text.find('\n'));
    // Four numbers on one line need at least three spaces between them.
    EXPECT_GE(std::count(first.begin(), first.end(), ' '), 3) << first;
    EXPECT_EQ(s.acis.sat_text.back(), '\n');
    // The stored text is expected to end with a line break and without the closing marker of a SAT
    // file.
    EXPECT_EQ(s.acis.sat_text.find("End-of-ACIS-data"), std::string::npos);
  }
  EXPECT_GE(solids, 1u);
}

}  // namespace
}  // namespace drevanto::io::dwg
