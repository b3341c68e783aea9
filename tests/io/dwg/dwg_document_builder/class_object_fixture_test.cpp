// The class objects of the real drawings: none is left unbuilt or raw, the view styles, sun and
// render objects are written as often as the reference DXF has them, under the same names, and
// the drawings holding them pass the strict check.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "io/dwg/dwg_reader/dwg_reader.hpp"
#include "io/dxf/writer/section_writer/document_writer.hpp"
#include "objects/associative.hpp"
#include "objects/class_object.hpp"
#include "support/dxf_scan.hpp"
#include "support/fixtures.hpp"
#include "support/scratch.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

// Every class name the class-object reader accepts.
const std::set<std::string> kClassObjectNames = {
    "LAYERFILTER", "PARTIAL_VIEWING_INDEX", "VBA_PROJECT", "SECTION_MANAGER", "SECTION_SETTINGS", "LIGHTLIST",
    "SUN", "RENDERSETTINGS", "MENTALRAYRENDERSETTINGS", "RAPIDRTRENDERSETTINGS", "GRADIENT_BACKGROUND",
    "GROUND_PLANE_BACKGROUND", "RAPIDRTRENDERENVIRONMENT", "IBL_BACKGROUND", "IMAGE_BACKGROUND",
    "SKYLIGHT_BACKGROUND", "SOLID_BACKGROUND", "RENDERENTRY", "RENDERENVIRONMENT", "RENDERGLOBAL", "ACDBMOTIONPATH",
    "MOTIONPATH", "ACDBCURVEPATH", "CURVEPATH", "ACDBPOINTPATH", "POINTPATH", "TVDEVICEPROPERTIES",
    "ACDBPOINTCLOUDDEF", "POINTCLOUDDEF", "ACDBPOINTCLOUDDEF_EX", "ACDBPOINTCLOUDDEFEX", "POINTCLOUDDEFEX",
    "ACDBPOINTCLOUDDEF_REACTOR", "POINTCLOUDDEF_REACTOR", "ACDBPOINTCLOUDDEF_REACTOR_EX",
    "POINTCLOUDDEF_REACTOR_EX", "ACDBPOINTCLOUDCOLORMAP", "POINTCLOUDCOLORMAP", "NAVISWORKSMODELDEF",
    "COORDINATION_MODEL_DEFINITION", "CONTEXTDATAMANAGER", "SUNSTUDY", "DATATABLE", "DATALINK",
    "ACDBPERSSUBENTMANAGER", "PERSUBENTMGR", "GEOMAPIMAGE", "ACDBDETAILVIEWSTYLE", "DETAILVIEWSTYLE",
    "ACDBSECTIONVIEWSTYLE", "SECTIONVIEWSTYLE", "ACMECOMMANDHISTORY", "ACMESCOPE", "ACMESTATEMGR",
    "CSACDOCUMENTOPTIONS", "ACDBVIEWREPSOURCEMGR", "ACDBVIEWREPSTANDARD", "ACDBVIEWREPORIENTATIONDEF",
    "ACDBVIEWREPORIENTATION", "ACDBVIEWREPSECTIONDEFINITION", "ACDBSYMODELSPACEVIEWSELSET", "ACDBVIEWREP",
    "ACDBVIEWREPMODELSPACESOURCE",
};

// The record names compared with the reference.
const std::set<std::string> kComparedNames = {
    "ACDBDETAILVIEWSTYLE", "ACDBSECTIONVIEWSTYLE", "SUN", "SUNSTUDY", "RENDERSETTINGS", "MENTALRAYRENDERSETTINGS",
    "RAPIDRTRENDERSETTINGS", "RENDERGLOBAL", "RENDERENVIRONMENT", "RAPIDRTRENDERENVIRONMENT", "RENDERENTRY",
    "GRADIENT_BACKGROUND", "GROUND_PLANE_BACKGROUND", "IMAGE_BACKGROUND", "SKYLIGHT_BACKGROUND", "SOLID_BACKGROUND",
};

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

struct Pair {
  std::string code;
  std::string value;
};

std::vector<Pair> pairs_of(const std::string& text) {
  std::vector<Pair> out;
  std::istringstream in(text);
  std::string code, value;
  auto trim = [](std::string& s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.pop_back();
    s.erase(0, s.find_first_not_of(' '));
  };
  while (std::getline(in, code) && std::getline(in, value)) {
    trim(code);
    trim(value);
    out.push_back({code, value});
  }
  return out;
}

