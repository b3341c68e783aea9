// The associative readers over the shared drawings: the Constraints and Dynblocks drawings of
// every release go DWG -> our DXF -> read -> our DXF again with every associative record the same,
// and the reference DXF files read to the constraint nodes their own pairs hold.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "../../../../cli/conversion_support.hpp"
#include "../../../../support/dxf_scan.hpp"
#include "../../../../support/fixtures.hpp"
#include "../dxf_builders.hpp"
#include "cli/pipeline.hpp"
#include "io/dxf/reader/dxf_reader.hpp"
#include "objects/all.hpp"

namespace drevanto::testing::DREVANTO_TEST_FILE_ID {
namespace {

struct AssocTextPair {
  std::string code;
  std::string value;
};

// The pairs of a DXF text, codes trimmed, values as written.
std::vector<AssocTextPair> assoc_text_pairs(std::string_view text) {
  std::vector<AssocTextPair> out;
  const std::vector<std::string_view> lines = drevanto::testing::dxf_lines(text);
  for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
    std::string_view c = lines[i];
    while (!c.empty() && c.front() == ' ') c.remove_prefix(1);
    out.push_back({std::string(c), std::string(lines[i + 1])});
  }
  return out;
}

struct AssocTextRecord {
  std::string name;
  std::string handle;
  std::vector<AssocTextPair> pairs;  // without the code-0 pair
};

// The associative records of the OBJECTS section, in file order.
std::vector<AssocTextRecord> assoc_records_of(std::string_view text) {
  std::vector<AssocTextRecord> out;
  bool in_objects = false;
  AssocTextRecord* current = nullptr;
  const auto pairs = assoc_text_pairs(text);
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const auto& p = pairs[i];
    if (p.code == "0") {
      current = nullptr;
      if (p.value == "SECTION" && i + 1 < pairs.size()) in_objects = pairs[i + 1].value == "OBJECTS";
      if (p.value == "ENDSEC") in_objects = false;
      if (in_objects && objects::is_associative_object_name(p.value)) {
        out.push_back({p.value, "", {}});
        current = &out.back();
      }
      continue;
    }
    if (current == nullptr) continue;
    if (p.code == "5" && current->handle.empty()) current->handle = p.value;
    current->pairs.push_back(p);
  }
  return out;
}

std::string assoc_joined(const AssocTextRecord& r) {
  std::string s;
  for (const auto& p : r.pairs) s += p.code + "=" + p.value + "\n";
  return s;
}

Result<std::string> assoc_write_back(document::CadDocument& doc) {
  const cli::FixResult fixes = cli::fix_drawing(doc, std::nullopt);
  const cli::PreparedDrawing prepared = cli::prepare_drawing(doc);
  return cli::write_drawing(prepared, fixes);
}

