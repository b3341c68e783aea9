#include "io/dwg/dwg_reader/dwg_reader.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "read_result/read_diagnostic.hpp"
#include "support/fixtures.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Bytes text_bytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

Result<read_result::ReadOutcome> read(const Bytes& b, bool failsafe = true) {
  DwgReader r(b);
  r.failsafe = failsafe;
  return r.read();
}

TEST(DwgReader, ShortFileFailsEvenFailsafe) {
  for (bool failsafe : {false, true}) {
    const auto r = read(text_bytes("AC101"), failsafe);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().kind(), DxfError::Kind::Io);
    EXPECT_EQ(r.error().message(), "IO error: failed to fill whole buffer");
  }
}

TEST(DwgReader, Release12GoesToItsReaderUntouched) {
  for (const char* sig : {"AC1009", "AD1009"}) {
    SCOPED_TRACE(sig);
    const Bytes file = text_bytes(std::string(sig) + "rest of the file");
    DwgReader r(file);
    r.failsafe = true;
    std::size_t seen = 0;
    r.release12_reader = [&](std::span<const std::uint8_t> bytes) -> Result<document::CadDocument> {
      seen = bytes.size();
      document::CadDocument doc;
      doc.version = DxfVersion::AC1009;
      return doc;
    };
    const auto out = r.read();
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(seen, file.size());
    EXPECT_EQ(out->stats.sections_read, 1u);
    EXPECT_TRUE(out->stats.objects_built);
    EXPECT_FALSE(out->stats.failsafe);
    for (const auto& n : out->document.notifications) EXPECT_EQ(n.message.find("Reading DWG file version"), std::string::npos);
    // Its errors come back unchanged, also fail-safe.
    r.release12_reader = [](std::span<const std::uint8_t>) -> Result<document::CadDocument> {
      return Unexpected(DxfError::invalid_format("AC1009 header CRC mismatch"));
    };
    const auto err = r.read();
    ASSERT_FALSE(err.has_value());
    EXPECT_EQ(err.error().message(), "Invalid file format: AC1009 header CRC mismatch");
  }
}

TEST(DwgReader, UnknownSignature) {
  Bytes file = text_bytes("AC1010");
  file.resize(4096, 0);
  const auto strict = read(file, false);
  ASSERT_FALSE(strict.has_value());
  EXPECT_EQ(strict.error(), DxfError::unsupported_version("AC1010"));

  const auto out = read(file, true);
  ASSERT_TRUE(out.has_value());
  const auto& s = out->stats;
  ASSERT_EQ(s.diagnostics.size(), 1u);
  EXPECT_EQ(s.diagnostics[0].code, "file-header-read-failed");
  EXPECT_EQ(s.diagnostics[0].kind, 0);
  EXPECT_TRUE(s.diagnostics[0].message.ends_with(DxfError::unsupported_version("AC1010").message()));
  EXPECT_FALSE(s.header_read);
  EXPECT_TRUE(s.failsafe);
  EXPECT_EQ(s.sections_read, 0u);
  EXPECT_EQ(s.entities, 0u);
}

