// Every record of every fixture drawing (R13 to 2018), framed and decoded with the record readers
// directly: per drawing, how many records of each kind decoded, failed or have no reader yet.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "io/dwg/dwg_document_builder/build_state.hpp"
#include "io/dwg/dwg_document_builder/standard_objects.hpp"
#include "io/dwg/dwg_reader/dwg_reader.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/entities/acis.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/entities/entity_bodies.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/entities/frames.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/entities/proxy.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/entities/raster_bodies.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/mod.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/objects/dictionary_reader.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/tables/table_records.hpp"
#include "parallel/pool.hpp"
#include "support/fixtures.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

// A record ends as exactly one of these. A recorded error always makes it Failed, even when its
// kind has no body reader; Uncovered means the framing and the common data read without error but
// no reader took the body.
enum class Outcome { Decoded, Failed, Uncovered };

// The first three counters add up to the records met of one kind. `unread` is a subset of
// `decoded`, not a fourth outcome, so it must stay out of the sums.
struct KindCounts {
  std::uint64_t decoded = 0;
  std::uint64_t failed = 0;
  std::uint64_t uncovered = 0;
  std::uint64_t unread = 0;  // decoded, yet main-stream bits were left after the body
};

// What one drawing's walk leaves for the test to check. walk_drawing fills the name and the read
// error, walk_objects the rest. Each walk owns its instance, so drawings can be walked in parallel
// without locks.
struct DrawingWalk {
  std::string name;  // release folder and file name
  std::string read_error;
  // Set as the last step of walk_objects. It stays false when the reader never reaches the object
  // stage or hands it no handle map, and the test then prints `read_error`.
  bool walked = false;
  // Keyed by kind name. Records that could not be framed have no known type and are gathered under
  // "UNFRAMED".
  std::map<std::string, KindCounts> kinds;
  // A kind is added even when its record failed. The walk creates the `kinds` entry in the same
  // step, so the test can look up each name here with `kinds.at`.
  std::set<std::string> table_kinds;   // the kinds that are symbol-table records or controls
  std::set<std::string> entity_kinds;  // the kinds that are entities
  std::vector<std::string> failures;   // the first few, "KIND handle: message"
  std::map<std::string, std::vector<std::string>> table_names;  // "LAYER" ... to decoded names
  // Collected during the walk and resolved after it, because a block record may be visited before
  // the BLOCK entity that holds its full name.
  std::vector<std::pair<std::string, Handle>> block_records;     // name, BLOCK entity handle
  std::map<Handle, std::string> block_entity_names;              // BLOCK entity handle to its name
};