// The compared OBJECTS records: record name -> the description of each (group 3 after the
// model-documentation marker for the view styles, group 1 for the render presets, else empty).
std::map<std::string, std::multiset<std::string>> compared_records(const std::vector<Pair>& pairs) {
  std::map<std::string, std::multiset<std::string>> out;
  bool objects = false;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (pairs[i].code == "2" && i > 0 && pairs[i - 1].value == "SECTION") objects = pairs[i].value == "OBJECTS";
    if (!objects || pairs[i].code != "0" || !kComparedNames.contains(pairs[i].value)) continue;
    std::string name;
    bool body = false;
    for (std::size_t k = i + 1; k < pairs.size() && pairs[k].code != "0"; ++k) {
      if (pairs[k].code == "100") body = true;
      if (body && (pairs[k].code == "3" || pairs[k].code == "1")) {
        name = pairs[k].value;
        break;
      }
    }
    out[pairs[i].value].insert(name);
  }
  return out;
}

TEST(ClassObjectFixtures, EveryClassObjectIsBuiltAndWrittenAsTheReferenceHasIt) {
  DREVANTO_REQUIRE_FIXTURES();
  std::size_t built = 0;
  std::size_t compared = 0;
  std::vector<std::filesystem::path> to_check;
  for (const auto& path : drevanto::testing::r13_to_2018_drawings()) {
    SCOPED_TRACE(path.string());
    const std::vector<std::uint8_t> bytes = drevanto::testing::file_bytes(path);
    DwgReader reader(bytes);
    reader.failsafe = true;
    auto out = reader.read();
    if (!out) continue;  // drawings that do not open are other tests' business
    for (const auto& d : out->stats.diagnostics) {
      if (d.message.find("not yet built") == std::string::npos && d.code != std::string("class-object-kept-raw"))
        continue;
      for (const auto& name : kClassObjectNames) {
        EXPECT_EQ(d.message.find(" " + name), std::string::npos) << d.code << ": " << d.message;
      }
    }
    std::size_t here = 0;
    for (const auto& [h, box] : out->document.objects) {
      // The associative route, tried first, owns the names it shares with this table.
      const auto* r = box.as<objects::StoredRecordObject>();
      if (r != nullptr && !objects::is_associative_object_name(upper(r->dxf_name.str()))) {
        EXPECT_FALSE(kClassObjectNames.contains(upper(r->dxf_name.str()))) << r->dxf_name << " kept raw at " << h;
      }
      if (box.as<objects::ClassObject>() != nullptr) ++here;
    }
    built += here;
    if (here == 0) continue;

    std::string text;
    dxf::writer::DxfTextWriter w(text);
    ASSERT_TRUE(dxf::writer::write_dxf_document(w, out->document, out->document.version));
    const auto written = compared_records(pairs_of(text));
    const auto ref_path = drevanto::testing::reference_dxf(path);
    if (ref_path.empty()) continue;
    // A reference written by a later release holds objects the drawing itself does not.
    if (out->document.version < DxfVersion::AC1018) continue;
    EXPECT_EQ(written, compared_records(pairs_of(drevanto::testing::read_text_file(ref_path))));
    ++compared;
    if (to_check.size() < 2 && !written.empty()) to_check.push_back(path);
  }
  EXPECT_GT(built, 0u);
  EXPECT_GT(compared, 0u);

  if (!drevanto::testing::dxf_checker_available()) GTEST_SKIP() << "dxf-check or python3-ezdxf not installed";
  for (const auto& path : to_check) {
    SCOPED_TRACE(path.string());
    // Through the converter, so that its passes and the writer's mend run as in use.
    const drevanto::testing::ScratchDir scratch("classobj-check");
    const auto& dir = scratch.path();
    std::filesystem::create_directories(dir);
    const std::string name = path.parent_path().filename().string() + "-" + path.stem().string();
    const auto converted = dir / (name + "-converted.dxf");
    const std::string cmd = std::string(DREVANTO_CLI_PATH) + " -o " + converted.string() + " " + path.string() +
                            " > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    const auto run = drevanto::testing::check_dxf_text(drevanto::testing::read_text_file(converted), dir, name, true);
    EXPECT_EQ(run.status, 0) << run.report;
  }
}