// Damaged file headers of recognised releases: the partial document keeps the release
// the signature names.
TEST(DwgReader, DamagedFileHeaderKeepsTheSignatureRelease) {
  struct Case {
    const char* name;
    Bytes file;
    const char* release;
    const char* message_end;
  };
  Bytes ac18 = text_bytes("AC1018");
  ac18.resize(200, 0);  // fixed header present, inner header cut
  Bytes ac18_bad_id = text_bytes("AC1018");
  ac18_bad_id.resize(0x100, 0);  // inner header present but scrambled zeros are no identifier
  Bytes ac21 = text_bytes("AC1021");
  ac21.resize(0x300, 0);
  Bytes ac15 = text_bytes("AC1015");
  ac15.resize(20, 0);
  const std::vector<Case> cases = {
      {"2004 cut in the inner header", ac18, "AC1018", "IO error: failed to fill whole buffer"},
      {"2004 inner header identifier", ac18_bad_id, "AC1018", "Invalid AC18 inner file header identifier"},
      {"2007 cut in the header block", ac21, "AC1021", "IO error: failed to fill whole buffer"},
      {"2000 cut in the fixed fields", ac15, "AC1015", "IO error: failed to fill whole buffer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto out = read(c.file);
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(out->stats.source_version, c.release);
    ASSERT_EQ(out->stats.diagnostics.size(), 1u);
    EXPECT_EQ(out->stats.diagnostics[0].code, "file-header-read-failed");
    EXPECT_TRUE(out->stats.diagnostics[0].message.ends_with(c.message_end)) << out->stats.diagnostics[0].message;
    EXPECT_FALSE(read(c.file, false).has_value());
  }
}

// ---- fixture drawings ----

struct DxfReference {
  std::map<std::string, std::vector<std::pair<int, std::string>>> header;
  std::vector<std::string> classes;
};

std::string trim(std::string s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.pop_back();
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return s.substr(i);
}

DxfReference read_reference(const std::filesystem::path& p) {
  DxfReference ref;
  std::ifstream in(p, std::ios::binary);
  std::string code_line, value;
  std::string section, var;
  bool next_is_section_name = false;
  while (std::getline(in, code_line) && std::getline(in, value)) {
    const int code = std::atoi(trim(code_line).c_str());
    value = trim(value);
    if (code == 0) {
      var.clear();
      if (value == "SECTION") next_is_section_name = true;
      if (value == "ENDSEC") section.clear();
      if (section == "CLASSES" && value == "CLASS") ref.classes.emplace_back();
      if (value == "EOF" || (section.empty() && value != "SECTION" && value != "ENDSEC" && value != "EOF")) {
      }
      continue;
    }
    if (code == 2 && next_is_section_name) {
      section = value;
      next_is_section_name = false;
      continue;
    }
    if (section == "HEADER") {
      if (code == 9) {
        var = value;
        ref.header[var];
      } else if (!var.empty()) {
        ref.header[var].emplace_back(code, value);
      }
    } else if (section == "CLASSES" && code == 1 && !ref.classes.empty()) {
      ref.classes.back() = value;
    }
  }
  return ref;
}

// The references were written by another program from the same drawing, which recomputes
// extents: values agree to a few digits, not to the last bit.
bool near(double a, double b) { return std::fabs(a - b) <= 1e-2 * std::max(1.0, std::fabs(b)); }

double num(const DxfReference& ref, const std::string& var, int code) {
  for (const auto& [c, v] : ref.header.at(var))
    if (c == code) return std::strtod(v.c_str(), nullptr);
  return NAN;
}

void expect_point(const DxfReference& ref, const std::string& var, double x, double y, std::optional<double> z) {
  if (!ref.header.contains(var)) return;
  SCOPED_TRACE(var);
  EXPECT_TRUE(near(x, num(ref, var, 10))) << x << " vs " << num(ref, var, 10);
  EXPECT_TRUE(near(y, num(ref, var, 20))) << y << " vs " << num(ref, var, 20);
  if (z) {
    EXPECT_TRUE(near(*z, num(ref, var, 30))) << *z << " vs " << num(ref, var, 30);
  }
}

void expect_real(const DxfReference& ref, const std::string& var, int code, double v) {
  if (!ref.header.contains(var)) return;
  SCOPED_TRACE(var);
  EXPECT_TRUE(near(v, num(ref, var, code))) << v << " vs " << num(ref, var, code);
}

// A fail-safe read of `file` with one of the reader's switches set by `set`, and without it.
template <typename Set>
auto read_kept_and_dropped(const Bytes& file, Set set) {
  const auto read_with = [&](bool keep) {
    DwgReader reader(file);
    reader.failsafe = true;
    set(reader, keep);
    return reader.read();
  };
  return std::pair(read_with(true), read_with(false));
}

// Entities keep a copy of their record bytes unless the caller turns it off; nothing else changes.
TEST(DwgReaderFixtures, EntityRecordCopiesOnlyWhenKept) {
  DREVANTO_REQUIRE_FIXTURES();
  for (const char* name : {"r2000/tika_testDWGmech6.dwg", "r2018/Line.dwg"}) {
    SCOPED_TRACE(name);
    const Bytes file = read_file(testing::fixtures_dir() / name);
    if (file.empty()) GTEST_SKIP() << "no " << name << " among the shared drawings";
    const auto [kept, dropped] =
        read_kept_and_dropped(file, [](DwgReader& r, bool keep) { r.keep_entity_records = keep; });
    ASSERT_TRUE(kept.has_value() && dropped.has_value());
    const auto& a = kept->document.entities;
    const auto& b = dropped->document.entities;
    ASSERT_EQ(a.size(), b.size());
    ASSERT_FALSE(a.empty());
    std::size_t with_copy = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
      ASSERT_TRUE(a[i] && b[i]);
      EXPECT_EQ(a[i]->handle(), b[i]->handle());
      EXPECT_EQ(a[i]->kind(), b[i]->kind());
      EXPECT_EQ(b[i]->common().raw_record, nullptr);
      if (a[i]->common().raw_record != nullptr) ++with_copy;
    }
    EXPECT_GT(with_copy, 0u);
    EXPECT_EQ(kept->stats.skipped_records, dropped->stats.skipped_records);
  }
}

