// Built drawings against their reference DXF files: table record names and layer properties, and
// the invariants the writer relies on (unique handles, every entity listed by its block record).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "io/dwg/dwg_document_builder/object_stage.hpp"
#include "io/dwg/dwg_reader/dwg_reader.hpp"
#include "objects/dictionary.hpp"
#include "support/fixtures.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One table record as the reference DXF gives it. Unlike names, which some reference writers
// shorten or replace, the handle identifies the same record in the drawing.
struct RefRecord {
  // Must stay the first member: the $ACADVER entry is made from a brace list with a single value,
  // which lands here.
  std::string name;
  Handle handle = kNoHandle;
  std::optional<int> color;
  std::string linetype;
  int flags = 0;
};

// The records of each table of a DXF file's TABLES section, by table name.
std::map<std::string, std::vector<RefRecord>> reference_tables(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::map<std::string, std::vector<RefRecord>> out;
  auto trim = [](std::string s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.pop_back();
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    return s.substr(i);
  };
  std::string code_line, value, table;
  // want_section and want_table wait for the code 2 that names what was just opened, named tells
  // whether the current record has its name, and true_name_next is set for the single pair that
  // follows a certain code 1001.
  bool in_tables = false, want_section = false, want_table = false, named = false, true_name_next = false;
  RefRecord* current = nullptr;
  while (std::getline(in, code_line) && std::getline(in, value)) {
    const std::string c = trim(code_line);
    value = trim(value);
    if (c == "0") {
      current = nullptr;
      if (value == "SECTION") want_section = true;
      else if (value == "ENDSEC") in_tables = false;
      else if (in_tables && value == "TABLE") want_table = true;
      else if (value == "EOF") break;
      else if (in_tables && value == "ENDTAB") table.clear();
      else if (in_tables && !table.empty() && value == table) {
        // The pointer lasts until the next code 0, which clears it, because another emplace_back
        // can move the records of this table.
        current = &out[table].emplace_back();
        named = false;
      }
      continue;
    }
    // The value of a header variable is in the pair after its name, so that pair is read here and
    // used up. The release is kept under "$ACADVER" in the same map, as the name of a single
    // record.
    if (c == "9" && value == "$ACADVER" && std::getline(in, code_line) && std::getline(in, value)) {
      out["$ACADVER"].push_back({trim(value)});
      continue;
    }
    if (want_section && c == "2") {
      in_tables = value == "TABLES";
      want_section = false;
    } else if (want_table && c == "2") {
      table = value;
      // Enters the table even if it has no records.
      out[table];
      want_table = false;
    } else if (current != nullptr) {
      // A flag is used here and not a test for an empty name, so a record whose first code 2 is
      // empty still counts as named and a later code 2 does not replace it.
      if (c == "2" && !named) {
        current->name = value;
        named = true;
      } else if ((c == "5" || c == "105") && current->handle == kNoHandle) {
        // Handles are hexadecimal, so "1F" gives 31. DIMSTYLE records carry theirs under code 105
        // and other tables under 5; the first one found is kept.
        current->handle = std::stoull(value, nullptr, 16);
      } else if (c == "1001") {
        true_name_next = value == "ACDBDYNAMICBLOCKTRUENAME2";
        // Skips the reset at the end of the chain, so the flag lives on to the next pair.
        continue;
      } else if (c == "1000" && true_name_next) {
        // The reference writer names some records "*U" and keeps the record's name here.
        current->name = value;
      } else if (c == "62") {
        current->color = std::stoi(value);
      } else if (c == "6") {
        current->linetype = value;
      } else if (c == "70") {
        current->flags = std::stoi(value);
      }
      // A flag set by code 1001 holds for one pair. If that pair is not a code 1000 string, or
      // once it has been taken as the name, later strings of the record are left alone.
      true_name_next = false;
    }
  }
  return out;
}

// The length test comes first, so a prefix longer than the text fails. "DASHD" matches "Dashdot",
// and an empty prefix matches anything.
bool is_prefix_ignoring_case(std::string_view prefix, std::string_view text) {
  return prefix.size() <= text.size() && eq_ignore_ascii_case(prefix, text.substr(0, prefix.size()));
}

