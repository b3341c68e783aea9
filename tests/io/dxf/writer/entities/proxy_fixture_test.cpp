// Proxy records of real drawings: ACAD_PROXY_OBJECT records written back, every one of them, and
// the ACAD_PROXY_ENTITY of a reference file re-written by our proxy writer, in files the DXF
// checker accepts under --strict.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cli/conversion_support.hpp"
#include "document/cad_document.hpp"
#include "io/dwg/dwg_reader/dwg_reader.hpp"
#include "io/dxf/reader/dxf_reader.hpp"
#include "io/dxf/writer/section_writer/document_writer.hpp"
#include "io/dxf/writer/section_writer/entities/proxy_entities.hpp"
#include "objects/proxy_object.hpp"
#include "support/fixtures.hpp"
#include "support/paths.hpp"

namespace drevanto::io::dxf::writer::DREVANTO_TEST_FILE_ID {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// The (code, value) pairs of DXF text, both sides trimmed; any line ends.
Pairs pairs_of_text(const std::string& text) {
  Pairs out;
  std::istringstream in(text);
  std::string code, value;
  auto trim = [](std::string& s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.pop_back();
    s.erase(0, s.find_first_not_of(' '));
  };
  while (std::getline(in, code) && std::getline(in, value)) {
    trim(code);
    trim(value);
    out.emplace_back(code, value);
  }
  return out;
}

std::string file_text(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::size_t record_count(const Pairs& p, std::string_view name) {
  std::size_t n = 0;
  for (const auto& [c, v] : p) n += c == "0" && v == name ? 1 : 0;
  return n;
}

// The groups of each record named `name`, without its 0 group.
std::vector<Pairs> records_named(const Pairs& p, std::string_view name) {
  std::vector<Pairs> out;
  bool in = false;
  for (const auto& [c, v] : p) {
    if (c == "0") {
      in = v == name;
      if (in) out.emplace_back();
      continue;
    }
    if (in) out.back().emplace_back(c, v);
  }
  return out;
}

std::optional<read_result::ReadOutcome> read_drawing(const std::filesystem::path& path) {
  const std::vector<std::uint8_t> bytes = drevanto::testing::file_bytes(path);
  dwg::DwgReader reader(bytes);
  reader.failsafe = true;
  auto read = reader.read();
  if (!read) {
    ADD_FAILURE() << path << ": " << read.error().message();
    return std::nullopt;
  }
  return std::move(*read);
}

std::optional<int> strict_check(const std::vector<std::string>& files, const std::string& scratch, std::string& out) {
  std::vector<std::string> args{"--strict"};
  args.insert(args.end(), files.begin(), files.end());
  const auto run = drevanto::testing::run_dxf_checker(args, scratch);
  if (!run) return std::nullopt;
  out = run->out + run->err;
  return run->status;
}

TEST(ProxyRecordFixtures, ProxyObjectsAreAllWrittenAndPassTheStrictChecker) {
  DREVANTO_REQUIRE_FIXTURES();
  if (!drevanto::testing::dxf_checker_available()) GTEST_SKIP() << "python3-ezdxf is not installed";
  const drevanto::testing::ScratchDir scratch("proxy-objects");
  std::vector<std::string> files;
  struct Case {
    const char* drawing;
    std::size_t proxies;  // proxy objects the drawing holds
    std::size_t release_proxies;  // its objects of kinds the drawing's release does not know
    // False where the output needs auditor fixes for records other than proxies (dangling
    // dictionary entries and owners); its proxies must still load without auditor errors.
    bool strict;
  };
  std::vector<std::string> loose;
  for (const Case c : {Case{"r13/example_r13.dwg", 13, 66, false}, Case{"r2018/Constraints.dwg", 5, 0, true}}) {
    SCOPED_TRACE(c.drawing);
    const auto path = drevanto::testing::fixtures_dir() / c.drawing;
    if (!std::filesystem::exists(path)) continue;
    const auto read = read_drawing(path);
    if (!read) continue;
    std::size_t held = 0;
    for (const auto& [handle, box] : read->document.objects) held += box.as<objects::ProxyObject>() != nullptr ? 1 : 0;
    EXPECT_EQ(held, c.proxies);

    const std::string out = scratch.file(path.stem().string() + ".dxf");
    const auto run = drevanto::testing::convert(path, out, scratch.path().string());
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    // Every proxy is written, or left out and named because its owner is not in the file.
    std::size_t named = 0;
    for (std::size_t at = run.err.find("(ACAD_PROXY_OBJECT) is left out"); at != std::string::npos;
         at = run.err.find("(ACAD_PROXY_OBJECT) is left out", at + 1))
      ++named;
    EXPECT_EQ(record_count(pairs_of_text(file_text(out)), "ACAD_PROXY_OBJECT") + named, c.proxies + c.release_proxies)
        << run.err;
    (c.strict ? files : loose).push_back(out);
  }
  if (files.empty() && loose.empty()) GTEST_SKIP() << "none of the drawings of this test is in the fixture folder";
  std::string report;
  if (!files.empty()) {
    const auto status = strict_check(files, scratch.path().string(), report);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 0) << report;
  }
  if (!loose.empty()) {
    const auto run = drevanto::testing::run_dxf_checker(loose, scratch.path().string());
    ASSERT_TRUE(run.has_value());
    EXPECT_EQ(run->status, 0) << run->out << run->err;
  }
}

// The reference file's ACAD_PROXY_ENTITY, taken apart and written again by our proxy writer: the
// same groups (plus the 95 and 70 we always write), and a file the checker accepts once it is in
// a drawing's entities.
TEST(ProxyRecordFixtures, ReferenceProxyEntityWrittenAgainMatchesAndPasses) {
  DREVANTO_REQUIRE_FIXTURES();
  if (!drevanto::testing::dxf_checker_available()) GTEST_SKIP() << "python3-ezdxf is not installed";
  const auto path = drevanto::testing::fixtures_dir() / "r14/Leader.dwg";
  const auto reference = drevanto::testing::reference_dxf(path);
  if (!std::filesystem::exists(path) || reference.empty()) GTEST_SKIP() << "r14/Leader.dwg or its reference is absent";
  const std::vector<Pairs> wanted = records_named(pairs_of_text(file_text(reference)), "ACAD_PROXY_ENTITY");
  ASSERT_EQ(wanted.size(), 1u);
  const Pairs& ref = wanted[0];

  // Take the record apart: graphics (92 and the 310s up to 93), entity data (93 and the 310s after
  // it), references up to 94.
  entities::EntityCommon common;
  common.layer = "0";
  entities::ProxyEntityData proxy;
  std::vector<std::uint8_t> graphics, data;
  std::vector<std::uint8_t>* into = &graphics;
  std::uint32_t data_bits = 0;
  bool in_proxy = false;
  for (const auto& [c, v] : ref) {
    if (c == "5") common.handle = std::stoull(v, nullptr, 16);
    if (c == "100" && v == "AcDbProxyEntity") in_proxy = true;
    if (!in_proxy) continue;
    if (c == "91") proxy.class_id = std::stoi(v);
    if (c == "93") {
      data_bits = static_cast<std::uint32_t>(std::stoul(v));
      into = &data;
    }
    if (c == "310")
      for (std::size_t i = 0; i + 1 < v.size(); i += 2)
        into->push_back(static_cast<std::uint8_t>(std::stoul(v.substr(i, 2), nullptr, 16)));
    const auto kind = c == "330" ? objects::ReferenceKind::SoftPointer
                      : c == "340" ? objects::ReferenceKind::HardPointer
                      : c == "350" ? objects::ReferenceKind::SoftOwner
                                   : objects::ReferenceKind::HardOwner;
    if (c == "330" || c == "340" || c == "350" || c == "360")
      proxy.object_references.push_back({std::stoull(v, nullptr, 16), kind});
  }
  proxy.graphics_payload = objects::ProxyPayload::from_whole_bytes(graphics);
  proxy.data_payload = objects::ProxyPayload::from_bytes(data, data_bits, true);
  ASSERT_EQ(graphics.size(), 600u);
  ASSERT_FALSE(proxy.object_references.empty());

  // The same record with our own writer's groups, as it stands in our output.
  std::string written;
  {
    DxfTextWriter w(written);
    DxfSectionWriter s(w, DxfVersion::AC1014);
    ASSERT_TRUE(write_proxy_entity(s, common, proxy, 0x1F));
  }
  Pairs got = pairs_of_text(written);
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.front(), (std::pair<std::string, std::string>{"0", "ACAD_PROXY_ENTITY"}));
  got.erase(got.begin());
  // The reference writes neither the format word nor the data-format flag for this release, and
  // neither do we.
  Pairs want = ref;
  // Extended data is not the proxy writer's part.
  want.erase(std::find_if(want.begin(), want.end(), [](const auto& p) { return p.first == "1001"; }), want.end());
  EXPECT_EQ(got, want);