// Names of the fixed type codes the walk meets.
std::string fixed_kind_name(std::uint16_t code) {
  // Built on the first call and then shared by the parallel walks, which only read it. A code
  // without an entry still gets a distinct name: 81 becomes "CODE_81".
  static const std::map<std::uint16_t, std::string> names = {
      {1, "TEXT"}, {2, "ATTRIB"}, {3, "ATTDEF"}, {4, "BLOCK"}, {5, "ENDBLK"}, {6, "SEQEND"}, {7, "INSERT"},
      {8, "MINSERT"}, {10, "VERTEX_2D"}, {11, "VERTEX_3D"}, {12, "VERTEX_MESH"}, {13, "VERTEX_PFACE"},
      {14, "VERTEX_PFACE_FACE"}, {15, "POLYLINE_2D"}, {16, "POLYLINE_3D"}, {17, "ARC"}, {18, "CIRCLE"},
      {19, "LINE"}, {20, "DIMENSION_ORDINATE"}, {21, "DIMENSION_LINEAR"}, {22, "DIMENSION_ALIGNED"},
      {23, "DIMENSION_ANG_3PT"}, {24, "DIMENSION_ANG_2LN"}, {25, "DIMENSION_RADIUS"},
      {26, "DIMENSION_DIAMETER"}, {27, "POINT"}, {28, "3DFACE"}, {29, "POLYLINE_PFACE"},
      {30, "POLYLINE_MESH"}, {31, "SOLID"}, {32, "TRACE"}, {33, "SHAPE"}, {34, "VIEWPORT"}, {35, "ELLIPSE"},
      {36, "SPLINE"}, {37, "REGION"}, {38, "3DSOLID"}, {39, "BODY"}, {40, "RAY"}, {41, "XLINE"},
      {42, "DICTIONARY"}, {43, "OLEFRAME"}, {44, "MTEXT"}, {45, "LEADER"}, {46, "TOLERANCE"}, {47, "MLINE"},
      {48, "BLOCK_CONTROL"}, {49, "BLOCK_RECORD"}, {50, "LAYER_CONTROL"}, {51, "LAYER"},
      {52, "STYLE_CONTROL"}, {53, "STYLE"}, {56, "LTYPE_CONTROL"}, {57, "LTYPE"}, {60, "VIEW_CONTROL"},
      {61, "VIEW"}, {62, "UCS_CONTROL"}, {63, "UCS"}, {64, "VPORT_CONTROL"}, {65, "VPORT"},
      {66, "APPID_CONTROL"}, {67, "APPID"}, {68, "DIMSTYLE_CONTROL"}, {69, "DIMSTYLE"}, {70, "VX_CONTROL"},
      {71, "VX"}, {72, "GROUP"}, {73, "MLINESTYLE"}, {74, "OLE2FRAME"}, {75, "DUMMY"},
      {76, "LONG_TRANSACTION"}, {77, "LWPOLYLINE"}, {78, "HATCH"}, {79, "XRECORD"}, {80, "PLACEHOLDER"},
      {82, "LAYOUT"}, {498, "ACAD_PROXY_ENTITY"}, {499, "ACAD_PROXY_OBJECT"},
  };
  const auto it = names.find(code);
  return it != names.end() ? it->second : "CODE_" + std::to_string(code);
}

// REGION, 3DSOLID and BODY: the modeler data, then the history handle where the record has one.
bool read_acis_body(std::uint16_t code, DwgMergedReader& r, DwgVersion f, DxfVersion v, bool has_ds_data) {
  // Returning false before anything is read leaves the reader where it was, so the caller can go
  // on to read_entity_body with the same record.
  if (code < 37 || code > 39) return false;
  (void)read_acis_entity(r, f, v, has_ds_data);
  // From AC21 on, a BODY (39) has one more handle, a 3DSOLID (38) has it only without DS data, and
  // a REGION (37) never reads it here.
  if (f >= DwgVersion::AC21 && (code == 39 || (code == 38 && !has_ds_data))) (void)r.read_handle();
  return true;
}

