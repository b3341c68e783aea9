#pragma once
// The object records of the OBJECTS section: one reader per kind behind one dispatch table
// (object_kinds.def), the common object groups and the readers that keep records raw.
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/cad_document.hpp"
#include "error/error.hpp"
#include "io/dxf/reader/section_reader.hpp"
#include "io/dxf/reader/section_reader/entity_readers.hpp"
#include "objects/data_object.hpp"
#include "objects/object.hpp"
#include "objects/semantic_property.hpp"
#include "objects/xrecord.hpp"

namespace drevanto::io::dxf::reader {

// What a record reader is told beyond the stream: the record name as read, the document and the
// document's release number (1 for AC1009 to 9 for AC1032, 0 unknown).
struct ObjectReadInput {
  std::string_view record_name;
  document::CadDocument& doc;
  std::uint8_t dxf_version;
};

// The finished object; null stores nothing. A reader refuses a record it cannot read with an
// `InvalidFormat` error: the section keeps the record under its name and goes on. Any other error
// (the stream's) ends the section.
using ObjectReadResult = Result<objects::ObjectBox>;
using ObjectReaderFn = ObjectReadResult (*)(SectionReader&, const ObjectReadInput&);

// How a row's name is compared with the record name, in the order the dispatch tries them:
// exact names first, then (after the associative-name test) the class-object names, then the
// names that match in any letter case.
enum class ObjectRowMatch : std::uint8_t { Exact, ClassName, AnyCase };

struct ObjectReaderRow {
  std::string_view name;
  ObjectReaderFn read;
  ObjectRowMatch match;
};

std::span<const ObjectReaderRow> object_reader_rows();
// The reader the dispatch chooses for a record name; never null (the unknown-object reader last).
ObjectReaderFn find_object_reader(std::string_view record_name);

// The section body, up to and including 0/ENDSEC (or "0 EOF", given back, or the stream's end).
[[nodiscard]] Result<void> read_objects_section(SectionReader& sr, document::CadDocument& doc);

// The record kept under its name with the pairs as read (no notification).
[[nodiscard]] ObjectReadResult read_unknown_object(SectionReader& sr, const ObjectReadInput& in);
// The same, after the "not supported" notification: the reader of every name without its own.
[[nodiscard]] ObjectReadResult read_unsupported_object(SectionReader& sr, const ObjectReadInput& in);
// ACAD_PROXY_OBJECT: a proxy object, or the registered-class record its payload envelopes.
[[nodiscard]] ObjectReadResult read_proxy_object(SectionReader& sr, const ObjectReadInput& in);
// The other applications' records kept as typed values under their subclass markers.
[[nodiscard]] ObjectReadResult read_raw_object_record(SectionReader& sr, const ObjectReadInput& in);

// The subclass marker a raw record keeps its pairs under ("AcDbObject" for names it does not know).
std::string_view subclass_marker_for_name(std::string_view record_name);
// A raw pair as a typed value under `subclass`, typed by its group code; never fails.
objects::SemanticProperty typed_value_from_pair(std::string_view subclass, const DxfCodePair& p);

// Double to integer: saturating at the type's bounds, NaN giving 0.
template <class I>
I saturating_integer(double v) {
  if (v != v) return 0;
  if (v <= static_cast<double>(std::numeric_limits<I>::min())) return std::numeric_limits<I>::min();
  if (v >= static_cast<double>(std::numeric_limits<I>::max())) return std::numeric_limits<I>::max();
  return static_cast<I>(v);
}

// The boxed object as a reader's result.
template <class T>
ObjectReadResult boxed_object(T&& o) {
  return objects::ObjectBox(std::forward<T>(o));
}

// Where a CELLSTYLEMAP record stands: the block marker of the last code-1 pair (none before the
// first and after a closing 309), the next margin, the grid selector and whether a grid format is open.
struct CellStyleMapReading {
  std::optional<std::string> marker;
  std::size_t margin_index = 0;
  std::int32_t selector = 0;
  bool grid_open = false;
};

// The pairs of a CELLSTYLEMAP or TABLEGEOMETRY record that the data-object loop leaves
// (table_data_records.cpp); a TABLEGEOMETRY 330 reaching here is a second or later one.
[[nodiscard]] Result<void> take_table_data_pair(SectionReader& sr, objects::data::CellStyleMap& d,
                                                CellStyleMapReading& r, DxfCodePair& p);
[[nodiscard]] Result<void> take_table_data_pair(SectionReader& sr, objects::data::TableGeometry& d,
                                                std::string_view subclass, DxfCodePair& p);

// --- per-kind readers (the dispatch table's second column) -----------------------------------

ObjectReadResult read_dictionary_object(SectionReader& sr, const ObjectReadInput& in);
ObjectReadResult read_dictionary_with_default_object(SectionReader& sr, const ObjectReadInput& in);
ObjectReadResult read_xrecord_object(SectionReader& sr, const ObjectReadInput& in);
// Pairs read as a record's typed groups, as an XRECORD holds them: each value by its code's type
// (text when it does not convert), a point's X pair taking the Y and Z pairs right after it.
std::vector<objects::XRecordEntry> typed_groups(std::span<const DxfCodePair> pairs);
ObjectReadResult read_dictionary_variable_object(SectionReader& sr, const ObjectReadInput& in);
ObjectReadResult read_group_object(SectionReader& sr, const ObjectReadInput& in);
ObjectReadResult read_sort_entities_table_object(SectionReader& sr, const ObjectReadInput& in);
ObjectReadResult read_scale_object(SectionReader& sr, const ObjectReadInput& in);
ObjectReadResult read_placeholder_object(SectionReader& sr, const ObjectReadInput& in);
ObjectReadResult read_image_definition_object(SectionReader& sr, const ObjectReadInput& in);
ObjectReadResult read_image_definition_reactor_object(SectionReader& sr, const ObjectReadInput& in);
ObjectReadResult read_raster_variables_object(SectionReader& sr, const ObjectReadInput& in);
ObjectReadResult read_wipeout_variables_object(SectionReader& sr, const ObjectReadInput& in);
ObjectReadResult read_underlay_definition_object(SectionReader& sr, const ObjectReadInput& in);
ObjectReadResult read_book_color_object(SectionReader& sr, const ObjectReadInput& in);
ObjectReadResult read_spatial_filter_object(SectionReader& sr, const ObjectReadInput& in);
ObjectReadResult read_geodata_object(SectionReader& sr, const ObjectReadInput& in);
ObjectReadResult read_layout_object(SectionReader& sr, const ObjectReadInput& in);
ObjectReadResult read_plot_settings_object(SectionReader& sr, const ObjectReadInput& in);
ObjectReadResult read_data_object(SectionReader& sr, const ObjectReadInput& in);

}  // namespace drevanto::io::dxf::reader