// The preview image is kept unless the caller turns it off; nothing else changes.
TEST(DwgReaderFixtures, PreviewOnlyWhenKept) {
  DREVANTO_REQUIRE_FIXTURES();
  for (const char* name : {"r2004/material.dwg", "r2000/tika_testDWGmech6.dwg", "r2018/Dynblocks.dwg"}) {
    SCOPED_TRACE(name);
    const Bytes file = read_file(testing::fixtures_dir() / name);
    if (file.empty()) GTEST_SKIP() << "no " << name << " among the shared drawings";
    const auto [kept, dropped] = read_kept_and_dropped(file, [](DwgReader& r, bool keep) { r.keep_preview = keep; });
    ASSERT_TRUE(kept.has_value() && dropped.has_value());
    ASSERT_TRUE(kept->document.preview.has_value());
    EXPECT_FALSE(kept->document.preview->data.empty());
    EXPECT_FALSE(dropped->document.preview.has_value());
    EXPECT_EQ(kept->document.entities.size(), dropped->document.entities.size());
    EXPECT_EQ(kept->document.objects.size(), dropped->document.objects.size());
    EXPECT_EQ(kept->document.summary_info.last_saved_by, dropped->document.summary_info.last_saved_by);
    EXPECT_EQ(kept->stats.skipped_records, dropped->stats.skipped_records);
    EXPECT_EQ(kept->stats.diagnostics.size(), dropped->stats.diagnostics.size());
  }
}

// The file is handed back once, as soon as the read no longer needs it: a paged file before its
// objects are built (the sections read after them taken first), a file whose object section is a
// slice of it once the records are decoded. A reader that looked at it again would see the
// garbage it is overwritten with.
TEST(DwgReaderFixtures, InputIsHandedBackOnceTheReadNoLongerNeedsIt) {
  DREVANTO_REQUIRE_FIXTURES();
  for (const char* name : {"r2018/Dynblocks.dwg", "r2013/tika_testDWG2017.dwg", "r2004/material.dwg",
                           "r2000/tika_testDWGmech6.dwg", "r13/example_r13.dwg"}) {
    SCOPED_TRACE(name);
    const Bytes file = read_file(testing::fixtures_dir() / name);
    if (file.empty()) GTEST_SKIP() << "no " << name << " among the shared drawings";
    const auto plain = read(file);
    Bytes scratch = file;
    DwgReader reader(scratch);
    reader.failsafe = true;
    int handed_back = 0;
    reader.release_input = [&] {
      ++handed_back;
      std::fill(scratch.begin(), scratch.end(), std::uint8_t{0xCD});
    };
    const auto released = reader.read();
    ASSERT_TRUE(plain.has_value() && released.has_value());
    EXPECT_EQ(handed_back, 1);
    const document::CadDocument& a = plain->document;
    const document::CadDocument& b = released->document;
    ASSERT_EQ(a.entities.size(), b.entities.size());
    for (std::size_t i = 0; i < a.entities.size(); ++i) {
      ASSERT_EQ(a.entities[i] == nullptr, b.entities[i] == nullptr);
      if (a.entities[i] == nullptr) continue;
      EXPECT_EQ(a.entities[i]->handle(), b.entities[i]->handle());
      EXPECT_EQ(a.entities[i]->kind(), b.entities[i]->kind());
    }
    EXPECT_EQ(a.objects.size(), b.objects.size());
    ASSERT_EQ(a.preview.has_value(), b.preview.has_value());
    if (a.preview) {
      EXPECT_EQ(a.preview->data, b.preview->data);
    }
    EXPECT_EQ(a.summary_info.last_saved_by, b.summary_info.last_saved_by);
    EXPECT_EQ(a.summary_info.custom_properties, b.summary_info.custom_properties);
    EXPECT_EQ(plain->stats.skipped_records, released->stats.skipped_records);
  }
}