// Reads the body of an entity record whose kind has a reader here; false when none has.
bool read_entity_body(std::uint16_t code, DwgMergedReader& r, DwgVersion f, DxfVersion v, std::string& block_name) {
  // The decoded values are thrown away: what counts is how far the reader moves and whether it
  // records an error. `code` is the mapped type code, so class-based kinds show up as high values.
  // Seen as the signed 16-bit number that is_entity_type_code takes, 0xFFFF is -1 and 0xFFE4 is
  // -28.
  switch (code) {
    case 1: (void)read_text(r, f); return true;
    case 2: (void)read_attribute_entity(r, f, v); return true;
    case 3: (void)read_attribute_definition(r, f, v); return true;
    // The only case that sets `block_name`. The text may be incomplete if the read failed, so the
    // caller keeps it only after checking the reader for errors.
    case 4: block_name = r.read_variable_text(); return true;
    case 5:
    case 6: return true;  // ENDBLK, SEQEND: no body
    case 7: (void)read_insert(r, f); return true;
    case 8: (void)read_minsert(r, f); return true;
    case 10: (void)read_vertex2d(r, f); return true;
    case 11:
    case 12:
    case 13: (void)read_vertex3d(r); return true;
    case 14: (void)read_pface_face(r); return true;
    case 15: (void)read_polyline2d(r, f); return true;
    case 16: (void)read_polyline3d(r, f); return true;
    case 17: (void)read_arc(r); return true;
    case 18: (void)read_circle(r); return true;
    case 19: (void)read_line(r, f); return true;
    case 20: (void)read_dimension_ordinate(r, f); return true;
    case 21: (void)read_dimension_linear(r, f); return true;
    case 22: (void)read_dimension_aligned(r, f); return true;
    case 23: (void)read_dimension_angular_3pt(r, f); return true;
    case 24: (void)read_dimension_angular_2ln(r, f); return true;
    case 25: (void)read_dimension_radius(r, f); return true;
    case 26: (void)read_dimension_diameter(r, f); return true;
    case 27: (void)read_point(r); return true;
    case 28: (void)read_face3d(r, f); return true;
    case 29: (void)read_polyface_mesh(r, f); return true;
    case 30: (void)read_polygon_mesh(r, f); return true;
    case 31:
    case 32: (void)read_solid(r); return true;
    case 33: (void)read_shape(r); return true;
    case 34: (void)read_viewport(r, f); return true;
    case 35: (void)read_ellipse(r); return true;
    case 36: (void)read_spline(r, v); return true;
    case 43: (void)read_ole_frame(r, f); return true;
    case 44: (void)read_mtext(r, f, v); return true;
    case 45: (void)read_leader(r, f, v); return true;
    case 46: (void)read_tolerance(r, f); return true;
    case 47: (void)read_mline(r); return true;
    case 74: (void)read_ole2frame(r, f); return true;
    case 77: (void)read_lwpolyline_body(r, f, false); return true;
    case 78: {
      // The source boundaries are read with the help of the decoded body, so the body must be read
      // first and kept.
      const HatchBody body = read_hatch_body(r, f, false);
      (void)read_hatch_source_boundaries(r, body);
      return true;
    }
    case 498: (void)read_proxy_entity(r, f, v, {}, r.record_handle()); return true;
    case 0xFFE4: (void)read_hatch_body(r, f, true); return true;
    case 0xFFED: (void)read_dimension_large_radial(r, f); return true;
    case 0xFFEE: (void)read_dimension_arc(r, f); return true;
    case 0xFFEF: (void)read_light(r, false); return true;
    // Bits remain in the main stream after this, so the kind counts as unread;
    // body_continues_in_builder exempts it from that check.
    case 0xFFF1: (void)read_spline(r, v); return true;  // HELIX: its spline part
    case 0xFFF2:
    case 0xFFF3:
    case 0xFFF4: (void)read_underlay(r); return true;
    case 0xFFFC:
    case 0xFFFF: (void)read_raster_image(r, f); return true;
    case 0xFFFE: (void)read_mesh(r); return true;
    default: return false;
  }
}

// Reads the body of a symbol-table record or control; false when it has no reader. A decoded name
// goes to `names` under its table's name.
bool read_table_body(std::uint16_t code, DwgMergedReader& r, DwgVersion f, DxfVersion v, DrawingWalk& out) {
  // Set only by the cases that leave the switch with `break`. The cases that return directly add
  // nothing to `table_names`.
  std::string name;
  std::string table;
  // Most control records, such as 50 (LAYER_CONTROL) or 52 (STYLE_CONTROL), have no case here and
  // fall to the default, which makes them Uncovered rather than Failed.
  switch (code) {
    case 48: (void)read_block_control(r); return true;
    case 49: {
      const BlockHeaderBody block = read_block_header(r, f);
      // check_error() converts to true when there is no error. A name from a broken record would
      // otherwise turn up in the comparison with the reference file.
      if (r.check_error()) out.block_records.emplace_back(block.name, block.block_entity_handle);
      return true;
    }
    case 51: name = read_layer(r, f, v).name; table = "LAYER"; break;
    case 53: name = read_text_style(r, f).name; table = "STYLE"; break;
    case 57: name = read_linetype(r, f).name; table = "LTYPE"; break;
    case 61: (void)read_view(r, f); return true;
    case 63: (void)read_ucs(r, f); return true;
    case 65: (void)read_vport(r, f); return true;
    // APPID is read field by field: name, entry flags, one byte, one handle. The byte has no use
    // here but must be consumed, since eight bits left in the main stream would count as unread,
    // and the test accepts none for table kinds.
    case 67:
      (void)r.read_variable_text();
      (void)read_table_entry_flags(r, f);
      (void)r.main().read_byte();
      (void)r.read_handle();
      return true;
    case 69: (void)read_dimstyle(r, f); return true;
    case 70: (void)read_vx_control(r); return true;
    case 71: (void)read_vx_table_record(r); return true;
    default: return false;
  }
  // Names from a failed record are dropped, so one bad record shows up both as a failure and as a
  // name absent from the comparison.
  if (r.check_error()) out.table_names[table].push_back(std::move(name));
  return true;
}