TEST(AssociativeReaderFixtures, ConstraintsAndDynblocksRoundTripEveryAssociativeRecord) {
  // ASSOC_EXTRA=NAME adds the drawings of that name, ASSOC_EXTRA=all every drawing (minutes);
  // ASSOC_DUMP prints both forms of a record that differs.
  const char* extra_env = std::getenv("ASSOC_EXTRA");
  const std::string_view extra = extra_env != nullptr ? extra_env : "";
  std::vector<std::filesystem::path> drawings;
  for (const auto& p : r13_to_2018_drawings()) {
    const std::string stem = p.stem().string();
    // civil3dtools_T0_fittings: many groups, points whose geometry is not in the file.
    if (stem == "Constraints" || stem == "Dynblocks" || stem == "civil3dtools_T0_fittings" || extra == "all" ||
        (!extra.empty() && stem == extra))
      drawings.push_back(p);
  }
  if (drawings.empty()) GTEST_SKIP() << "no Constraints or Dynblocks drawings beside the source tree";
  std::size_t compared = 0;
  for (const auto& dwg : drawings) {
    SCOPED_TRACE(drawing_id(dwg));
    auto outcome = cli::read_drawing(file_bytes(dwg));
    ASSERT_TRUE(outcome.has_value());
    auto first = assoc_write_back(outcome->document);
    ASSERT_TRUE(first.has_value());
    auto again = io::dxf::reader::read_dxf(as_bytes(*first));
    ASSERT_TRUE(again.has_value()) << again.error().message();
    // Every associative record comes back as an associative object, none kept raw.
    for (const auto& [handle, box] : again->document.objects) {
      const auto* raw = box.as<objects::StoredRecordObject>();
      if (raw != nullptr && objects::is_associative_object_name(raw->dxf_name))
        ADD_FAILURE() << raw->dxf_name << " " << std::hex << handle << " kept raw";
    }
    auto second = assoc_write_back(again->document);
    ASSERT_TRUE(second.has_value());
    const auto a = assoc_records_of(*first);
    const auto b = assoc_records_of(*second);
    std::map<std::string, const AssocTextRecord*> by_handle;
    for (const auto& r : b) by_handle[r.handle] = &r;
    EXPECT_EQ(a.size(), b.size());
    std::ostringstream diffs;
    for (const auto& r : a) {
      ++compared;
      const auto it = by_handle.find(r.handle);
      if (it == by_handle.end()) {
        diffs << " " << r.name << " " << r.handle << " missing;";
        continue;
      }
      if (assoc_joined(r) != assoc_joined(*it->second)) {
        diffs << " " << r.name << " " << r.handle << " differs;";
        if (std::getenv("ASSOC_DUMP") != nullptr)
          std::printf("%s\n----\n%s\n", assoc_joined(r).c_str(), assoc_joined(*it->second).c_str());
      }
    }
    EXPECT_EQ(diffs.str(), "");
  }
  std::printf("associative records compared: %zu\n", compared);
  EXPECT_GT(compared, 0u);
}

// The named nodes of a constraint group as its own pairs give them: every class name with the id
// that follows it (directly in the class table of the newer layout, after the group's handle in
// the older one).
struct AssocWalkedGroup {
  std::string handle;
  std::vector<std::pair<std::string, std::uint32_t>> nodes;
  bool first_node = false;  // the newer layout's node without class
};

std::vector<AssocWalkedGroup> walk_constraint_groups(std::string_view text) {
  std::vector<AssocWalkedGroup> out;
  for (const auto& r : assoc_records_of(text)) {
    if (objects::associative_canonical_name(r.name) != "ASSOC2DCONSTRAINTGROUP") continue;
    AssocWalkedGroup g;
    g.handle = r.handle;
    const auto& p = r.pairs;
    for (std::size_t i = 0; i + 1 < p.size(); ++i) {
      if (p[i].code != "1") continue;
      if (p[i + 1].code == "90") {
        g.first_node = true;
        g.nodes.emplace_back(p[i].value, static_cast<std::uint32_t>(std::stol(p[i + 1].value)));
      } else if (p[i + 1].code == "330" && i + 2 < p.size() && p[i + 2].code == "90") {
        g.nodes.emplace_back(p[i].value, static_cast<std::uint32_t>(std::stol(p[i + 2].value)));
      }
    }
    out.push_back(std::move(g));
  }
  return out;
}

// A group's thousands of nodes name a handful of classes: the nodes of one class hold one text.
void expect_one_text_per_class(const objects::AssocConstraintGroupData& g) {
  std::map<std::string, const char*, std::less<>> texts;
  for (const auto& n : g.nodes) {
    const auto [text, first] = texts.try_emplace(n.class_name.str(), n.class_name.data());
    EXPECT_EQ(text->second, n.class_name.data()) << "the nodes of " << n.class_name << " share its name";
  }
}