// One table compared record by record through the handles. A reference record whose handle the
// drawing does not have was made by the reference writer when it saved the DXF file. Writers of
// release 14 and older upper-case and shorten the names. Our records that the reference lacks are
// records the reference holds under new handles, the defaults of a new document that the drawing
// does not hold, and block records whose names
// begin with "*" (unreferenced anonymous blocks and second paper-space records, which the
// reference writer drops).
template <typename T>
void compare_table(const tables::SymbolTable<T>& ours, const std::vector<RefRecord>& ref,
                   const std::set<Handle>& drawing_handles, const std::set<std::string>& defaults, bool old_writer,
                   bool anonymous_may_go, const char* table) {
  SCOPED_TRACE(table);
  // Names can differ between the two sides, so records are found by handle. The pointers refer to
  // the caller's table, which does not change during the comparison.
  std::map<Handle, const T*> by_handle;
  for (const auto& [key, record] : ours) by_handle.emplace(record.handle, &record);
  std::set<Handle> matched;
  for (const RefRecord& r : ref) {
    // A reference record without a handle keeps kNoHandle and is looked up here like the others.
    if (!drawing_handles.contains(r.handle)) continue;
    const auto it = by_handle.find(r.handle);
    // The drawing's object map has this handle but the built table does not, so a record was lost
    // on the way. The loop goes on in order to list all such losses.
    if (it == by_handle.end()) {
      ADD_FAILURE() << "no record " << hex_upper(r.handle) << " [" << r.name << "]";
      continue;
    }
    matched.insert(r.handle);
    const std::string& name = it->second->name;
    if (old_writer) {
      // The reference name is the prefix, since it is the shortened one: "DASHD" passes for our
      // "Dashdot", but not the other way round.
      EXPECT_TRUE(is_prefix_ignoring_case(r.name, name)) << "[" << name << "] is [" << r.name << "]";
    } else {
      EXPECT_EQ(name, r.name) << hex_upper(r.handle);
    }
  }
  std::set<std::string> ref_names;
  for (const RefRecord& r : ref) ref_names.insert(r.name);
  for (const auto& [key, record] : ours) {
    // What is left are our records without a partner of the same handle. Each needs a reason to be
    // there: a name the reference knows, a default of a new document whose handle is not in the
    // drawing, or a "*" name where the caller allows it.
    if (matched.contains(record.handle)) continue;
    // The reference writer also gives some records new handles; the names still match.
    const bool allowed = ref_names.contains(record.name) ||
                         (defaults.contains(record.name) && !drawing_handles.contains(record.handle)) ||
                         (anonymous_may_go && !record.name.empty() && record.name[0] == '*');
    EXPECT_TRUE(allowed) << "extra " << hex_upper(record.handle) << " [" << record.name << "]";
  }
}

template <typename T>
std::set<std::string> default_names(const tables::SymbolTable<T>& table) {
  // Taken from a newly made document, this is the set of names that may turn up without being in
  // the drawing.
  std::set<std::string> out;
  for (const auto& [key, record] : table) out.insert(record.name);
  return out;
}

// Reads a drawing, keeping the handles of its object map.
Result<read_result::ReadOutcome> read_dwg(const Bytes& bytes, std::set<Handle>& handles) {
  DwgReader reader(bytes);
  reader.failsafe = true;
  reader.object_stage = [&handles](const ObjectStageInput& in, document::CadDocument& doc) {
    // Collected from the object map before the build runs, so handles of records that the build
    // then skips are included. That is how compare_table can tell a lost record from one the
    // reference writer added.
    for (const auto& [h, offset] : *in.handles) handles.insert(h);
    return build_document_objects(in, doc);
  };
  return reader.read();
}

TEST(DwgBuiltTables, NamesAndLayerPropertiesMatchTheReferenceDxf) {
  DREVANTO_REQUIRE_FIXTURES();
  // A document that no drawing was read into; its tables hold the default records that
  // compare_table tolerates.
  const document::CadDocument fresh;
  std::size_t compared = 0;
  for (const auto& path : drevanto::testing::r13_to_2018_drawings()) {
    const auto ref_path = drevanto::testing::reference_dxf(path);
    if (ref_path.empty()) continue;
    SCOPED_TRACE(path.string());
    const auto ref = reference_tables(ref_path);
    std::set<Handle> handles;
    const Bytes bytes = drevanto::testing::file_bytes(path);
    auto out = read_dwg(bytes, handles);
    ASSERT_TRUE(out.has_value()) << out.error().message();
    const auto& doc = out->document;
    auto table = [&](const char* name) -> const std::vector<RefRecord>& {
      // Static, so that the reference returned for a missing table stays valid after the lambda
      // returns.
      static const std::vector<RefRecord> none;
      const auto it = ref.find(name);
      return it == ref.end() ? none : it->second;
    };
    const auto& version = table("$ACADVER");
    // These two values are the DXF version strings of releases 13 and 14, whose writers shorten
    // names. A reference without $ACADVER counts as a newer one and must match exactly.
    const bool old_writer = !version.empty() && (version[0].name == "AC1012" || version[0].name == "AC1014");
    compare_table(doc.layers, table("LAYER"), handles, default_names(fresh.layers), old_writer, false, "LAYER");
    // Block records get no default names, but extra ones that begin with "*" are accepted. The
    // other tables below do not get that exception.
    compare_table(doc.block_records, table("BLOCK_RECORD"), handles, {}, old_writer, true, "BLOCK_RECORD");
    compare_table(doc.text_styles, table("STYLE"), handles, default_names(fresh.text_styles), old_writer, false,
                  "STYLE");
    compare_table(doc.line_types, table("LTYPE"), handles, default_names(fresh.line_types), old_writer, false,
                  "LTYPE");
    compare_table(doc.dim_styles, table("DIMSTYLE"), handles, default_names(fresh.dim_styles), old_writer, false,
                  "DIMSTYLE");
    compare_table(doc.views, table("VIEW"), handles, {}, old_writer, false, "VIEW");
    compare_table(doc.ucss, table("UCS"), handles, {}, old_writer, false, "UCS");
    compare_table(doc.app_ids, table("APPID"), handles, default_names(fresh.app_ids), old_writer, false, "APPID");
    for (const auto& r : table("LAYER")) {
      // Layers that the reference writer added have no counterpart in the drawing.
      if (!handles.contains(r.handle)) continue;
      SCOPED_TRACE(r.name);
      const tables::Layer* layer = nullptr;
      // Searched by handle and not by name, because an old writer may have shortened the name in
      // the reference.
      for (const auto& [key, l] : doc.layers)
        if (l.handle == r.handle) layer = &l;
      ASSERT_NE(layer, nullptr);
      if (r.color) {
        const int index = layer->color.kind() == Color::Kind::Index ? layer->color.palette_index()
                                                                     : layer->color.approximate_index();
        // A layer that is off has its color index negated in DXF, so index 3 is expected as -3.
        EXPECT_EQ(layer->off ? -index : index, *r.color);
      }
      if (!r.linetype.empty()) {
        EXPECT_TRUE(eq_ignore_ascii_case(layer->line_type, r.linetype)) << layer->line_type;
      }
      const int flags = (layer->frozen ? 1 : 0) | (layer->frozen_in_new_viewports ? 2 : 0) | (layer->locked ? 4 : 0);
      // Compares frozen (1), frozen in new viewports (2) and locked (4), and masks off the other
      // bits of code 70: a stored 68 gives 4, a locked layer.
      EXPECT_EQ(flags, r.flags & 7);
    }
    ++compared;
  }
  EXPECT_GT(compared, 0u);
}

