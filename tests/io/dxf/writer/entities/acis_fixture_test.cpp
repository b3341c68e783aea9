// The ACIS payloads of the fixture drawings: codec round trips, damaged payloads, the written
// 3DSOLID/REGION/BODY records against the reference DXF and against an independent ACIS reader.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <unistd.h>
#include <string>
#include <vector>

#include "entities/acis/dxf_text.hpp"
#include "entities/acis/parser.hpp"
#include "entities/acis/sab_reader.hpp"
#include "entities/acis/sab_writer.hpp"
#include "entities/acis/writer.hpp"
#include "entities/all_entities.hpp"
#include "io/dwg/dwg_reader/dwg_reader.hpp"
#include "io/dxf/writer/section_writer/document_writer.hpp"
#include "io/dxf/writer/section_writer/entities/acis_entities.hpp"
#include "support/fixtures.hpp"

namespace drevanto::io::dxf::writer::DREVANTO_TEST_FILE_ID {
namespace {

namespace acis = entities::acis;
using Bytes = std::vector<std::uint8_t>;

// The result points into the entity and is good only while that entity lives; null means the kind
// carries no model. Each cast relies on kind() naming the entity's real type, so a new case needs
// the matching class.
const entities::AcisData* acis_of(const entities::Entity& e) {
  switch (e.kind()) {
    case entities::EntityType::Region: return &static_cast<const entities::Region&>(e).acis;
    case entities::EntityType::Solid3D: return &static_cast<const entities::Solid3D&>(e).acis;
    case entities::EntityType::Body: return &static_cast<const entities::Body&>(e).acis;
    case entities::EntityType::Surface: return &static_cast<const entities::Surface&>(e).acis;
    default: return nullptr;
  }
}

// payloads point into the entities of doc, so they last only as long as that document. Entities
// are held through pointers, so moving a Drawing leaves them where they are; the payloads of a
// copy would still refer to the source's entities.
struct Drawing {
  std::filesystem::path path;
  document::CadDocument doc;
  std::vector<const entities::AcisData*> payloads;
};

// The drawings that hold ACIS-carrying entities, each read once for every test of this file.
const std::vector<Drawing>& acis_drawings() {
  // Filled by the first call and kept until the process ends, which keeps the payload pointers
  // good across tests.
  static const std::vector<Drawing> drawings = [] {
    std::vector<Drawing> out;
    for (const auto& path : drevanto::testing::r13_to_2018_drawings()) {
      const Bytes bytes = drevanto::testing::file_bytes(path);
      io::dwg::DwgReader reader(bytes);
      reader.failsafe = true;
      auto read = reader.read();
      // A drawing that does not read even in failsafe mode is passed over without a count; these
      // tests judge models, not the drawing reader.
      if (!read) continue;
      Drawing d{path, std::move(read->document), {}};
      // Collected only after the document has moved into d, so the pointers are taken from the
      // document that is kept.
      for (const auto& e : d.doc.entities)
        if (const auto* a = e ? acis_of(*e) : nullptr) d.payloads.push_back(a);
      if (!d.payloads.empty()) out.push_back(std::move(d));
    }
    return out;
  }();
  return drawings;
}

std::string write_dxf(const document::CadDocument& doc, DxfVersion v) {
  std::string out;
  // The encoding follows from the drawing's code page together with the target version, so the
  // version here must be the one passed to write_dxf_document.
  DxfTextWriter w(out, output_encoding(doc.header.dwgcodepage, v));
  const WriteResult r = write_dxf_document(w, doc, v);
  EXPECT_TRUE(r) << (r ? "" : r.error().message());
  return out;
}

// Record names of the ENTITIES and BLOCKS sections of DXF text, counted.
std::map<std::string, int> entity_counts(std::istream& in) {
  std::map<std::string, int> out;
  std::string code, value, section;
  bool name_next = false;
  // getline leaves the CR in place and codes are padded on the left, so "  0\r" has to become "0"
  // before it can be compared. For a blank line the loop has already emptied s, and erase(0, npos)
  // then does nothing.
  const auto trim = [](std::string& s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.pop_back();
    s.erase(0, s.find_first_not_of(' '));
  };
  // DXF text alternates code and value lines, so two lines are read per round. A code line without
  // its value ends the loop.
  while (std::getline(in, code) && std::getline(in, value)) {
    trim(code);
    trim(value);
    // The section name is the first code 2 after 0=SECTION. Later 2 groups, such as block names,
    // are ignored because name_next is false by then.
    if (name_next && code == "2") {
      section = value;
      name_next = false;
    } else if (code == "0") {
      // Each 0 group sets the flag anew. ENDSEC clears the section before anything can be counted,
      // and SECTION itself arrives while no section is open, so neither ends up in the counts.
      name_next = value == "SECTION";
      if (value == "ENDSEC") section.clear();
      else if (section == "ENTITIES" || section == "BLOCKS") ++out[value];
    }
  }
  return out;
}

TEST(AcisFixtures, EveryPayloadRoundTripsThroughTheModel) {
  DREVANTO_REQUIRE_FIXTURES();
  std::size_t sat = 0, sab = 0;
  for (const Drawing& d : acis_drawings()) {
    for (const entities::AcisData* a : d.payloads) {
      SCOPED_TRACE(d.path.string());
      if (a->is_sab && !a->sab_data.empty()) {
        const auto r = acis::SabReader::read_with_consumed(a->sab_data);
        ASSERT_TRUE(r.has_value());
        const auto again = acis::SabWriter::write(r->document);
        ASSERT_TRUE(again.has_value());
        // The stored array may run on past the end of the model. Only the bytes that the reader
        // consumed belong to it, so the comparison is cut there.
        const Bytes original(a->sab_data.begin(), a->sab_data.begin() + static_cast<std::ptrdiff_t>(r->consumed));
        EXPECT_EQ(*again, original) << "SAB of " << original.size() << " bytes";
        ++sab;
      } else if (!a->sat_text.empty()) {
        const auto doc = acis::SatParser::parse(a->sat_text);
        ASSERT_TRUE(doc.has_value()) << doc.error().message;
        // Source numbers carry 17 digits and padded header lines, which the writer's shortest
        // forms do not repeat: the check is that the written text reads back to the same text.
        const std::string text = entities::AcisData::strip_sat_terminator(acis::SatWriter::write(*doc));
        const auto again = acis::SatParser::parse(text);
        ASSERT_TRUE(again.has_value());
        // Parsing and writing once more must change nothing. The record count is checked as well,
        // so the two models are also compared apart from their text.
        EXPECT_EQ(acis::SatWriter::write(*again), acis::SatWriter::write(*doc));
        EXPECT_EQ(again->records.size(), doc->records.size());
        // The text model also goes through the binary writer. There is no stored SAB to compare
        // with, so the check is only that the result reads.
        const auto bin = acis::SabWriter::write(*doc);
        ASSERT_TRUE(bin.has_value());
        EXPECT_TRUE(acis::SabReader::read_with_consumed(*bin).has_value());
        ++sat;
      }
    }
  }
  // Without this a fixture set that holds no models would pass while checking nothing.
  if (sat + sab == 0) GTEST_SKIP() << "no fixture drawing holds ACIS data";
  std::printf("[acis] %zu SAT and %zu SAB payloads round-tripped\n", sat, sab);
}

TEST(AcisFixtures, R2013SolidsTakeTheirModelFromTheDataStorageSection) {
  DREVANTO_REQUIRE_FIXTURES();
  std::size_t newer = 0;
  for (const Drawing& d : acis_drawings()) {
    if (d.doc.version < DxfVersion::AC1027) continue;
    SCOPED_TRACE(d.path.string());
    for (const auto& e : d.doc.entities) {
      const auto* a = acis_of(*e);
      // Only entities flagged as having their model in the data-storage section are tested; others
      // in the same drawing may carry none.
      if (a == nullptr || !e->common().has_ds_data) continue;
      ++newer;
      EXPECT_TRUE(a->is_sab);
      ASSERT_FALSE(a->sab_data.empty()) << "handle " << e->handle();
      EXPECT_TRUE(acis::SabReader::read_with_consumed(a->sab_data).has_value());
    }
    // Checked once per drawing, even when none of its entities carries the flag.
    EXPECT_TRUE(d.doc.acds_pending_handles.empty());
  }
  if (newer == 0) GTEST_SKIP() << "no R2013+ fixture keeps solids in its data-storage section";
}

TEST(AcisFixtures, WrittenRecordsMatchTheReferenceCounts) {
  DREVANTO_REQUIRE_FIXTURES();
  std::size_t compared = 0;
  for (const Drawing& d : acis_drawings()) {
    SCOPED_TRACE(d.path.string());
    // An AC1009 drawing is written as AC1012; the others keep their own version, so that the
    // counts can be set against a reference of the same drawing.
    const std::string dxf = write_dxf(d.doc, d.doc.version == DxfVersion::AC1009 ? DxfVersion::AC1012 : d.doc.version);
    std::istringstream ours_in(dxf);
    auto ours = entity_counts(ours_in);
    std::map<std::string, int> built;
    // Surfaces are left out of this count. doc.entities is not split by block here, which is why
    // entity_counts adds up the BLOCKS and ENTITIES sections together.
    for (const auto& e : d.doc.entities)
      if (e->kind() != entities::EntityType::Surface && acis_of(*e)) ++built[std::string(e->type_name())];
    // operator[] gives 0 for a record name that was never written, so a missing kind shows up as 0
    // against n.
    for (const auto& [kind, n] : built) EXPECT_EQ(ours[kind], n) << kind;
    if (d.doc.version >= DxfVersion::AC1027) {
      EXPECT_NE(dxf.find("ACDSDATA"), std::string::npos);
    }
    const auto ref_path = drevanto::testing::reference_dxf(d.path);
    // A drawing without a reference has had its own counts checked above, but does not add to
    // compared.
    if (ref_path.empty()) continue;
    std::ifstream ref_in(ref_path, std::ios::binary);
    auto ref = entity_counts(ref_in);
    for (const char* kind : {"3DSOLID", "REGION", "BODY"}) EXPECT_EQ(ours[kind], ref[kind]) << kind;
    ++compared;
  }
  if (acis_drawings().empty()) GTEST_SKIP() << "no fixture drawing holds ACIS data";
  // If there are drawings, at least one must have had a reference; otherwise the comparison above
  // never ran.
  EXPECT_GT(compared, 0u);
}

// Independent check: Debian's ezdxf loads the bodies we write and meshes them.
TEST(AcisFixtures, AnIndependentAcisReaderLoadsTheWrittenBodies) {
  DREVANTO_REQUIRE_FIXTURES();
  // The system interpreter comes first because that is where Debian's package installs its
  // modules; another python3 on the PATH may not see them.
  const char* python = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  if (std::system((std::string(python) + " -c 'import ezdxf.acis.api' >/dev/null 2>&1").c_str()) != 0)
    GTEST_SKIP() << "python3-ezdxf is not installed (scripts/setup installs it)";
  // The process id keeps test processes that run at the same time out of each other's files.
  const auto dir = std::filesystem::temp_directory_path() / ("acis_e2e_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // Exceptions are caught per entity, so one bad body does not hide the rest. Summing the faces
  // makes the meshing really run; the sum itself is not used. The exit status is 1 for any failure
  // and also when no body was found, so an empty run cannot pass.
  const std::string script = R"(
import sys, ezdxf
from ezdxf.acis import api as acis
bad = 0; n = 0
for path in sys.argv[1:]:
    doc = ezdxf.readfile(path)
    for e in doc.entitydb.values():
        if e.dxftype() not in ('3DSOLID', 'REGION', 'BODY'):
            continue
        n += 1
        try:
            bodies = acis.load_dxf(e)
            faces = sum(len(m.faces) for b in bodies for m in acis.mesh_from_body(b))
            if not bodies:
                raise ValueError('no body')
        except Exception as x:
            bad += 1
            print(path, e.dxftype(), e.dxf.handle, repr(x))
print('checked', n, 'failed', bad)
sys.exit(1 if bad or n == 0 else 0)
)";
  // The temporary stream closes at the end of the statement, so the script is complete on disk
  // before Python starts.
  std::ofstream(dir / "check.py") << script;
  std::string args;
  std::size_t files = 0;
  std::size_t old_models = 0;
  for (const Drawing& d : acis_drawings()) {
    // ezdxf reads SAT text from ACIS 4 on (R2000 to R2010) and SAB from ACDSDATA (R2013 on); it
    // fails on the ACIS 1.6 models of the release 13/14 drawings in their reference files too.
    const bool before_acis_4 = std::ranges::any_of(d.payloads, [](const entities::AcisData* a) {
      if (a->is_sab) return false;
      // The text may still be in its stored, transformed form.
      std::string head = a->sat_text.substr(0, a->sat_text.find(' '));
      // A head that does not begin with a digit is taken as the transformed form and decoded
      // before the number is read.
      if (!head.empty() && (head[0] < '0' || head[0] > '9')) head = acis::decode_dxf_acis_text(head);
      // The version is 100 times the major number plus the minor: 1.6 is 106 and 4.0 is 400.
      // strtol gives 0 for an empty or non-numeric head, so a payload with neither form of model
      // counts as old too.
      return std::strtol(head.c_str(), nullptr, 10) < 400;
    });
    if (before_acis_4) {
      ++old_models;
      continue;
    }
    // Older drawings are raised to AC1015, the first release whose SAT text ezdxf reads.
    const DxfVersion v = d.doc.version < DxfVersion::AC1015 ? DxfVersion::AC1015 : d.doc.version;
    // The folder name is part of the file name because drawings in different folders can share a
    // stem and would overwrite each other.
    const auto out = dir / (d.path.parent_path().filename().string() + "_" + d.path.stem().string() + ".dxf");
    std::ofstream(out, std::ios::binary) << write_dxf(d.doc, v);
    args += " '" + out.string() + "'";
    ++files;
  }
  if (files == 0) GTEST_SKIP() << "no fixture drawing holds ACIS data of release 4 or later";
  // Guards the filter above: if it began to set aside more drawings, the test would go on passing
  // while checking fewer bodies.
  EXPECT_LE(old_models, 2u) << "only the release 13/14 examples hold pre-7 models";
  // Both output streams go to the log, so the failure message can show the script's lines as well
  // as a Python traceback.
  const std::string cmd = std::string(python) + " '" + (dir / "check.py").string() + "'" + args + " > '" +
                          (dir / "log.txt").string() + "' 2>&1";
  const int rc = std::system(cmd.c_str());
  std::ifstream log(dir / "log.txt");
  const std::string text((std::istreambuf_iterator<char>(log)), {});
  EXPECT_EQ(rc, 0) << text;
  // The log is already held in text, and EXPECT does not return, so the directory is removed after
  // a failed check too.
  std::filesystem::remove_all(dir);
}

// Damaged payloads: truncations and flipped bytes cost only that payload, never the process.
TEST(AcisFixtures, MutatedPayloadsFailCleanly) {
  DREVANTO_REQUIRE_FIXTURES();
  std::vector<std::string> sats;
  std::vector<Bytes> sabs;
  for (const Drawing& d : acis_drawings())
    for (const entities::AcisData* a : d.payloads) {
      // Empty payloads must stay out, since rng() % m.size() would divide by zero. At most six of
      // each form, under 16384 bytes, bound the work to 12 * 250 = 3000 runs.
      if (!a->sat_text.empty() && a->sat_text.size() < 16384 && sats.size() < 6) sats.push_back(a->sat_text);
      if (!a->sab_data.empty() && a->sab_data.size() < 16384 && sabs.size() < 6) sabs.push_back(a->sab_data);
    }
  if (sats.empty() && sabs.empty()) GTEST_SKIP() << "no fixture drawing holds ACIS data";
  // The fixed seed gives the same sequence of mutations on each run over the same payloads, so a
  // failure can be repeated.
  std::mt19937 rng(19);
  const auto start = std::chrono::steady_clock::now();
  std::size_t runs = 0, failed = 0;
  constexpr std::size_t kPerPayload = 250;
  for (const std::string& s : sats) {
    for (std::size_t k = 0; k < kPerPayload; ++k, ++runs) {
      std::string m = s;
      const std::size_t at = rng() % m.size();
      // Four kinds of damage in turn: a cut, which leaves an empty text when at is 0; one replaced
      // byte; the smallest 32-bit integer put in as an extra token; and an @ length too large for
      // 64 bits.
      switch (k % 4) {
        case 0: m.resize(at); break;
        case 1: m[at] = static_cast<char>(rng()); break;
        case 2: m.insert(at, "-2147483648 "); break;
        default: m.insert(at, "@99999999999999999999 "); break;
      }
      const auto doc = acis::SatParser::parse(m);
      if (!doc) {
        // Rejection is as good as success here. What must not happen is a crash, so neither
        // outcome is asserted.
        ++failed;
        continue;
      }
      // Whatever parsed writes out in both forms.
      (void)acis::SatWriter::write(*doc);
      (void)acis::SabWriter::write(*doc);
      // Takes the damaged text itself, not the parsed document, so geometry_centre has to cope
      // with it from the start.
      entities::AcisData a;
      a.sat_text = m;
      (void)a.geometry_centre();
    }
  }
  for (const Bytes& b : sabs) {
    for (std::size_t k = 0; k < kPerPayload; ++k, ++runs) {
      Bytes m = b;
      const std::size_t at = rng() % m.size();
      // Every third run cuts the payload and the others flip a single bit: of 250 runs, k = 0, 3,
      // ... 249 makes 84 cuts and 166 flips.
      if (k % 3 == 0) m.resize(at);
      else m[at] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
      const auto r = acis::SabReader::read_with_consumed(m);
      if (!r) {
        ++failed;
        continue;
      }
      // The round-trip test slices the stored bytes at consumed, so a larger value would put its
      // iterator past the end.
      EXPECT_LE(r->consumed, m.size());
      (void)acis::SatWriter::write(r->document);
      (void)acis::SabWriter::write(r->document);
    }
  }
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The number rejected and the time are printed for the reader and not checked.
  std::printf("[acis] %zu mutated payloads, %zu rejected, %.1f s\n", runs, failed, secs);
  EXPECT_GT(runs, 0u);
}

}  // namespace
}  // namespace drevanto::io::dxf::writer