// Reads the body of a non-graphical object with a reader; false when it has none.
bool read_object_body(std::int16_t code, DwgMergedReader& r, const DwgObjectReader& reader, Handle handle,
                      const DwgObjectCommonData& common) {
  // The cast to unsigned only serves the case labels. The signed `code` is what goes on to
  // decode_standard_object.
  switch (static_cast<std::uint16_t>(code)) {
    case 42: (void)read_dictionary(r, reader.dwg_version()); return true;
    case 120: (void)read_dictionary_with_default(r); return true;
    case 121: (void)read_dictionary_variable(r); return true;
    case 80: return true;  // PLACEHOLDER: no body
    default: break;
  }
  // The common data has already been consumed from the stream, so the decoder gets the handle,
  // owner, dictionary and reactors through this context instead of reading them again.
  StandardObjectContext ctx;
  ctx.handle = handle;
  ctx.owner = common.owner_handle;
  ctx.xdictionary = common.xdictionary_handle;
  ctx.reactors = common.reactors;
  ctx.family = reader.dwg_version();
  ctx.release = reader.dxf_version();
  // An empty result means no reader for this code. The caller looks at the reader's error state
  // first, so a decoder that recorded an error still counts as Failed.
  return decode_standard_object(code, r, ctx).has_value();
}