TEST(DwgBuiltTables, HandlesAreUniqueAndEveryEntityIsListedByItsBlockRecord) {
  DREVANTO_REQUIRE_FIXTURES();
  for (const auto& path : drevanto::testing::r13_to_2018_drawings()) {
    SCOPED_TRACE(path.string());
    std::set<Handle> handles;
    const Bytes bytes = drevanto::testing::file_bytes(path);
    auto out = read_dwg(bytes, handles);
    ASSERT_TRUE(out.has_value()) << out.error().message();
    const auto& doc = out->document;

    // Remembers who took each handle first, so a clash can name both sides. Tables, their records,
    // objects and entities all share this one map, as they share one handle space.
    std::map<Handle, std::string> owners;
    auto claim = [&](Handle h, std::string what) {
      // Several items may lack a handle, and they would otherwise clash with each other on
      // kNoHandle.
      if (h == kNoHandle) return;
      const auto [it, fresh] = owners.emplace(h, what);
      EXPECT_TRUE(fresh) << hex_upper(h) << " is both " << it->second << " and " << what;
    };
    doc.visit_tables([&](const auto& t) {
      claim(t.handle, "a table control");
      for (const auto& [key, record] : t) claim(record.handle, "table record " + record.name);
    });
    for (const auto& [h, box] : doc.objects) claim(h, "an object");
    for (const auto& e : doc.entities) claim(e->handle(), "an entity");

    // Every entity but BLOCK, ENDBLK and ATTRIB is listed once, by the block record it names, or
    // else is held by the dictionary it names (a layout's print configuration).
    std::map<Handle, Handle> listed;
    for (const auto& [key, br] : doc.block_records)
      for (Handle h : br.entity_handles) {
        // The map goes from entity to block record. The insertion fails both when two block
        // records list the same entity and when one lists it twice.
        EXPECT_TRUE(listed.emplace(h, br.handle).second) << hex_upper(h) << " listed twice";
        // A listed handle must also lead to an entity, so that no list points at something that
        // was not built.
        EXPECT_NE(doc.get_entity(h), nullptr) << hex_upper(h);
      }
    for (const auto& e : doc.entities) {
      const auto kind = e->kind();
      if (kind == entities::EntityType::Block || kind == entities::EntityType::BlockEnd ||
          kind == entities::EntityType::AttributeEntity)
        continue;
      const auto it = listed.find(e->handle());
      // Gives null when the owner is not a dictionary, which is the usual case of an entity that
      // lies in a block.
      const auto* dict = objects::dictionary_fields(doc.get_object(e->common().owner));
      if (dict != nullptr && dict->holds(e->handle())) {
        // Being held by a dictionary and being listed by a block record exclude each other, so
        // such an entity must not be found in the map.
        EXPECT_EQ(it, listed.end()) << hex_upper(e->handle()) << " is also in a block";
        continue;
      }
      // Has to stop the test on failure, because the next line reads through the iterator.
      ASSERT_NE(it, listed.end()) << hex_upper(e->handle()) << " " << e->type_name() << " is in no block";
      // Both directions must agree: the block record that lists the entity is the one the entity
      // names as its owner.
      EXPECT_EQ(it->second, e->common().owner);
    }
  }
}

}  // namespace
}  // namespace drevanto::io::dwg