void expect_groups_match(const std::vector<AssocWalkedGroup>& walked, const document::CadDocument& doc) {
  for (const auto& w : walked) {
    SCOPED_TRACE(w.handle);
    const auto* o = doc.get_object_as<objects::AssociativeObject>(std::stoull(w.handle, nullptr, 16));
    ASSERT_NE(o, nullptr);
    const auto* g = objects::assoc_body_if<objects::AssocConstraintGroupData>(o->data);
    ASSERT_NE(g, nullptr);
    std::vector<std::pair<std::string, std::uint32_t>> named;
    std::size_t unnamed = 0;
    expect_one_text_per_class(*g);
    for (const auto& n : g->nodes) {
      if (n.class_name.empty()) ++unnamed;
      else named.emplace_back(n.class_name, n.node_id);
      EXPECT_TRUE(n.class_name.empty() || n.payload.kind != objects::ConstraintNodeKind::Unmatched) << n.class_name;
    }
    EXPECT_EQ(named, w.nodes);
    EXPECT_EQ(unnamed, w.first_node ? 1u : 0u);
  }
}

TEST(AssociativeReaderFixtures, ReferenceConstraintGroupsReadToTheNodesTheirPairsHold) {
  std::size_t files = 0, groups = 0;
  for (const auto& dwg : fixture_drawings()) {
    if (dwg.stem() != "Constraints") continue;
    const auto ref = reference_dxf(dwg);
    if (ref.empty()) continue;
    SCOPED_TRACE(ref.string());
    ++files;
    const std::string text = read_text_file(ref);
    const auto walked = walk_constraint_groups(text);
    // Some releases' reference files hold the class but no group.
    groups += walked.size();
    for (const auto& w : walked) EXPECT_FALSE(w.nodes.empty());
    auto outcome = io::dxf::reader::read_dxf(as_bytes(text));
    ASSERT_TRUE(outcome.has_value()) << outcome.error().message();
    expect_groups_match(walked, outcome->document);
    // The circle of the older layout holds three reals, of the newer one four.
    for (const auto& w : walked) {
      const auto* o = outcome->document.get_object_as<objects::AssociativeObject>(std::stoull(w.handle, nullptr, 16));
      const auto& g = *objects::assoc_body_if<objects::AssocConstraintGroupData>(o->data);
      for (const auto& n : g.nodes)
        if (n.payload.kind == objects::ConstraintNodeKind::ConstrainedCircle) {
          EXPECT_EQ(g.reals_of(n.payload).size(), w.first_node ? 4u : 3u);
          EXPECT_GT(g.reals_of(n.payload)[0], 0.0);  // the radius, not a shifted value
        }
    }
  }
  if (files == 0) GTEST_SKIP() << "no Constraints reference files beside the source tree";
  EXPECT_GE(groups, 5u);
}

// Our own DXF of every Constraints drawing, in its release and in the other layout's release,
// reads back to the nodes its pairs hold.
TEST(AssociativeReaderFixtures, WrittenConstraintGroupsReadToTheNodesTheirPairsHold) {
  std::size_t files = 0;
  for (const auto& dwg : fixture_drawings()) {
    if (dwg.stem() != "Constraints" || dwg.parent_path().filename() == "r12") continue;
    SCOPED_TRACE(drawing_id(dwg));
    for (const auto target : {DxfVersion::AC1024, DxfVersion::AC1027}) {
      auto outcome = cli::read_drawing(file_bytes(dwg));
      ASSERT_TRUE(outcome.has_value());
      for (const auto& [handle, box] : outcome->document.objects)
        if (const auto* o = box ? box.as<objects::AssociativeObject>() : nullptr)
          if (const auto* g = objects::assoc_body_if<objects::AssocConstraintGroupData>(o->data)) expect_one_text_per_class(*g);
      const cli::FixResult fixes = cli::fix_drawing(outcome->document, target);
      auto text = cli::write_drawing(cli::prepare_drawing(outcome->document), fixes);
      ASSERT_TRUE(text.has_value());
      ++files;
      const auto walked = walk_constraint_groups(*text);
      for (const auto& w : walked) EXPECT_EQ(w.first_node, target == DxfVersion::AC1027);
      auto again = io::dxf::reader::read_dxf(as_bytes(*text));
      ASSERT_TRUE(again.has_value()) << again.error().message();
      expect_groups_match(walked, again->document);
    }
  }
  if (files == 0) GTEST_SKIP() << "no Constraints drawings beside the source tree";
}

}  // namespace
}  // namespace drevanto::testing
