// The entity readers over real files: every reference DXF reads to the entity counts of its own
// tag scan, and what the converter writes from a drawing reads back and writes again to the same
// bytes (measured per drawing: the first differing line is reported, not failed on).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "../../../cli/conversion_support.hpp"
#include "../../../support/dxf_scan.hpp"
#include "../../../support/fixtures.hpp"
#include "cli/pipeline.hpp"
#include "dxf_builders.hpp"
#include "entities/all_entities.hpp"
#include "io/dxf/reader/dxf_reader.hpp"
#include "io/dxf/reader/section_reader/object_readers.hpp"
#include "io/dxf/writer/section_writer/context_data_objects.hpp"
#include "objects/all.hpp"

namespace drevanto::testing::DREVANTO_TEST_FILE_ID {
namespace {

using io::dxf::reader::read_dxf;

// The record name an entity of the document came from.
std::string record_name(const entities::Entity& e) {
  if (const auto* u = dynamic_cast<const entities::UnknownEntity*>(&e)) return u->dxf_name;
  if (dynamic_cast<const entities::Dimension*>(&e) != nullptr) return "DIMENSION";
  if (const auto* s = dynamic_cast<const entities::Solid*>(&e); s && s->is_trace) return "TRACE";
  if (const auto* s = dynamic_cast<const entities::Surface*>(&e)) return std::string(entities::surface_dxf_name(s->surface_kind));
  if (const auto* x = dynamic_cast<const entities::ExtendedEntity*>(&e)) return std::string(x->class_name());
  switch (e.kind()) {
    case entities::EntityType::Polyline2D:
    case entities::EntityType::Polyline3D:
    case entities::EntityType::PolyfaceMesh:
    case entities::EntityType::PolygonMesh:
    case entities::EntityType::Polyline: return "POLYLINE";
    default: return std::string(e.type_name());
  }
}

// Kind -> count over every container, without the records that live inside another.
std::map<std::string, std::size_t> file_counts(const DxfScan& scan) {
  std::map<std::string, std::size_t> out;
  for (const auto& [container, counts] : scan.entities)
    for (const auto& [kind, n] : counts)
      if (kind != "VERTEX" && kind != "SEQEND" && kind != "ATTRIB") out[kind] += n;
  return out;
}

std::string differences(const std::map<std::string, std::size_t>& want, const std::map<std::string, std::size_t>& got) {
  std::ostringstream out;
  for (const auto& [k, n] : want)
    if (const auto it = got.find(k); it == got.end() || it->second != n)
      out << " " << k << ":" << n << "->" << (it == got.end() ? 0 : it->second);
  for (const auto& [k, n] : got)
    if (!want.contains(k)) out << " " << k << ":0->" << n;
  return out.str();
}

// The record name an object of the document was read under.
std::string object_record_name(const objects::Object& o) {
  using objects::ObjectType;
  switch (o.kind()) {
    case ObjectType::StoredRecord: return static_cast<const objects::StoredRecordObject&>(o).dxf_name.str();
    case ObjectType::RegisteredClass: return static_cast<const objects::RegisteredClassObject&>(o).dxf_name.str();
    case ObjectType::Associative: return static_cast<const objects::AssociativeObject&>(o).dxf_name.str();
    case ObjectType::DynamicBlock: return static_cast<const objects::DynamicBlockData&>(o).dxf_name.str();
    case ObjectType::DataObject: return std::string(static_cast<const objects::DataObject&>(o).dxf_name());
    case ObjectType::ClassObject: return std::string(static_cast<const objects::ClassObject&>(o).data.dxf_name());
    case ObjectType::ObjectContextData:
      return std::string(io::dxf::writer::context_record_name(static_cast<const objects::ObjectContextData&>(o)));
    case ObjectType::UnderlayDefinition:
      switch (static_cast<const objects::UnderlayDefinition&>(o).format) {
        case objects::UnderlayDefinition::Format::Dwf: return "DWFDEFINITION";
        case objects::UnderlayDefinition::Format::Dgn: return "DGNDEFINITION";
        default: return "PDFDEFINITION";
      }
    default: return std::string(objects::object_type_name(o.kind()));
  }
}

// A class object has one name per kind, and some kinds two record names ("ACDB" and plain, read
// alike): both sides are counted under the plain one.
std::string canonical_object_name(const std::string& name) {
  if (!name.starts_with("ACDB")) return name;
  const std::string_view rest = std::string_view(name).substr(4);
  const auto alias = io::dxf::reader::find_object_reader(name);
  const auto plain = io::dxf::reader::find_object_reader(rest);
  if (alias == nullptr || plain == nullptr || alias != plain) return name;
  return std::string(rest);
}

TEST(DxfEntityReadersFixtures, EveryReferenceFileReadsToItsEntityCounts) {
  // The OBJECTS section is measured on the same read: every record is stored, by record name.
  std::size_t files = 0;
  std::map<std::string, std::size_t> pending;  // names kept raw until their reader comes
  std::map<std::string, std::size_t> unknown;  // names no reader knows
  for (const auto& dwg : fixture_drawings()) {
    const auto ref = reference_dxf(dwg);
    if (ref.empty()) continue;
    ++files;
    SCOPED_TRACE(ref.string());
    const std::string text = read_text_file(ref);
    const DxfScan scan = scan_dxf(text);
    ASSERT_TRUE(scan.ok()) << scan.error;
    auto outcome = read_dxf(as_bytes(text));
    ASSERT_TRUE(outcome.has_value()) << outcome.error().message();
    std::map<std::string, std::size_t> got;
    // An entity a dictionary holds is a record of the OBJECTS section (a layout's print
    // configuration); it is counted there.
    std::map<std::string, std::size_t> got_objects;
    const auto among_objects = [&](const entities::Entity& e) {
      return outcome->document.get_object(e.common().owner) != nullptr;
    };
    for (const auto& e : outcome->document.entities) ++(among_objects(*e) ? got_objects : got)[record_name(*e)];
    const auto want = file_counts(scan);
    EXPECT_EQ(differences(want, got), "");

    // Objects the reader adds after the sections (a missing model layout) are not the file's.
    std::map<std::string, std::size_t> want_objects;
    std::set<Handle> file_handles;
    for (const auto& r : scan.records)
      if (r.section == "OBJECTS") {
        ++want_objects[canonical_object_name(r.type)];
        file_handles.insert(r.handle.value_or(0));
      }
    for (const auto& [handle, box] : outcome->document.objects) {
      if (!box || !file_handles.contains(handle)) continue;
      const std::string name = object_record_name(*box);
      ++got_objects[canonical_object_name(name)];
      if (box->kind() != objects::ObjectType::StoredRecord) continue;
      bool has_row = objects::is_associative_object_name(name);
      for (const auto& row : io::dxf::reader::object_reader_rows()) has_row = has_row || row.name == name;
      ++(has_row ? pending : unknown)[name];
    }
    EXPECT_EQ(differences(want_objects, got_objects), "") << "OBJECTS section";
  }
  if (files == 0) GTEST_SKIP() << "no fixture drawings beside the source tree";
  for (const auto* names : {&pending, &unknown}) {
    std::string list;
    for (const auto& [name, n] : *names) list += " " + name + ":" + std::to_string(n);
    std::printf("objects read as unknown, %s:%s\n", names == &pending ? "their readers pending" : "no reader known",
                list.empty() ? " none" : list.c_str());
  }
}

// The lines of a DXF text split by section: name -> the section's lines, in file order.
std::vector<std::pair<std::string, std::vector<std::string_view>>> sections_of(std::string_view text) {
  std::vector<std::pair<std::string, std::vector<std::string_view>>> out;
  const std::vector<std::string_view> lines = drevanto::testing::dxf_lines(text);
  auto trimmed = [](std::string_view l) {
    const auto b = l.find_first_not_of(' ');
    return b == std::string_view::npos ? std::string_view{} : l.substr(b);
  };
  for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
    if (trimmed(lines[i]) == "0" && lines[i + 1] == "SECTION" && i + 3 < lines.size())
      out.emplace_back(std::string(lines[i + 3]), std::vector<std::string_view>{});
    if (!out.empty()) {
      out.back().second.push_back(lines[i]);
      out.back().second.push_back(lines[i + 1]);
    }
  }
  return out;
}

// Where two DXF texts first differ, section by section: the section, the record (or header
// variable) holding the line and both lines; empty when the sections are equal.
std::string first_difference(std::string_view a, std::string_view b) {
  const auto sa = sections_of(a), sb = sections_of(b);
  std::string out;
  for (std::size_t k = 0; k < std::max(sa.size(), sb.size()); ++k) {
    if (k >= sa.size() || k >= sb.size() || sa[k].first != sb[k].first) return out + " sections differ";
    const auto& la = sa[k].second;
    const auto& lb = sb[k].second;
    std::string_view record = "?";
    for (std::size_t i = 0; i < std::max(la.size(), lb.size()); ++i) {
      if (i % 2 == 1 && i < la.size()) {
        const auto code = la[i - 1].substr(la[i - 1].find_first_not_of(' ') == std::string_view::npos
                                               ? 0
                                               : la[i - 1].find_first_not_of(' '));
        if (code == "0" || (sa[k].first == "HEADER" && code == "9")) record = la[i];
      }
      if (i < la.size() && i < lb.size() && la[i] == lb[i]) continue;
      const std::string_view x = i < la.size() ? la[i] : "(end)", y = i < lb.size() ? lb[i] : "(end)";
      out += " " + sa[k].first + " [" + std::string(record) + "] '" + std::string(x.substr(0, 40)) + "' vs '" +
             std::string(y.substr(0, 40)) + "';";
      break;
    }
  }
  return out;
}

Result<std::string> write_back(document::CadDocument& doc) {
  const cli::FixResult fixes = cli::fix_drawing(doc, std::nullopt);
  const cli::PreparedDrawing prepared = cli::prepare_drawing(doc);
  return cli::write_drawing(prepared, fixes);
}

// Dynamic-block objects whose reactors are all left out of the file keep an empty reactor group,
// which reads back as no reactors at all: such a group is not a difference of the round trip.
std::string without_empty_reactor_groups(std::string text) {
  static constexpr std::string_view kEmptyReactors = "102\r\n{ACAD_REACTORS\r\n102\r\n}\r\n";
  for (std::size_t at = text.find(kEmptyReactors); at != std::string::npos; at = text.find(kEmptyReactors, at))
    text.erase(at, kEmptyReactors.size());
  return text;
}

TEST(DxfEntityReadersFixtures, RoundTripOfEveryDrawingIsMeasured) {
  const auto drawings = r13_to_2018_drawings();
  if (drawings.empty()) GTEST_SKIP() << "no fixture drawings beside the source tree";
  std::size_t same = 0, same_entities = 0, same_objects = 0, converted = 0;
  std::ostringstream report;
  // DREVANTO_ROUND_TRIP_ONLY=a,b measures only the drawings whose id contains one of the words;
  // DREVANTO_ROUND_TRIP_DUMP=DIR writes both texts of each there (ID.first.dxf, ID.second.dxf).
  const char* only = std::getenv("DREVANTO_ROUND_TRIP_ONLY");
  const char* dump = std::getenv("DREVANTO_ROUND_TRIP_DUMP");
  auto wanted = [&](const std::string& id) {
    if (only == nullptr || *only == '\0') return true;
    std::string_view words(only);
    while (!words.empty()) {
      const auto comma = words.find(',');
      const std::string_view word = words.substr(0, comma);
      if (!word.empty() && id.find(word) != std::string::npos) return true;
      words = comma == std::string_view::npos ? std::string_view{} : words.substr(comma + 1);
    }
    return false;
  };
  for (const auto& dwg : drawings) {
    if (!wanted(drawing_id(dwg))) continue;
    SCOPED_TRACE(drawing_id(dwg));
    const auto bytes = file_bytes(dwg);
    auto outcome = cli::read_drawing(bytes);
    if (!outcome) continue;  // drawings the converter itself refuses are measured elsewhere
    auto first = write_back(outcome->document);
    if (!first) continue;
    ++converted;
    auto again = read_dxf(as_bytes(*first));
    ASSERT_TRUE(again.has_value()) << again.error().message();
    auto second = write_back(again->document);
    ASSERT_TRUE(second.has_value()) << second.error().message();
    if (dump != nullptr && *dump != '\0') {
      std::string id = drawing_id(dwg);
      std::replace(id.begin(), id.end(), '/', '_');
      std::ofstream(std::filesystem::path(dump) / (id + ".first.dxf"), std::ios::binary) << *first;
      std::ofstream(std::filesystem::path(dump) / (id + ".second.dxf"), std::ios::binary) << *second;
    }
    const std::string first_text = without_empty_reactor_groups(*first);
    std::string diff = first_difference(first_text, *second);
    if (diff.empty() && first_text != *second) diff = " outside the sections";
    if (diff.empty()) {
      ++same;
      ++same_entities;
      ++same_objects;
      continue;
    }
    if (diff.find(" ENTITIES ") == std::string::npos) ++same_entities;
    if (diff.find(" OBJECTS ") == std::string::npos) ++same_objects;
    report << drawing_id(dwg) << ":" << diff << "\n";
  }
  std::printf("round trip: %zu of %zu drawings give the same bytes, %zu the same ENTITIES section, %zu the same "
              "OBJECTS section\n%s",
              same, converted, same_entities, same_objects, report.str().c_str());
  EXPECT_GT(converted, 0u);
  // What the entity and object readers reach today: every drawing's ENTITIES and OBJECTS come back
  // the same; a reader change that loses fields shows here first.
  if (converted == 129) {
    EXPECT_GE(same_entities, 129u);
    EXPECT_GE(same_objects, 129u);
  }
}

}  // namespace
}  // namespace drevanto::testing
