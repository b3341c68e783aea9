// The dynamic-block objects of a real drawing: every record decodes, is written once, and every
// handle it holds names a record of the output (or is 0); the output passes the strict checker.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string_view>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "cli/conversion_support.hpp"
#include "io/dwg/dwg_reader/dwg_reader.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/dynamic_block.hpp"
#include "io/dxf/writer/section_writer/name_rules.hpp"
#include "objects/all.hpp"
#include "support/dxf_scan.hpp"
#include "support/fixtures.hpp"

namespace drevanto::testing::DREVANTO_TEST_FILE_ID {
namespace {

// Dynblocks holds visibility states; the fittings drawing holds constraint parameters, lookup
// actions and user parameters.
constexpr const char* kDrawings[] = {"r2018/Dynblocks.dwg", "r2018/civil3dtools_T0_fittings.dwg"};

// Whether the dynamic-block reader claims the class name (read over zeros, so it always stops).
bool is_dynamic_block_class(const std::string& name) {
  // Only the presence of a result matters, as it tells whether the name is known; whatever was
  // decoded from the 64 zero bytes is dropped.
  auto r = io::dwg::DwgMergedReader::for_section(io::dwg::DwgBitReader::from_bytes(
      std::vector<std::uint8_t>(64, 0), io::dwg::DwgVersion::AC24, DxfVersion::AC1032));
  return io::dwg::read_dynamic_block_data(r, name).has_value();
}

// Takes the drawing through two routes and compares them. DwgReader first loads it in this process
// and the dynamic-block objects are tallied by record name; then the program converts the same
// file and the scanned output is tallied the same way. Failed assertions return from this function
// alone, so the next drawing still gets its turn.
void check_drawing(const char* name) {
  SCOPED_TRACE(name);
  const auto path = fixtures_dir() / name;
  if (!std::filesystem::exists(path)) {
    std::printf("%s not in the fixture folder, skipped\n", name);
    return;
  }
  const std::vector<std::uint8_t> bytes = file_bytes(path);
  io::dwg::DwgReader reader(bytes);
  reader.failsafe = true;
  auto read = reader.read();
  ASSERT_TRUE(read) << read.error().message();
  const document::CadDocument& doc = read->document;

  // What the document holds, by record name as the writer names it.
  std::map<std::string, std::size_t> expected;
  // Handles of the decoded dynamic-block objects, later matched against the diagnostics. Objects
  // the writer cannot restore are in here too, though they are left out of expected.
  std::set<Handle> own;
  std::size_t visibility = 0;
  for (const auto& [h, box] : doc.objects) {
    if (const auto* d = box.as<objects::DynamicBlockData>()) {
      EXPECT_TRUE(objects::has_declared_shape(d->data)) << d->dxf_name;
      own.insert(h);
      // Visibility parameters can arrive here or as the separate type in the next branch. Both add
      // to one name because the output does not tell them apart: one here and two there must give
      // three records.
      if (!io::dxf::writer::is_unrestorable_assoc_object(d->dxf_name))
        ++expected[d->data.kind == objects::DynamicBlockKind::VisibilityParameter ? "BLOCKVISIBILITYPARAMETER"
                                                                                 : d->dxf_name.str()];
    } else if (const auto* p = box.as<objects::BlockVisibilityParameter>()) {
      own.insert(h);
      ++visibility;
      ++expected["BLOCKVISIBILITYPARAMETER"];
      EXPECT_NE(doc.block_visibility_parameters.find(h), nullptr);
      // A state shows entities of the parameter's own set.
      const std::set<Handle> all(p->entity_handles.begin(), p->entity_handles.end());
      for (const auto& s : p->states)
        for (const Handle e : s.entity_handles()) EXPECT_TRUE(all.contains(e)) << s.name;
    } else if (const auto* raw = box.as<objects::StoredRecordObject>()) {
      // An object of a class the dynamic-block reader knows must not end up as a stored raw
      // record, as that would mean it was not decoded.
      EXPECT_FALSE(is_dynamic_block_class(raw->dxf_name.str())) << "kept raw: " << raw->dxf_name;
    }
  }
  // Without this, a drawing that yielded no such objects would satisfy the per-object checks
  // without testing anything.
  ASSERT_GT(own.size(), 0u);
  if (std::string_view(name).find("Dynblocks") != std::string_view::npos) { EXPECT_GT(visibility, 0u); }
  // The index operator adds a zero entry when the name is missing. That fails here and again in
  // the final comparison, where counted has no such entry.
  EXPECT_GT(expected["ACAD_EVALUATION_GRAPH"], 0u);
  for (const auto& d : read->stats.diagnostics) {
    if (d.handle) { EXPECT_FALSE(own.contains(*d.handle)) << d.message; }
    EXPECT_EQ(d.message.find("132:"), std::string::npos) << d.message;
    EXPECT_EQ(d.message.find("133:"), std::string::npos) << d.message;
  }

  ScratchDir scratch("dynblock");
  const std::string out = scratch.file("dynblocks.dxf");
  const ProgramRun run = convert(path, out, scratch.path().string());
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const DxfScan scan = scan_dxf_file(out);
  ASSERT_TRUE(scan.ok()) << scan.error;
  // Collected over the whole file before any reference is checked, since a record may refer to one
  // that comes later.
  std::set<Handle> defined;
  for (const DxfRecord& r : scan.records)
    if (r.handle) defined.insert(*r.handle);
  std::map<std::string, std::size_t> counted;
  for (const DxfRecord& r : scan.records) {
    // Record types that expected does not name are passed over, so other objects in the section do
    // not disturb the tally.
    if (r.section != "OBJECTS" || !expected.contains(r.type)) continue;
    ++counted[r.type];
    // Both lists are checked, so references the scanner sets apart as loose must resolve as well.
    for (const auto* list : {&r.refs, &r.loose})
      for (const DxfHandleRef& ref : *list)
        EXPECT_TRUE(ref.handle == 0 || defined.contains(ref.handle))
            << r.type << " line " << r.line << " group " << ref.code << " names " << std::hex << ref.handle;
  }
  // Compares names and counts together: a lost type, a dropped record or one written twice makes
  // the maps differ.
  EXPECT_EQ(counted, expected);

  // The checker is optional; without it the function ends here, after its own checks have run.
  if (!dxf_checker_available()) return;
  const ProgramRun check =
      run_program("/usr/bin/python3", {dxf_check_tool().string(), "--strict", out}, scratch.path().string());
  EXPECT_EQ(check.status, 0) << check.out << check.err;
}

TEST(DynamicBlockFixture, ObjectsDecodeWriteAndResolve) {
  DREVANTO_REQUIRE_FIXTURES();
  for (const char* name : kDrawings) check_drawing(name);
}

}  // namespace
}  // namespace drevanto::testing