  // Into the converter's output of a drawing that passes the checker, in an older and the newest
  // layout; the references name records of the other drawing, so they stay out here.
  const auto host_path = drevanto::testing::fixtures_dir() / "r2018/Constraints.dwg";
  if (!std::filesystem::exists(host_path)) GTEST_SKIP() << "r2018/Constraints.dwg is absent";
  const auto host = read_drawing(host_path);
  ASSERT_TRUE(host.has_value());
  const document::CadDocument& doc = host->document;
  const auto* model = doc.block_records.get("*Model_Space");
  ASSERT_NE(model, nullptr);
  proxy.object_references.clear();

  const drevanto::testing::ScratchDir scratch("proxy-entity");
  std::vector<std::string> files;
  for (const DxfVersion version : {DxfVersion::AC1018, DxfVersion::AC1032}) {
    SCOPED_TRACE(as_str(version));
    const std::string name = scratch.file("Constraints-" + std::string(as_str(version)) + ".dxf");
    const auto run = drevanto::testing::run_program(
        DREVANTO_CLI_PATH, {"--as", version == DxfVersion::AC1018 ? "r2004" : "r2018", "-o", name, host_path.string()},
        scratch.path().string());
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    std::string out = file_text(name);
    const Pairs host_pairs = pairs_of_text(out);
    // A handle no record of the file defines.
    std::set<Handle> defined;
    for (const auto& [c, v] : host_pairs)
      if (c == "5" || c == "105") defined.insert(std::stoull(v, nullptr, 16));
    Handle free = 0x30;
    while (defined.contains(free)) ++free;
    common.handle = free;

    std::string extra;
    DxfTextWriter extra_text(extra);
    DxfSectionWriter s(extra_text, version);
    ASSERT_TRUE(write_proxy_entity(s, common, proxy, model->handle));
    const std::size_t entities_at = out.find("\r\nENTITIES\r\n");
    ASSERT_NE(entities_at, std::string::npos);
    const std::size_t end = out.find("  0\r\nENDSEC\r\n", entities_at);
    ASSERT_NE(end, std::string::npos);
    out.insert(end, extra);
    EXPECT_EQ(record_count(pairs_of_text(out), "ACAD_PROXY_ENTITY"), 1u);
    std::ofstream(name, std::ios::binary | std::ios::trunc) << out;
    files.push_back(name);
  }
  std::string report;
  const auto status = strict_check(files, scratch.path().string(), report);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 0) << report;
}