// The body of the first OBJECTS record named `name` (any letter case), from its group 70 on, with
// handle values blanked (the reference numbers its handles anew) and the owned handles collected.
std::vector<Pair> data_table_body(const std::vector<Pair>& pairs, std::vector<std::string>* owned) {
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (pairs[i].code != "0" || (upper(pairs[i].value) != "DATATABLE" && upper(pairs[i].value) != "ACDBDATATABLE"))
      continue;
    std::vector<Pair> out;
    bool body = false;
    for (std::size_t k = i + 1; k < pairs.size() && pairs[k].code != "0"; ++k) {
      body = body || pairs[k].code == "70";
      if (!body) continue;
      if (pairs[k].code == "360" || pairs[k].code == "331") {
        if (owned != nullptr) owned->push_back(pairs[k].value);
        out.push_back({pairs[k].code, "#"});
      } else {
        out.push_back(pairs[k]);
      }
    }
    return out;
  }
  return {};
}

// The data tables of the drawings that hold one, with columns of the objects they own (type 6):
// each is built, written with the reference's groups (cell by cell), and the records it owns are
// written too instead of being left out for a missing owner.
TEST(ClassObjectFixtures, DataTablesAndTheRecordsTheyOwnAreWritten) {
  DREVANTO_REQUIRE_FIXTURES();
  std::size_t tables = 0;
  for (const auto& path : drevanto::testing::r13_to_2018_drawings()) {
    const std::string id = path.parent_path().filename().string() + "/" + path.stem().string();
    if (id != "r13/example_r13" && id != "r14/example_r14" && id != "r2000/TS1") continue;
    SCOPED_TRACE(id);
    const std::vector<std::uint8_t> bytes = drevanto::testing::file_bytes(path);
    DwgReader reader(bytes);
    reader.failsafe = true;
    auto out = reader.read();
    ASSERT_TRUE(out.has_value());
    const objects::DataTable* table = nullptr;
    for (const auto& [h, box] : out->document.objects) {
      if (const auto* c = box.as<objects::ClassObject>())
        if (const auto* t = std::get_if<objects::DataTable>(&c->data.value)) table = t;
      const auto* raw = box.as<objects::StoredRecordObject>();
      EXPECT_TRUE(raw == nullptr || upper(raw->dxf_name.str()).find("DATATABLE") == std::string::npos) << "raw at " << h;
    }
    ASSERT_NE(table, nullptr);
    ++tables;
    EXPECT_TRUE(table->validate().has_value());
    ASSERT_FALSE(table->columns.empty());
    EXPECT_EQ(table->columns.back().value_type, 6);

    std::string text;
    dxf::writer::DxfTextWriter w(text);
    dxf::writer::DocumentWriteReport report;
    // Releases 13 and 14 carry the table as a proxy; its own layout is that of release 2000 on.
    const DxfVersion target = std::max(out->document.version, DxfVersion::AC1015);
    ASSERT_TRUE(dxf::writer::write_dxf_document(w, out->document, target, &report));
    for (const auto& o : report.left_out_objects)
      EXPECT_TRUE(o.name != "XRECORD" && upper(o.name).find("DATATABLE") == std::string::npos)
          << o.name << " " << std::hex << o.handle << ": " << o.reason;
    const auto pairs = pairs_of(text);
    std::vector<std::string> owned;
    const auto written = data_table_body(pairs, &owned);
    ASSERT_FALSE(written.empty());
    std::set<std::string> xrecords;
    for (std::size_t i = 0; i + 1 < pairs.size(); ++i)
      if (pairs[i].code == "0" && pairs[i].value == "XRECORD" && pairs[i + 1].code == "5") xrecords.insert(pairs[i + 1].value);
    for (const auto& h : owned) EXPECT_TRUE(xrecords.contains(h)) << "owned record " << h << " not written";

    // The references of the release-13 and -14 drawings leave the table out; TS1's has it.
    const auto ref_path = drevanto::testing::reference_dxf(path);
    if (ref_path.empty()) continue;
    const auto ref = data_table_body(pairs_of(drevanto::testing::read_text_file(ref_path)), nullptr);
    if (!ref.empty()) {
      ASSERT_EQ(written.size(), ref.size());
      for (std::size_t i = 0; i < ref.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(written[i].code, ref[i].code);
        EXPECT_EQ(written[i].value, ref[i].value);
      }
    }
  }
  if (tables == 0) GTEST_SKIP() << "the drawings with data tables are not beside the source tree";
}

}  // namespace
}  // namespace drevanto::io::dwg