// The entities of one layer hold a few copies of its name between them, one for each run of
// records decoded together, not one each; so do those of one named linetype.
TEST(DwgReaderFixtures, EntitiesOfOneLayerShareCopiesOfItsName) {
  DREVANTO_REQUIRE_FIXTURES();
  for (const char* name : {"r2013/tika_testDWG2017.dwg", "r2018/Dynblocks.dwg"}) {
    SCOPED_TRACE(name);
    const Bytes file = read_file(testing::fixtures_dir() / name);
    if (file.empty()) GTEST_SKIP() << "no " << name << " among the shared drawings";
    const auto r = read(file);
    ASSERT_TRUE(r.has_value());
    std::set<std::string, std::less<>> layers;
    std::set<const char*> texts;
    std::size_t named = 0;
    for (const auto& e : r->document.entities) {
      if (e == nullptr) continue;
      const auto& c = e->common();
      layers.insert(c.layer.str());
      texts.insert(c.layer.data());
      if (c.linetype.empty()) continue;
      ++named;
      texts.insert(c.linetype.data());
    }
    // tika_testDWG2017: 660 texts for 74,936 entities on 15 layers.
    EXPECT_LE(texts.size() * 64, r->document.entities.size());
    EXPECT_GT(layers.size(), 1u);
    EXPECT_GT(named, 0u);
  }
}

// The block of an entity's rare members is made only for an entity that has one of them: a
// reader that made it for every entity would cost each its room again.
TEST(DwgReaderFixtures, OnlyEntitiesWithRareMembersHoldABlockForThem) {
  DREVANTO_REQUIRE_FIXTURES();
  for (const char* name : {"r2013/tika_testDWG2017.dwg", "r2018/Dynblocks.dwg", "r2000/tika_testDWGmech6.dwg"}) {
    SCOPED_TRACE(name);
    const Bytes file = read_file(testing::fixtures_dir() / name);
    if (file.empty()) GTEST_SKIP() << "no " << name << " among the shared drawings";
    const auto r = read(file);
    ASSERT_TRUE(r.has_value());
    std::size_t without = 0;
    for (const auto& e : r->document.entities) {
      if (e == nullptr) continue;
      const auto& rare = e->common().rare;
      if (!rare) {
        ++without;
        continue;
      }
      EXPECT_TRUE(rare->links || rare->style_references || rare->extended_data || rare->color_name ||
                  rare->proxy_graphics)
          << "entity " << e->handle() << " holds an empty block";
    }
    EXPECT_GT(without, r->document.entities.size() / 2);
  }
}