// Frames each record in the handle map with its own DwgObjectReader, reads the common data, then
// the body, and files the outcome under the record's kind. Block names are settled in a second
// pass at the end.
void walk_objects(const ObjectStageInput& in, const classes::DxfClassCollection& classes, DrawingWalk& out) {
  std::vector<std::pair<Handle, std::uint64_t>> map;
  map.reserve(in.handles->size());
  // Negative offsets are left out before the cast; as unsigned numbers they would turn into huge
  // positions, -1 becoming 2^64 - 1.
  for (const auto& [h, offset] : *in.handles)
    if (offset >= 0) map.emplace_back(h, static_cast<std::uint64_t>(offset));
  // The reader shares ownership of its buffer, so it gets a copy of the stage's object bytes.
  std::vector<std::uint8_t> bytes(in.objects.begin(), in.objects.end());
  const DwgObjectReader reader(make_shared_bytes(std::move(bytes)), std::move(map), in.version, in.encoding);
  // Links the class numbers used in this drawing's records to type codes and DXF names. The
  // numbers are assigned per drawing, so the maps cannot be shared between walks.
  const ClassMaps maps = build_class_maps(classes);
  const DwgVersion f = reader.dwg_version();
  const DxfVersion v = reader.dxf_version();

  for (const Handle handle : reader.handles()) {
    // Dereferenced without a check because the handle comes from this same reader's map.
    const std::uint64_t offset = *reader.offset_of(handle);
    // The defaults describe a record that could not be framed, so that branch only has to supply
    // the message.
    std::string kind = "UNFRAMED";
    Outcome outcome = Outcome::Failed;
    std::string message;
    bool is_table = false;
    bool is_entity = false;
    bool left_over = false;
    auto framed = reader.read_record_at(offset);
    if (!framed) {
      message = framed.error().message();
    } else {
      DwgMergedReader& r = framed->second;
      const std::uint16_t raw = framed->first;
      // `raw` is the number stored in the record, `code` the one the readers switch on. They
      // differ only for class-based records: if the class map gives -1 for raw 500, `code` becomes
      // 0xFFFF and the raster image case reads it. A class without a mapped code keeps its raw
      // number.
      std::uint16_t code = raw;
      if (raw > 499) {
        const auto cls = maps.class_type_codes.find(static_cast<std::int16_t>(raw));
        if (cls != maps.class_type_codes.end()) code = static_cast<std::uint16_t>(cls->second);
        const auto name = maps.class_dxf_names.find(static_cast<std::int16_t>(raw));
        // The kind name comes from the raw number, not from `code`, so different classes that
        // share one type code are still counted apart.
        kind = name != maps.class_dxf_names.end() ? name->second.str() : "CLASS_" + std::to_string(raw);
      } else {
        kind = fixed_kind_name(raw);
      }
      is_entity = is_entity_type_code(static_cast<std::int16_t>(code), maps);
      // 48 to 71 is the range of the table controls and records, both ends included. It decides
      // which body reader runs and which kinds the test holds to zero failures.
      is_table = !is_entity && code >= 48 && code <= 71;
      bool covered = false;
      if (is_entity) {
        const auto common = reader.read_common_entity_data(r, code);
        // Catches a map entry that points at another record. It is recorded only when nothing
        // failed before, so the first error stays the reported one, and it also stops the body
        // from being read.
        if (common.common.handle != handle && !r.any_error()) r.main().record_error("handle disagrees with map");
        std::string block_name;
        // The order matters: after an error no body is read, and the ACIS reader gets its chance
        // before the general switch. `covered` is true on an error too, but that has no effect
        // because the error check below decides first.
        covered = r.any_error() || read_acis_body(code, r, f, v, common.has_ds_data) ||
                  read_entity_body(code, r, f, v, block_name);
        if (code == 4 && r.check_error()) out.block_entity_names[handle] = block_name;
      } else {
        const auto common = reader.read_common_non_entity_data(r, code);
        if (common.common.handle != handle && !r.any_error()) r.main().record_error("handle disagrees with map");
        // Short-circuits like the entity branch. The table reader also gets `out`, since it stores
        // the decoded names itself.
        covered = r.any_error() ||
                  (is_table ? read_table_body(code, r, f, v, out)
                            : read_object_body(static_cast<std::int16_t>(code), r, reader, handle, common));
      }
      // `e` is false when the reader holds an error. Errors are tested before coverage, so a
      // failure in the common data is not hidden as Uncovered.
      if (auto e = r.check_error(); !e) {
        message = e.error().message();
      } else {
        outcome = covered ? Outcome::Decoded : Outcome::Uncovered;
        // Only meaningful when the body was read; an uncovered body always leaves its bits behind.
        left_over = covered && r.main_remaining_bits() != 0;
      }
    }
    // Creates the entry on first sight, with all counters at zero.
    KindCounts& c = out.kinds[kind];
    if (is_table) out.table_kinds.insert(kind);
    if (is_entity) out.entity_kinds.insert(kind);
    switch (outcome) {
      case Outcome::Decoded:
        ++c.decoded;
        if (left_over) ++c.unread;
        break;
      case Outcome::Uncovered: ++c.uncovered; break;
      case Outcome::Failed:
        ++c.failed;
        // Only the first eight messages are kept to bound the test output; `failed` goes on
        // counting.
        if (out.failures.size() < 8) out.failures.push_back(kind + " " + hex_upper(handle) + ": " + message);
        break;
    }
  }
  // An anonymous block record keeps the bare prefix ("*D"); its BLOCK entity holds the numbered name.
  for (const auto& [name, entity] : out.block_records) {
    // Example: record name "*D" with BLOCK entity name "*D12" has the same prefix and only digits
    // after it, so "*D12" is used. With "*Dx" the rest is not a number, and with an equal name
    // there is no rest, so the record's own name stays.
    std::string resolved = name;
    // Finds nothing when the BLOCK entity failed to decode, and the bare name is then compared.
    const auto it = out.block_entity_names.find(entity);
    if (it != out.block_entity_names.end()) {
      const std::string& full = it->second;
      if (full.size() > name.size() && full.compare(0, name.size(), name) == 0 &&
          std::all_of(full.begin() + static_cast<std::ptrdiff_t>(name.size()), full.end(),
                      [](char c) { return c >= '0' && c <= '9'; }))
        resolved = full;
    }
    out.table_names["BLOCK_RECORD"].push_back(std::move(resolved));
  }
  out.walked = true;
}