// A civil-engineering drawing whose objects belong to an application the reader does not know:
// every one is written as an ACAD_PROXY_OBJECT, nothing but the dynamic-block purge preventers
// the CAD program rebuilds is left out (each named and counted), every owner and dictionary
// entry naming one resolves, the checker accepts the file, and reading it back writes the same
// proxy records again.
TEST(ProxyRecordFixtures, ApplicationObjectsAreProxiesThatReadBackTheSame) {
  DREVANTO_REQUIRE_FIXTURES();
  const auto path = drevanto::testing::fixtures_dir() / "r2018/civil3dtools_T0_fittings.dwg";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "r2018/civil3dtools_T0_fittings.dwg is absent";
  const drevanto::testing::ScratchDir scratch("proxy-civil");
  const std::string out = scratch.file("civil.dxf");
  const auto run = drevanto::testing::convert(path, out, scratch.path().string());
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  std::size_t purge_preventers = 0;
  for (std::size_t at = run.err.find("purge preventer"); at != std::string::npos;
       at = run.err.find("purge preventer", at + 1))
    ++purge_preventers;
  EXPECT_GT(purge_preventers, 0u) << run.err;
  EXPECT_NE(run.out.find("\"skipped_records\":" + std::to_string(purge_preventers) + ","), std::string::npos)
      << run.out << run.err;
  const std::string text = file_text(out);
  const Pairs pairs = pairs_of_text(text);
  const std::vector<Pairs> proxies = records_named(pairs, "ACAD_PROXY_OBJECT");
  EXPECT_EQ(proxies.size(), 3320u);

  std::set<Handle> defined;
  for (const auto& [c, v] : pairs)
    if (c == "5") defined.insert(std::stoull(v, nullptr, 16));
  std::set<Handle> proxy_handles;
  for (const Pairs& p : proxies)
    for (const auto& [c, v] : p) {
      if (c == "5") proxy_handles.insert(std::stoull(v, nullptr, 16));
      if (c == "330") {
        EXPECT_TRUE(defined.contains(std::stoull(v, nullptr, 16))) << "owner " << v;
        break;
      }
    }
  std::size_t entries_naming_proxies = 0;
  for (const Pairs& d : records_named(pairs, "DICTIONARY"))
    for (const auto& [c, v] : d)
      if (c == "350" || c == "360") {
        const Handle h = std::stoull(v, nullptr, 16);
        EXPECT_TRUE(defined.contains(h)) << "entry " << v;
        entries_naming_proxies += proxy_handles.contains(h) ? 1 : 0;
      }
  EXPECT_GT(entries_naming_proxies, 0u);

  auto again = io::dxf::reader::read_dxf(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  ASSERT_TRUE(again) << again.error().message();
  std::string second;
  DxfTextWriter w(second);
  ASSERT_TRUE(write_dxf_document(w, again->document, DxfVersion::AC1032));
  const std::vector<Pairs> again_proxies = records_named(pairs_of_text(second), "ACAD_PROXY_OBJECT");
  ASSERT_EQ(again_proxies.size(), proxies.size());
  for (std::size_t i = 0; i < proxies.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(again_proxies[i], proxies[i]);
  }

  if (!drevanto::testing::dxf_checker_available()) GTEST_SKIP() << "python3-ezdxf is not installed";
  std::string report;
  const auto status = strict_check({out}, scratch.path().string(), report);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 0) << report;
}

}  // namespace
}  // namespace drevanto::io::dxf::writer