TEST(DwgReaderFixtures, EveryDrawingReadsCleanlyAndMatchesItsReference) {
  DREVANTO_REQUIRE_FIXTURES();
  int drawings = 0, compared = 0;
  for (const auto& path : testing::fixture_drawings()) {
    const Bytes file = read_file(path);
    if (file.size() < 6 || std::string(file.begin() + 4, file.begin() + 6) == "09") continue;
    SCOPED_TRACE(path.string());
    const auto out = read(file);
    ASSERT_TRUE(out.has_value()) << out.error().message();
    const auto& s = out->stats;
    EXPECT_EQ(s.source_version, std::string(file.begin(), file.begin() + 6).replace(0, 2, "AC"));
    // Nothing fails; records of kinds without a builder arm yet are each reported (with the
    // list's cap entry once there are many) and counted as skipped.
    std::uint64_t not_built = 0;
    for (const auto& d : s.diagnostics) {
      if (d.code == "kind-not-built") {
        ++not_built;
        EXPECT_TRUE(d.handle.has_value()) << d.message;
      } else if (d.code == "sort-entries-dropped") {
        // Two drawings list entities in a draw-order table that they do not hold.
        const std::string id = path.parent_path().filename().string() + "/" + path.stem().string();
        using Seen = std::pair<std::string, std::optional<std::uint64_t>>;
        const Seen seen{id, d.handle};
        EXPECT_TRUE((seen == Seen{"r2000/PolyLine2D", 0x235} || seen == Seen{"r2018/contoso_Contoso_v2_Ground", 0x1BF}))
            << d.message;
      } else if (d.code.ends_with("-kept-raw")) {
        // A record whose bits do not decode is kept raw, named, and written back as a proxy.
        EXPECT_TRUE(d.handle.has_value()) << d.message;
      } else if (d.code != read_result::kLimitCode) {
        ADD_FAILURE() << d.code << ": " << d.message;
      }
    }
    EXPECT_GE(s.skipped_records, not_built);
    if (s.diagnostics.size() < read_result::kDiagnosticListCap) {
      EXPECT_EQ(s.skipped_records, not_built);
    }
    EXPECT_TRUE(s.header_read);
    EXPECT_EQ(s.sections_read, 2u);
    EXPECT_GT(s.handle_count, 10u);
    EXPECT_FALSE(out->document.classes.empty());
    ++drawings;

    const auto ref_path = testing::reference_dxf(path);
    if (ref_path.empty()) continue;
    const DxfReference ref = read_reference(ref_path);
    const auto& h = out->document.header;
    // The extents are left out: the other program recomputes them from the entities it
    // wrote (the same drawing gives the same extents in every release here).
    expect_point(ref, "$INSBASE", h.insbase.x, h.insbase.y, h.insbase.z);
    expect_point(ref, "$LIMMIN", h.limmin.x, h.limmin.y, std::nullopt);
    expect_point(ref, "$LIMMAX", h.limmax.x, h.limmax.y, std::nullopt);
    expect_real(ref, "$LTSCALE", 40, h.ltscale);
    expect_real(ref, "$TEXTSIZE", 40, h.textsize);
    expect_real(ref, "$DIMSCALE", 40, h.dimscale);
    expect_real(ref, "$DIMTXT", 40, h.dimtxt);
    expect_real(ref, "$FILLETRAD", 40, h.filletrad);
    expect_real(ref, "$PDMODE", 70, h.pdmode);
    expect_real(ref, "$LUNITS", 70, h.lunits);
    expect_real(ref, "$LUPREC", 70, h.luprec);
    expect_real(ref, "$MEASUREMENT", 70, h.measurement);
    // $HANDSEED is not compared: the other program renumbers handles when it writes (the
    // container test checks the seed against the handle map instead).
    if (!ref.classes.empty()) {
      std::vector<std::string> ours;
      for (const auto& c : out->document.classes) ours.push_back(c.dxf_name);
      std::vector<std::string> missing;
      // Classes the other program leaves out or renames (DATATABLE as ACDBDATATABLE).
      const std::vector<std::string> not_written = {"ACDBPLACEHOLDER", "LAYOUT", "DATATABLE"};
      for (const auto& n : ours)
        if (std::find(ref.classes.begin(), ref.classes.end(), n) == ref.classes.end() &&
            std::find(not_written.begin(), not_written.end(), n) == not_written.end())
          missing.push_back(n);
      EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing) << " not in " << ::testing::PrintToString(ref.classes);
    }
    ++compared;
  }
  EXPECT_GT(drawings, 100);
  EXPECT_GT(compared, 20);
}

}  // namespace
}  // namespace drevanto::io::dwg