// Runs the ordinary reader on the file and uses its object stage hook to walk the records. The
// hook gets the classes already parsed into the document, which the walk needs to name class-based
// records.
DrawingWalk walk_drawing(const std::filesystem::path& path) {
  DrawingWalk out;
  // Release folder plus file name, such as "r14/Leader.dwg". compares_plain_names_only looks up
  // this exact form.
  out.name = path.parent_path().filename().string() + "/" + path.filename().string();
  std::ifstream file(path, std::ios::binary);
  // A file that cannot be opened yields no bytes here; the problem then surfaces through the
  // reader and the `walked` check.
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
  DwgReader dwg(bytes);
  dwg.failsafe = true;
  // The lambda holds `out` by reference and runs inside dwg.read() below, while `out` is still
  // alive. It returns an empty report, since the walk's results go to `out` and not into the
  // document.
  dwg.object_stage = [&](const ObjectStageInput& in, document::CadDocument& doc) -> Result<ObjectStageReport> {
    if (in.handles != nullptr) walk_objects(in, doc.classes, out);
    return ObjectStageReport{};
  };
  // A read error does not undo a finished walk: the test requires `walked` and uses the message
  // only to explain why that is false.
  auto read = dwg.read();
  if (!read) out.read_error = read.error().message();
  return out;
}

// The names of the TABLES records of a DXF file, by record type: group 0 gives the type, the
// record's first group 2 its name.
std::map<std::string, std::vector<std::string>> reference_table_names(const std::filesystem::path& p) {
  std::map<std::string, std::vector<std::string>> out;
  std::ifstream in(p, std::ios::binary);
  // Group codes are often padded with leading spaces, so "  2" must become "2" to match. The
  // binary stream also leaves the '\r' of CRLF line ends in place.
  auto trim = [](std::string s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.pop_back();
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    return s.substr(i);
  };
  std::string code_line, value, section, record;
  // `named` means the current record needs no further name. It starts true so that a group 2
  // before the first group 0 is ignored.
  bool section_name_next = false, named = true;
  // DXF is a sequence of line pairs, code then value. Both reads must succeed, so a single
  // trailing line ends the loop.
  while (std::getline(in, code_line) && std::getline(in, value)) {
    const std::string code = trim(code_line);
    value = trim(value);
    if (code == "0") {
      section_name_next = value == "SECTION";
      if (value == "ENDSEC") section.clear();
      record = value;
      // A TABLE also carries a group 2, but that is the table's name and not a record's, so it is
      // marked as named from the start and skipped.
      named = value == "TABLE" || value == "ENDTAB" || value == "SECTION";
      continue;
    }
    if (code != "2") continue;
    // The first group 2 after "0 SECTION" names the section. It has to be taken before the record
    // test, or it would never set `section`.
    if (section_name_next) {
      section = value;
      section_name_next = false;
    } else if (section == "TABLES" && !named) {
      // For the pairs 0/LAYER, 2/Walls this adds "Walls" under "LAYER". Setting `named` then
      // blocks later group 2 values of the same record.
      out[record].push_back(value);
      named = true;
    }
  }
  return out;
}

