// Our DXF output against the reference DXF shipped beside a drawing: entity counts by kind in
// model space, paper space and every block, and the names of layers, blocks, text styles, line
// types and layouts. Every difference is printed with its cause. A difference fails the test
// unless a cause explains it: the automatic ones below, or a line of kKnownDifferences. Remove
// lines from that table as features land; DREVANTO_REFERENCE_STRICT=1 ignores every cause, so
// each remaining difference fails. DREVANTO_REFERENCE_REPORT=1 prints every difference instead
// of a summary per cause.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "cli/conversion_support.hpp"
#include "support/dxf_scan.hpp"

namespace drevanto::testing::DREVANTO_TEST_FILE_ID {
namespace {

namespace fs = std::filesystem;

// A difference the conversion is known to have today, and why. `drawing` is "r2000/Leader",
// "r13/*" for a release folder or "*" for every drawing; `aspect` one of "entities", "layers",
// "blocks", "styles", "linetypes", "layouts" or "*"; `item` an entity kind, a container
// ("BLOCK *U2", "ENTITIES/model") or a record name, in upper case, or "*".
struct KnownDifference {
  std::string_view drawing;
  std::string_view aspect;
  std::string_view item;
  std::string_view cause;
};

constexpr KnownDifference kKnownDifferences[] = {
    // The reference writer names the model-space block record "*U" (its extended data keeps
    // "*MODEL_SPACE" as the true name).
    {"r14/example_r14", "blocks", "*U", "the reference names the model-space block *U"},
    {"r14/example_r14", "blocks", "*MODEL_SPACE", "the reference names the model-space block *U"},
    // The drawings hold an ACAD_TABLE and a multileader, which we do not read yet; the reference
    // writer puts them into model space as inserts of anonymous blocks, the table's *T14 and a
    // block of its own with the multileader's pieces, numbered past the drawing's *X blocks
    // (so the drawing's *X15 is the reference's *X17 in the release-13 file).
    {"r13/example_r13", "blocks", "*X15", "anonymous *X blocks numbered by the reference writer"},
    {"r13/example_r13", "blocks", "*X17", "anonymous *X blocks numbered by the reference writer"},
    {"r13/example_r13", "blocks", "*X18", "anonymous *X blocks numbered by the reference writer"},
    {"r14/example_r14", "blocks", "*X15", "anonymous *X blocks numbered by the reference writer"},
    {"r13/example_r13", "entities", "BLOCK *X15", "anonymous *X blocks numbered by the reference writer"},
    {"r13/example_r13", "entities", "BLOCK *X17", "anonymous *X blocks numbered by the reference writer"},
    {"r13/example_r13", "entities", "BLOCK *X18", "anonymous *X blocks numbered by the reference writer"},
    {"r14/example_r14", "entities", "BLOCK *X15", "anonymous *X blocks numbered by the reference writer"},
    {"r13/example_r13", "entities", "INSERT", "ACAD_TABLE and multileader not read; the reference inserts blocks for them"},
    {"r14/example_r14", "entities", "INSERT", "ACAD_TABLE and multileader not read; the reference inserts blocks for them"},
    // A release-14 DXF of the reference writer holds no MULTILEADER record; ours keeps the entity.
    {"r14/*", "entities", "MULTILEADER", "the release-14 reference writes no MULTILEADER record"},
    // The drawings hold an arc-length dimension (a class-based kind, read since the class route
    // was built); the reference, a release 13/14 DXF file, writes no ARC_DIMENSION record.
    {"r13/example_r13", "entities", "ARC_DIMENSION", "arc-length dimension, no record of its own in the reference"},
    {"r14/example_r14", "entities", "ARC_DIMENSION", "arc-length dimension, no record of its own in the reference"},
    // Likewise a LIGHT (class-based, read since the class route was built): the release 13/14
    // reference writes no LIGHT record.
    {"r13/example_r13", "entities", "LIGHT", "light, no record of its own in the release 13/14 reference"},
    {"r14/example_r14", "entities", "LIGHT", "light, no record of its own in the release 13/14 reference"},
    // Likewise the ACAD_TABLE (read since the table readers were built): the release 13/14
    // reference writes it as an insert of its block.
    {"r13/example_r13", "entities", "ACAD_TABLE", "table, no record of its own in the release 13/14 reference"},
    {"r14/example_r14", "entities", "ACAD_TABLE", "table, no record of its own in the release 13/14 reference"},
    // Release-13 and 14 drawings have no layouts; the converted document keeps those of a new
    // document, with the second layout's block record.
    {"r13/*", "layouts", "*", "release 13/14 have no layouts; ours are the new document's"},
    {"r14/*", "layouts", "*", "release 13/14 have no layouts; ours are the new document's"},
    {"r13/*", "blocks", "*PAPER_SPACE0", "release 13/14 have no layouts; ours are the new document's"},
    {"r14/*", "blocks", "*PAPER_SPACE0", "release 13/14 have no layouts; ours are the new document's"},
    // A stale paper-space viewport of the drawing names handle 50 as its owner, no record of the
    // drawing; in our document that handle is the new document's second layout block, which
    // takes it. The reference writer drops it.
    {"r13/example_r13", "entities", "BLOCK *PAPER_SPACE0", "stale viewport owned by handle 50, our default layout block"},
    {"r14/example_r14", "entities", "BLOCK *PAPER_SPACE0", "stale viewport owned by handle 50, our default layout block"},
    // A plain 2D polyline (no vertex flags, no curve) goes out in the LWPOLYLINE form; the
    // reference writer kept the POLYLINE form for these two block members.
    {"r2000/PolyLine2D", "entities", "BLOCK _ARCHTICK", "2D polyline written in the LWPOLYLINE form"},
    {"r2000/PolyLine2D", "entities", "BLOCK _DOT", "2D polyline written in the LWPOLYLINE form"},
    // The annotative decomposition layer (handle 9EC) does not reach our LAYER table.
    {"r2018/Leader", "layers", "0 @ 1", "layer \"0 @ 1\" of the drawing missing from our LAYER table"},
};

// Causes found without the table.
constexpr std::string_view kKindNotConverted = "entity kind not converted yet (none in our file)";
constexpr std::string_view kKindLeftOut = "entity kind left out by the DXF writer (named on standard error)";
constexpr std::string_view kTablesNotBuilt = "table records of the drawing not converted yet (only the defaults written)";

bool env_set(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0' && std::string_view(v) != "0";
}

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

bool matches(std::string_view pattern, std::string_view value) {
  if (pattern == "*" || pattern == value) return true;
  return pattern.ends_with("/*") && value.starts_with(pattern.substr(0, pattern.size() - 1));
}

struct Difference {
  std::string aspect;
  std::string container;  // entities only
  std::string item;       // kind or name
  std::size_t ours = 0;
  std::size_t reference = 0;
  std::string cause;      // empty: unexplained
};

// Entity counts keyed by container in upper case, so "*MODEL_SPACE" blocks of release-13 files
// meet our "*Model_Space".
std::map<std::string, DxfKindCounts> containers(const DxfScan& scan) {
  std::map<std::string, DxfKindCounts> out;
  for (const auto& [container, kinds] : scan.entities)
    for (const auto& [kind, n] : kinds) out[upper(container)][kind] += n;
  return out;
}

std::map<std::string, std::size_t> name_counts(const std::vector<std::string>& names) {
  std::map<std::string, std::size_t> out;
  for (const auto& n : names) ++out[upper(n)];
  return out;
}

// The names a new document has, per aspect.
bool only_defaults(std::string_view aspect, const std::map<std::string, std::size_t>& ours) {
  static const std::map<std::string_view, std::set<std::string>> defaults = {
      {"layers", {"0"}},
      {"blocks", {"*MODEL_SPACE", "*PAPER_SPACE"}},
      {"styles", {"STANDARD"}},
      {"linetypes", {"BYBLOCK", "BYLAYER", "CONTINUOUS"}},
      {"layouts", {"MODEL", "LAYOUT1"}},
  };
  const auto it = defaults.find(aspect);
  if (it == defaults.end()) return false;
  for (const auto& [name, n] : ours)
    if (!it->second.contains(name)) return false;
  return true;
}

// The DXF record names of the entity kinds the conversion named on standard error as left out
// ("DXF output of entity kind K is not supported: N left out").
std::set<std::string> left_out_records(std::string_view err) {
  static const std::map<std::string_view, std::vector<std::string>> records = {
      {"MultiLeader", {"MULTILEADER"}},
      {"Solid3D", {"3DSOLID"}},
      {"Region", {"REGION"}},
      {"Body", {"BODY"}},
      {"Table", {"ACAD_TABLE"}},
  };
  constexpr std::string_view kPrefix = "DXF output of entity kind ";
  std::set<std::string> out;
  for (std::size_t at = err.find(kPrefix); at != std::string_view::npos; at = err.find(kPrefix, at + 1)) {
    const std::size_t begin = at + kPrefix.size();
    const std::size_t end = err.find(' ', begin);
    if (end == std::string_view::npos) break;
    if (const auto it = records.find(err.substr(begin, end - begin)); it != records.end())
      out.insert(it->second.begin(), it->second.end());
  }
  return out;
}

std::vector<Difference> compare(const DxfScan& ours, const DxfScan& ref, const std::set<std::string>& left_out) {
  std::vector<Difference> out;
  auto table = [](const DxfScan& s, const char* name) {
    const auto it = s.table_names.find(name);
    return it == s.table_names.end() ? std::vector<std::string>{} : it->second;
  };
  const std::vector<std::pair<std::string_view, std::vector<std::string>>> our_names = {
      {"layers", table(ours, "LAYER")}, {"blocks", ours.block_names}, {"styles", table(ours, "STYLE")},
      {"linetypes", table(ours, "LTYPE")}, {"layouts", ours.layout_names}};
  const std::vector<std::vector<std::string>> ref_names = {table(ref, "LAYER"), ref.block_names, table(ref, "STYLE"),
                                                           table(ref, "LTYPE"), ref.layout_names};
  // While our file holds no entity and only the records of a new document, the conversion has
  // not taken the drawing's tables.
  bool tables_built = false;
  for (const auto& [container, kinds] : ours.entities)
    if (!kinds.empty()) tables_built = true;
  for (const auto& [aspect, names] : our_names)
    if (!only_defaults(aspect, name_counts(names))) tables_built = true;

  const auto our_entities = containers(ours);
  const auto ref_entities = containers(ref);
  std::map<std::string, std::size_t> our_kind_totals;
  for (const auto& [container, kinds] : our_entities)
    for (const auto& [kind, n] : kinds) our_kind_totals[kind] += n;

  std::set<std::string> all_containers;
  for (const auto& [c, k] : our_entities) all_containers.insert(c);
  for (const auto& [c, k] : ref_entities) all_containers.insert(c);
  static const DxfKindCounts kNone;
  for (const auto& c : all_containers) {
    const auto o = our_entities.find(c);
    const auto r = ref_entities.find(c);
    const DxfKindCounts& ok = o == our_entities.end() ? kNone : o->second;
    const DxfKindCounts& rk = r == ref_entities.end() ? kNone : r->second;
    std::set<std::string> kinds;
    for (const auto& [k, n] : ok) kinds.insert(k);
    for (const auto& [k, n] : rk) kinds.insert(k);
    for (const auto& k : kinds) {
      const std::size_t a = ok.contains(k) ? ok.at(k) : 0;
      const std::size_t b = rk.contains(k) ? rk.at(k) : 0;
      if (a == b) continue;
      Difference d{"entities", c, k, a, b, {}};
      if (a < b && left_out.contains(k))
        d.cause = kKindLeftOut;
      else if (our_kind_totals[k] == 0)
        d.cause = kKindNotConverted;
      out.push_back(std::move(d));
    }
  }

  auto names = [&](std::string_view aspect, const std::vector<std::string>& a, const std::vector<std::string>& b) {
    const auto oc = name_counts(a);
    const auto rc = name_counts(b);
    std::set<std::string> all;
    for (const auto& [n, c] : oc) all.insert(n);
    for (const auto& [n, c] : rc) all.insert(n);
    for (const auto& n : all) {
      const std::size_t x = oc.contains(n) ? oc.at(n) : 0;
      const std::size_t y = rc.contains(n) ? rc.at(n) : 0;
      if (x == y) continue;
      Difference d{std::string(aspect), {}, n, x, y, {}};
      if (x < y && !tables_built) d.cause = kTablesNotBuilt;
      out.push_back(std::move(d));
    }
  };
  for (std::size_t i = 0; i < our_names.size(); ++i) names(our_names[i].first, our_names[i].second, ref_names[i]);
  return out;
}

std::string describe(const std::string& drawing, const Difference& d) {
  std::string s = drawing + "  " + d.aspect + "  ";
  if (!d.container.empty()) s += d.container + "  ";
  s += d.item + "  ours " + std::to_string(d.ours) + "  reference " + std::to_string(d.reference);
  return s;
}

class ReferenceComparisonTest : public ::testing::TestWithParam<std::string> {};

TEST_P(ReferenceComparisonTest, CountsAndNamesMatchTheReference) {
  DREVANTO_REQUIRE_FIXTURES();
  std::vector<fs::path> drawings;
  for (const auto& dwg : fixture_drawings(GetParam()))
    if (!reference_dxf(dwg).empty()) drawings.push_back(dwg);
  if (drawings.empty()) GTEST_SKIP() << "no drawing with a reference DXF in " << GetParam();
  const bool strict = env_set("DREVANTO_REFERENCE_STRICT");
  const bool full_report = env_set("DREVANTO_REFERENCE_REPORT");
  ScratchDir scratch("reference-" + GetParam());
  std::set<const KnownDifference*> used;

  for (const auto& dwg : drawings) {
    const std::string id = drawing_id(dwg);
    SCOPED_TRACE(id);
    const std::string out = scratch.file(dwg.stem().string() + ".dxf");
    const ProgramRun run = convert(dwg, out, scratch.path().string());
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const DxfScan ours = scan_dxf_file(out);
    const DxfScan ref = scan_dxf_file(reference_dxf(dwg));
    ASSERT_TRUE(ours.ok()) << ours.error;
    ASSERT_TRUE(ref.ok()) << "reference: " << ref.error;
    fs::remove(out);

    std::vector<Difference> diffs = compare(ours, ref, left_out_records(run.err));
    for (auto& d : diffs) {
      // A line of the table names a cause more precisely than "none in our file".
      if (!d.cause.empty() && d.cause != kKindNotConverted) continue;
      for (const auto& known : kKnownDifferences)
        if (matches(known.drawing, id) && matches(known.aspect, d.aspect) &&
            (matches(known.item, d.item) || matches(known.item, d.container))) {
          d.cause = known.cause;
          used.insert(&known);
          break;
        }
    }
    std::map<std::string, std::size_t> per_cause;
    for (const auto& d : diffs) {
      const bool explained = !strict && !d.cause.empty();
      if (!explained) ADD_FAILURE() << describe(id, d) << (d.cause.empty() ? "" : "  [" + d.cause + "]");
      if (full_report) std::cout << "[reference] " << describe(id, d) << "  [" << (d.cause.empty() ? "unexplained" : d.cause) << "]\n";
      ++per_cause[d.cause.empty() ? "unexplained" : d.cause];
    }
    if (!full_report) {
      std::cout << "[reference] " << id << ": " << (diffs.empty() ? "no differences" : std::to_string(diffs.size()) + " differences");
      for (const auto& [cause, n] : per_cause) std::cout << "; " << n << " " << cause;
      std::cout << "\n";
    }
  }
  for (const auto& known : kKnownDifferences)
    if (!used.contains(&known) && (known.drawing == "*" || known.drawing.starts_with(GetParam() + "/")))
      std::cout << "[reference] known difference not seen in " << GetParam() << ", remove it when no folder needs it: "
                << known.drawing << " " << known.aspect << " " << known.item << "\n";
}

INSTANTIATE_TEST_SUITE_P(Releases, ReferenceComparisonTest, ::testing::ValuesIn(converted_release_folders()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace drevanto::testing
