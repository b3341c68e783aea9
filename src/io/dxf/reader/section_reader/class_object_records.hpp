#pragma once
// The class objects of the OBJECTS section (sun, render settings, backgrounds, data links and
// tables, view representations, view styles, point clouds, paths, indexes, section objects, the
// VBA project) and the DGN line-style objects. A class-object record is collected into subclass
// value queues, then its kind reader takes the values it knows.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "error/error.hpp"
#include "io/dxf/reader/section_reader.hpp"
#include "io/dxf/reader/section_reader/object_readers.hpp"
#include "io/dxf/reader/section_reader/subclass_value_queues.hpp"
#include "objects/class_object.hpp"
#include "objects/dgn_linestyle.hpp"

namespace drevanto::io::dxf::reader {

// One class-object record as collected: its frame and the values left for the kind reader.
struct ClassObjectFrame {
  Handle handle = 0;
  Handle owner = 0;
  std::vector<Handle> reactors;
  std::optional<Handle> xdictionary_handle;
  SubclassValueQueues values;
  std::vector<std::string> markers;  // the subclass markers met, in order, without repeats
  // The pairs as read but the handle and owner, kept only when asked for.
  std::vector<std::pair<std::int32_t, std::string>> raw_pairs;

  bool has_marker(std::string_view m) const;
};

// Reads the record's pairs up to the next group-0 pair (given back) or the end of the stream;
// `keep_raw` also keeps a copy of them, for a record that may have to be kept unknown.
[[nodiscard]] Result<ClassObjectFrame> collect_class_object_frame(SectionReader& sr, bool keep_raw = false);

// True for the exact record names the class-object reader serves.
bool is_class_object_record_name(std::string_view name);
// True for the six DGN line-style names, in any letter case.
bool is_dgn_linestyle_record_name(std::string_view name);

// The payload of the kind the record name (upper-cased) selects; `dxf_version` is the
// document's release number (1 AC1009 .. 9 AC1032, 0 unknown). Fails only for a DATATABLE
// column of an unknown cell type.
[[nodiscard]] Result<objects::ClassObjectData> read_class_object_payload(std::string_view record_name,
                                                                       ClassObjectFrame& frame,
                                                                       std::uint8_t dxf_version);

// The whole record after its name pair: a ClassObject.
[[nodiscard]] Result<objects::ClassObject> read_class_object(SectionReader& sr, std::string_view record_name,
                                                           std::uint8_t dxf_version);
// The stroke pattern of a DGN component, taking the properties of marker `m` it uses.
objects::DgnLsStrokePattern read_dgn_stroke_pattern(std::vector<objects::SemanticProperty>& values, std::string_view m);
// The whole record after its name pair: a DgnLineStyle.
[[nodiscard]] Result<objects::DgnLineStyle> read_dgn_linestyle_object(SectionReader& sr, std::string_view record_name);

// The dispatch rows: a class object (a section view style also fills the document's
// section-view settings), or a DGN line-style object. A class object whose payload cannot be
// read (a DATATABLE column of an unknown cell type) is kept as an unknown object with its pairs,
// with a notification.
[[nodiscard]] ObjectReadResult read_class_object_record(SectionReader& sr, const ObjectReadInput& in);
[[nodiscard]] ObjectReadResult read_dgn_linestyle_record(SectionReader& sr, const ObjectReadInput& in);

}  // namespace drevanto::io::dxf::reader