// Takes a copy so the caller's list keeps its order. Duplicates stay, so the comparison also
// notices a name that was decoded twice.
std::vector<std::string> sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// A few reference files were not written from exactly these drawings: the other program numbered
// the anonymous blocks its own way, dropped a second paper-space block, or added a layer "0 @ 1".
// There only the names that are neither anonymous nor instance copies are compared.
bool compares_plain_names_only(const std::string& drawing, const std::string& table) {
  static const std::set<std::pair<std::string, std::string>> relaxed = {
      {"r13/example_r13.dwg", "BLOCK_RECORD"},
      {"r14/Leader.dwg", "BLOCK_RECORD"},
      {"r14/example_r14.dwg", "BLOCK_RECORD"},
      {"r2018/Leader.dwg", "LAYER"},
  };
  // The match is exact on both parts: renaming a fixture or its folder brings back the full
  // comparison for it.
  return relaxed.contains({drawing, table});
}

// The empty test comes first because n[0] is read next. From "0", "*D3" and "Walls" the result is
// "0" and "Walls".
std::vector<std::string> plain_names(const std::vector<std::string>& names) {
  std::vector<std::string> out;
  for (const auto& n : names)
    if (!n.empty() && n[0] != '*' && !strip_instance_suffix(n)) out.push_back(n);
  return sorted(std::move(out));
}

// HELIX records go on after their spline part with fields the builder reads itself.
bool body_continues_in_builder(const std::string& kind) { return kind == "HELIX"; }

// The drawings of one entity kind each (and the hatch drawings), whatever their release.
bool is_per_kind_drawing(const std::string& stem) {
  // Compared with the file stem exactly, including case: "circle" is listed in lower case, "Line"
  // is not. A stem not in this set only loses the strict entity checks.
  static const std::set<std::string> stems = {"Line",     "Arc",        "circle",     "Ellipse", "Point",
                                              "Polyline", "PolyLine2D", "PolyLine3D", "Text",    "Spline",
                                              "Leader",   "Multiline",  "HatchG",     "Donut",   "Polygon",
                                              "Underlay"};
  return stems.contains(stem);
}

// One line per drawing: the totals, then the kinds that failed, left bits or had no reader.
// Sections with nothing to show are left out.
std::string summary_line(const DrawingWalk& w) {
  KindCounts total;
  std::string failed, uncovered, unread;
  std::size_t uncovered_kinds = 0;
  for (const auto& [kind, c] : w.kinds) {
    total.decoded += c.decoded;
    total.failed += c.failed;
    total.uncovered += c.uncovered;
    if (c.failed > 0) failed += " " + kind + "=" + std::to_string(c.failed);
    // The increment runs for each kind with uncovered records, and only the first ten are listed.
    // With eleven kinds the count reaches 11 and the line ends in " ...".
    if (c.uncovered > 0 && ++uncovered_kinds <= 10) uncovered += " " + kind + "=" + std::to_string(c.uncovered);
    if (c.unread > 0) unread += " " + kind + "=" + std::to_string(c.unread);
  }
  std::string line = w.name + ": decoded=" + std::to_string(total.decoded) + " failed=" +
                     std::to_string(total.failed) + " uncovered=" + std::to_string(total.uncovered);
  if (!failed.empty()) line += " | failed:" + failed;
  if (!unread.empty()) line += " | bits left:" + unread;
  if (!uncovered.empty()) line += " | uncovered:" + uncovered + (uncovered_kinds > 10 ? " ..." : "");
  return line;
}

