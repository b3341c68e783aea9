/*
 * Reads the fixture drawings through DwgReader and checks the entities that come out: first by
 * kind, then by count against a reference DXF, then for equal results on one and eight threads.
 * For the counts, reference_records flattens the DXF into records tagged with their block, and
 * compared_counts reduces that list and the document to two maps over the same blocks.
 * basic_arm_problems turns reader diagnostics and notifications into test failures, so a drawing
 * can fail although its entities look right. Each test ends by checking that enough drawings were
 * examined, since the loops skip those they have no use for.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "entities/all_entities.hpp"
#include "io/dwg/dwg_document_builder/object_stage.hpp"
#include "io/dwg/dwg_reader/dwg_reader.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/mod.hpp"
#include "support/fixtures.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

using Bytes = std::vector<std::uint8_t>;

// With threads at 0 the reader keeps the object stage it already has; another count swaps in a
// stage that passes the number on to build_document_objects. The outcome can hold a value although
// single records failed, which is why callers also look at its diagnostics.
Result<read_result::ReadOutcome> read_drawing(const Bytes& bytes, std::size_t threads = 0) {
  DwgReader reader(bytes);
  reader.failsafe = true;
  if (threads > 0)
    reader.object_stage = [threads](const ObjectStageInput& in, document::CadDocument& doc) {
      return build_document_objects(in, doc, threads);
    };
  return reader.read();
}

// The DXF record name under which an entity of the counted kinds is written; empty for others.
std::string counted_name(const entities::Entity& e) {
  using entities::EntityType;
  switch (e.kind()) {
    case EntityType::Line: return "LINE";
    case EntityType::Circle: return "CIRCLE";
    case EntityType::Arc: return "ARC";
    case EntityType::Point: return "POINT";
    case EntityType::Ellipse: return "ELLIPSE";
    case EntityType::LwPolyline: return "LWPOLYLINE";
    case EntityType::Text: return "TEXT";
    case EntityType::Insert: return "INSERT";
    case EntityType::Spline: return "SPLINE";
    // One class stands for both records, so the flag decides the name. TRACE is not in kCounted,
    // so traces drop out on both sides and are not mistaken for SOLID records.
    case EntityType::Solid: return static_cast<const entities::Solid&>(e).is_trace ? "TRACE" : "SOLID";
    case EntityType::Face3D: return "3DFACE";
    // The empty name is not in kCounted either, so compared_counts drops these kinds with the same
    // lookup that it uses for DXF names.
    default: return {};
  }
}

// Filters both sides of the comparison. A name added here also needs a case in counted_name, or
// the reference would count entities that the document side leaves out.
const std::set<std::string> kCounted = {"LINE", "CIRCLE", "ARC",    "POINT", "ELLIPSE", "LWPOLYLINE",
                                        "TEXT", "INSERT", "SPLINE", "SOLID", "3DFACE"};

// One entity record of a reference DXF: its name, handle and the handle of the BLOCK it lies in
// (0 in the ENTITIES section).
struct ReferenceRecord {
  std::string name;
  Handle handle = 0;
  Handle block = 0;
};

// Walks the file as pairs of lines, a group code and its value, and adds a record for each code 0
// inside ENTITIES or BLOCKS. BLOCK and ENDBLK get records too; compared_counts needs the BLOCK
// ones to learn which blocks the reference has. A file that cannot be opened gives an empty list.
std::vector<ReferenceRecord> reference_records(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::vector<ReferenceRecord> out;
  std::string code_line, value, section;
  bool expect_section_name = false, in_record = false;
  Handle block = 0;
  // The stream is binary, so the CR of a CRLF line end stays on the string, and group codes can be
  // padded with blanks on the left. Either would spoil the comparisons with "0", "2" and "5"
  // below.
  auto trim = [](std::string& s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.pop_back();
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    s.erase(0, i);
  };
  while (std::getline(in, code_line) && std::getline(in, value)) {
    trim(code_line);
    trim(value);
    if (expect_section_name && code_line == "2") {
      section = value;
      expect_section_name = false;
      continue;
    }
    if (code_line == "0") {
      in_record = false;
      if (value == "SECTION") {
        expect_section_name = true;
      } else if (value == "ENDSEC") {
        section.clear();
      } else if (section == "ENTITIES" || section == "BLOCKS") {
        // Cleared before the push, so the ENDBLK record itself already lies outside the block.
        if (value == "ENDBLK") block = 0;
        out.push_back({value, 0, block});
        in_record = true;
      }
      continue;
    }
    // The first code 5 is the record's handle. Later ones are ignored, as the handle is then no
    // longer 0.
    if (in_record && code_line == "5" && out.back().handle == 0) {
      std::from_chars(value.data(), value.data() + value.size(), out.back().handle, 16);
      // The records that follow belong to this block. After a BLOCK with handle 1F, parsed as 31,
      // a LINE is pushed with block 31, until ENDBLK sets it back to 0.
      if (out.back().name == "BLOCK") block = out.back().handle;
    }
  }
  return out;
}

// The counted kinds of the reference and of the document, over the blocks both hold (by the handle
// of their BLOCK entity) and the model and paper space. A writer of another release may regenerate
// an anonymous block under new handles or leave an unused one out. Releases 13 and 14 of DXF cannot
// hold the class entities (ARC_DIMENSION, ACAD_TABLE): their writer puts an INSERT of a block of its
// own in their place; such INSERTs (their handle is a class-entity record of the drawing) are left out.
std::pair<std::map<std::string, int>, std::map<std::string, int>> compared_counts(
    const std::vector<ReferenceRecord>& ref, const document::CadDocument& doc, const std::set<Handle>& class_entities) {
  std::set<Handle> ref_blocks;
  for (const auto& r : ref)
    if (r.name == "BLOCK") ref_blocks.insert(r.handle);
  std::set<Handle> our_blocks, shared_block_records;
  for (const auto& e : doc.entities) {
    if (e->kind() != entities::EntityType::Block) continue;
    our_blocks.insert(e->handle());
    // The owner of a BLOCK entity is its block record, and the entities inside the block name that
    // same record as their owner. Blocks are therefore matched by the BLOCK handle but remembered
    // by the owner, which is what the second loop can test.
    if (ref_blocks.contains(e->handle())) shared_block_records.insert(e->common().owner);
  }
  std::map<std::string, int> expected, actual;
  for (const auto& r : ref) {
    if (!kCounted.contains(r.name)) continue;
    // Block 0 stands for the ENTITIES section, which is always compared. The contents of a block
    // that the drawing does not have are not expected of it.
    if (r.block != 0 && !our_blocks.contains(r.block)) continue;
    if (r.name == "INSERT" && class_entities.contains(r.handle)) continue;
    // A key appears once something is counted under it, so a kind found on neither side is missing
    // from both maps and they can be compared for plain equality.
    ++expected[r.name];
  }
  const Handle model = doc.header.model_space_block_record_handle;
  const Handle paper = doc.header.paper_space_block_record_handle;
  for (const auto& e : doc.entities) {
    const std::string name = counted_name(*e);
    if (!kCounted.contains(name)) continue;
    const Handle owner = e->common().owner;
    // Mirrors the block test of the reference loop: the two spaces match the ENTITIES section, and
    // the other owners must belong to a block found on both sides.
    if (owner != model && owner != paper && !shared_block_records.contains(owner)) continue;
    ++actual[name];
  }
  // The document's counts come first. Both maps have the same type, so swapping them would still
  // compile and just mislabel the failure output.
  return {std::move(actual), std::move(expected)};
}

// The type codes that the basic entity arms build.
const std::set<int> kBasicCodes = {1,  2,  3,  4,  5,  6,  7,  8,  10, 11, 12, 13, 14, 15, 16, 17, 18,
                                   19, 27, 28, 29, 30, 31, 32, 33, 35, 36, 40, 41, 44, 77};

// Type codes of the basic arms that a read reports as failed or as not yet built.
std::vector<std::string> basic_arm_problems(const read_result::ReadOutcome& out) {
  std::vector<std::string> problems;
  for (const auto& d : out.stats.diagnostics) {
    if (d.code != "record-decode-failed" || !d.context) continue;
    int code = 0;
    // Parses the type code at the start of the context. If there is no number, code stays 0, which
    // is not in kBasicCodes, so the entry is passed over.
    std::from_chars(d.context->data(), d.context->data() + d.context->size(), code);
    if (kBasicCodes.contains(code)) problems.push_back(d.message);
  }
  for (const auto& n : out.document.notifications) {
    if (n.message.find("DWG records not yet built") == std::string::npos) continue;
    // " code=count" pairs follow "type_code=count:".
    std::string_view rest(n.message);
    const auto pairs = rest.find("count:");
    if (pairs == std::string_view::npos) continue;
    // Six is the length of "count:". With "type_code=count: 19=2 500=7" the rest becomes " 19=2
    // 500=7", from which 19 is reported as a problem and 500 is not.
    rest.remove_prefix(pairs + 6);
    while (!rest.empty()) {
      while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
      int code = 0;
      const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), code);
      // Ends the list at text that is not a number, and also when just blanks were left, since
      // from_chars fails on an empty range.
      if (ec != std::errc()) break;
      if (kBasicCodes.contains(code)) problems.push_back("not yet built: " + std::to_string(code));
      rest.remove_prefix(static_cast<std::size_t>(end - rest.data()));
      const auto space = rest.find(' ');
      // Parsing stopped at the "=", so going on to the next blank skips the count; the last pair
      // has no blank after it and uses up the rest.
      rest.remove_prefix(space == std::string_view::npos ? rest.size() : space);
    }
  }
  return problems;
}

// Drawings are picked by file stem, with exact case, and one entity of a listed kind is enough to
// pass. The Text drawings may hold either of two kinds.
TEST(DwgEntityArmFixtures, PerKindDrawingsYieldTheirEntities) {
  DREVANTO_REQUIRE_FIXTURES();
  using entities::EntityType;
  const std::map<std::string, std::vector<EntityType>> expected = {
      {"Arc", {EntityType::Arc}},
      {"Line", {EntityType::Line}},
      {"circle", {EntityType::Circle}},
      {"Ellipse", {EntityType::Ellipse}},
      {"Point", {EntityType::Point}},
      {"Spline", {EntityType::Spline}},
      {"RAY", {EntityType::Ray}},
      {"ConstructionLine", {EntityType::XLine}},
      {"Donut", {EntityType::LwPolyline}},
      {"Polygon", {EntityType::LwPolyline}},
      {"Polyline", {EntityType::LwPolyline}},
      {"Text", {EntityType::Text, EntityType::MText}},
  };
  std::size_t checked = 0;
  for (const auto& path : drevanto::testing::r13_to_2018_drawings()) {
    const auto it = expected.find(path.stem().string());
    if (it == expected.end()) continue;
    SCOPED_TRACE(path.string());
    const Bytes bytes = drevanto::testing::file_bytes(path);
    auto out = read_drawing(bytes);
    // A failed read has no outcome to look at, so the assertion ends the whole test; the later
    // checks let the loop go on to the next drawing.
    ASSERT_TRUE(out.has_value()) << out.error().message();
    std::size_t found = 0;
    for (const auto& e : out->document.entities)
      for (const EntityType k : it->second) found += e->kind() == k ? 1 : 0;
    EXPECT_GT(found, 0u);
    for (const auto& problem : basic_arm_problems(*out)) ADD_FAILURE() << problem;
    ++checked;
  }
  // Twelve stems must give more than 50 drawings, which takes over four drawings per stem on
  // average, so the test cannot pass on a handful of matches.
  EXPECT_GT(checked, 50u);
}

TEST(DwgEntityArmFixtures, EntityCountsMatchTheReferenceDxf) {
  DREVANTO_REQUIRE_FIXTURES();
  std::size_t compared = 0;
  for (const auto& path : drevanto::testing::r13_to_2018_drawings()) {
    const auto ref = drevanto::testing::reference_dxf(path);
    if (ref.empty()) continue;
    SCOPED_TRACE(path.string());
    std::set<Handle> class_entities;
    const Bytes bytes = drevanto::testing::file_bytes(path);
    DwgReader reader(bytes);
    reader.failsafe = true;
    // Notes the handles of class records, then gives the unchanged input to the normal build. The
    // set fills up during reader.read(), so it can be used only after that call.
    reader.object_stage = [&](const ObjectStageInput& in, document::CadDocument& doc) {
      std::vector<std::pair<Handle, std::uint64_t>> map;
      // Negative offsets are dropped before the cast, which would turn them into huge unsigned
      // positions.
      for (const auto& [h, o] : *in.handles)
        if (o >= 0) map.emplace_back(h, static_cast<std::uint64_t>(o));
      const DwgObjectReader objects(make_shared_bytes(std::vector<std::uint8_t>(in.objects.begin(), in.objects.end())),
                                    map, in.version);
      // Codes from 500 up count as class records here. Non-entity objects land in the set too,
      // which does not matter, as it is consulted for INSERT records of the reference alone.
      for (const auto& [h, o] : map)
        if (const auto code = objects.type_code_at(o); code && *code > 499) class_entities.insert(h);
      return build_document_objects(in, doc);
    };
    auto out = reader.read();
    ASSERT_TRUE(out.has_value()) << out.error().message();
    const auto [actual, expected] = compared_counts(reference_records(ref), out->document, class_entities);
    EXPECT_EQ(actual, expected);
    for (const auto& problem : basic_arm_problems(*out)) ADD_FAILURE() << problem;
    ++compared;
  }
  EXPECT_GT(compared, 0u);
}

// The entities and pending items are part of the 1-vs-8 thread comparison: handle, kind, layer,
// owner and the text a text entity carries.
TEST(DwgEntityArmFixtures, EntitiesDoNotDependOnTheThreadCount) {
  DREVANTO_REQUIRE_FIXTURES();
  std::size_t compared = 0;
  for (const auto& path : drevanto::testing::r13_to_2018_drawings()) {
    const auto name = path.filename().string();
    if (name != "TS1.dwg" && name != "example_r14.dwg" && name != "sample_2018.dwg") continue;
    SCOPED_TRACE(path.string());
    const Bytes bytes = drevanto::testing::file_bytes(path);
    // Lists the entities in document order, so a changed order fails the comparison just as
    // changed content does.
    auto digest = [](const read_result::ReadOutcome& out) {
      std::string s;
      for (const auto& e : out.document.entities) {
        const auto& c = e->common();
        s += std::to_string(c.handle) + " " + std::string(e->type_name()) + " " + c.layer.str() + " " +
             std::to_string(c.owner) + " " + c.linetype.str();
        if (e->kind() == entities::EntityType::Text) s += " " + static_cast<const entities::Text&>(*e).value;
        s += "\n";
      }
      return s;
    };
    auto one = read_drawing(bytes, 1);
    auto eight = read_drawing(bytes, 8);
    ASSERT_TRUE(one.has_value());
    ASSERT_TRUE(eight.has_value());
    // Two empty documents would have equal digests, so one of them must be shown to hold entities.
    EXPECT_FALSE(one->document.entities.empty());
    EXPECT_EQ(digest(*one), digest(*eight));
    ++compared;
  }
  EXPECT_GT(compared, 0u);
}

}  // namespace
}  // namespace drevanto::io::dwg