// Walks the drawings in parallel, prints the report, then checks the results one drawing at a
// time. Table records must decode completely in each drawing; entities must do so only in the
// per-kind drawings, and elsewhere their failures are just reported.
TEST(RecordWalk, EveryFixtureRecordFramesAndDecodes) {
  DREVANTO_REQUIRE_FIXTURES();
  std::vector<std::filesystem::path> drawings;
  for (const auto& p : drevanto::testing::fixture_drawings())
    if (p.parent_path().filename() != "r12") drawings.push_back(p);
  // Without this an empty fixture list would let the test pass with nothing checked.
  ASSERT_FALSE(drawings.empty());

  const auto start = std::chrono::steady_clock::now();
  // Sized before the parallel part so that each worker writes only its own slot. The index also
  // ties walks[i] to drawings[i] in the checks below.
  std::vector<DrawingWalk> walks(drawings.size());
  parallel::parallel_for(0, drawings.size(), 1, [&](std::size_t first, std::size_t last) {
    for (std::size_t i = first; i < last; ++i) walks[i] = walk_drawing(drawings[i]);
  });
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();

  // Printed before the first assertion on a walk, so the figures are there even when the test
  // stops early.
  std::string report;
  for (const DrawingWalk& w : walks) report += summary_line(w) + "\n";
  std::cout << report << "walked " << walks.size() << " drawings in " << ms << " ms\n";
  // The full breakdown, KIND=decoded/failed/uncovered, in the test's XML properties.
  for (const DrawingWalk& w : walks) {
    std::string kinds;
    for (const auto& [kind, c] : w.kinds)
      kinds += (kinds.empty() ? "" : " ") + kind + "=" + std::to_string(c.decoded) + "/" + std::to_string(c.failed) +
               "/" + std::to_string(c.uncovered);
    RecordProperty(w.name, kinds);
  }

  for (std::size_t i = 0; i < walks.size(); ++i) {
    const DrawingWalk& w = walks[i];
    SCOPED_TRACE(w.name);
    // A fatal check: without a walk the maps are empty and the checks on the kinds would pass
    // without testing anything.
    ASSERT_TRUE(w.walked) << w.read_error;
    std::string failures;
    for (const auto& f : w.failures) failures += "\n  " + f;
    // A reader that decodes without error but stops short of the main data is misaligned.
    for (const auto& kind : w.table_kinds) {
      EXPECT_EQ(w.kinds.at(kind).failed, 0u) << kind << failures;
      // Counted apart from failures because such a record did decode without an error.
      EXPECT_EQ(w.kinds.at(kind).unread, 0u) << kind;
    }
    // These drawings are judged by file stem, so the same rule covers each release that has one.
    if (is_per_kind_drawing(drawings[i].stem().string())) {
      for (const auto& kind : w.entity_kinds) {
        EXPECT_EQ(w.kinds.at(kind).failed, 0u) << kind << failures;
        if (!body_continues_in_builder(kind)) {
          EXPECT_EQ(w.kinds.at(kind).unread, 0u) << kind;
        }
      }
    }

    const auto reference = drevanto::testing::reference_dxf(drawings[i]);
    // Without a reference file the names cannot be compared; the decoding checks above have
    // already run.
    if (reference.empty()) continue;
    const auto expected = reference_table_names(reference);
    for (const std::string table : {"LAYER", "STYLE", "LTYPE", "BLOCK_RECORD"}) {
      SCOPED_TRACE(table);
      const auto e = expected.find(table);
      const auto d = w.table_names.find(table);
      // A table with no decoded names becomes an empty list, so the comparison fails and shows the
      // expected names instead of a lookup error.
      const auto decoded = d != w.table_names.end() ? d->second : std::vector<std::string>{};
      const auto reference_names = e != expected.end() ? e->second : std::vector<std::string>{};
      // Guards against a reference file that was not parsed: two empty lists would compare as
      // equal.
      EXPECT_FALSE(reference_names.empty());
      if (compares_plain_names_only(w.name, table)) {
        EXPECT_EQ(plain_names(decoded), plain_names(reference_names));
      } else {
        // Both sides are sorted because the walk follows handle order, while the reference lists
        // names in file order.
        EXPECT_EQ(sorted(decoded), sorted(reference_names));
      }
    }
  }
}

}  // namespace
}  // namespace drevanto::io::dwg
