#include "io/dwg/dwg_document_builder/object_class_route.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <utility>
#include <variant>

#include "io/dwg/dwg_document_builder/entity_arms_route.hpp"
#include "io/dwg/dwg_document_builder/remaining_bits.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/dynamic_block.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/solid_history.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/objects/associative.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/objects/data_objects.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/objects/dgn_linestyle.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/objects/class_object.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/objects/context_data.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/fields.hpp"
#include "objects/associative.hpp"
#include "objects/dynamic_block.hpp"

namespace drevanto::io::dwg {

namespace {

template <typename T>
T with_common(T object, const ClassObjectInput& in) {
  object.handle = in.handle;
  object.owner = in.common.owner_handle;
  object.reactors = in.common.reactors;
  object.xdictionary_handle = in.common.xdictionary_handle;
  return object;
}

// The record's bytes beside what was read of them, for a caller that keeps record bytes: none
// for the converter, whose writer carries these records by their proxy body or leaves them out.
std::shared_ptr<const entities::RawRecord> raw_copy(const ClassObjectInput& in) {
  if (!in.ctx.keep_entity_records) return nullptr;
  auto raw = std::make_shared<entities::RawRecord>();
  raw->data = in.stream.raw_merged_data();
  raw->framing_value = static_cast<std::uint64_t>(std::max<std::int64_t>(0, in.stream.declared_handle_bits()));
  raw->version = in.chunk.dxf_version;
  return raw;
}

// What the document keeps of a section view style apart from the object.
document::SectionViewStyleValues section_view_style_values(const objects::SectionViewStyle& v) {
  document::SectionViewStyleValues out;
  out.measures = {v.identifier_height,     v.arrow_symbol_size, v.arrow_symbol_extension_length,
                  v.end_line_overshoot,    v.first_extra_real,  v.second_extra_real};
  out.handles = {v.arrow_start_symbol, v.arrow_end_symbol};
  out.values = {static_cast<std::int32_t>(v.first_extra_long), static_cast<std::int32_t>(v.second_extra_long)};
  out.flags = {((v.flags >> 1) & 1u) != 0, ((v.flags >> 3) & 1u) != 0, ((v.flags >> 5) & 1u) != 0};
  out.handles_zero = v.arrow_start_symbol == 0 && v.arrow_end_symbol == 0;
  return out;
}

// The values of a style its reader did not take whole, read on a copy as far as its last single
// value: none when that part does not read cleanly or its first three measures are not numbers;
// the last three become 0 then.
std::optional<document::SectionViewStyleValues> read_section_view_style_values(const DwgMergedReader& stream,
                                                                              DxfVersion release) {
  DwgMergedReader probe = stream;
  const objects::SectionViewStyle style = read_section_view_style_head(probe, release);
  if (probe.any_error()) return std::nullopt;
  document::SectionViewStyleValues out = section_view_style_values(style);
  for (std::size_t i = 0; i < 3; ++i)
    if (!std::isfinite(out.measures[i])) return std::nullopt;
  for (std::size_t i = 3; i < out.measures.size(); ++i)
    if (!std::isfinite(out.measures[i])) out.measures[i] = 0.0;
  return out;
}

// A view representation's handle list: its first twenty handles without the trailing zero ones.
// Read on a copy; a list cut short adds nothing (the record itself is kept raw).
void note_view_rep_handles(ClassObjectInput& in) {
  constexpr std::size_t kListed = 20;
  DwgMergedReader probe = in.stream;
  std::vector<Handle> list;
  list.reserve(kListed);
  for (std::size_t i = 0; i < kListed; ++i) list.push_back(fields::h(probe));
  if (probe.any_error()) return;
  while (!list.empty() && list.back() == kNoHandle) list.pop_back();
  in.chunk.object_handle_lists.insert_or_assign(in.handle, std::move(list));
}

// What the document keeps beside the objects of three kinds, also from a record kept raw.
void note_raw_record_values(ClassObjectInput& in) {
  if (in.upper_name == objects::ViewRep::kDxfName) {
    note_view_rep_handles(in);
  } else if (in.upper_name == objects::ViewRepSectionDefinition::kDxfName) {
    auto& owners = in.chunk.section_definition_owners;
    const Handle owner = in.common.owner_handle;
    if (owner != kNoHandle && std::find(owners.begin(), owners.end(), owner) == owners.end()) owners.push_back(owner);
  } else if (in.upper_name == objects::SectionViewStyle::kDxfName && !in.chunk.section_view_style) {
    in.chunk.section_view_style = read_section_view_style_values(in.stream, in.chunk.dxf_version);
  }
}

void put(ClassObjectInput& in, objects::ObjectBox box) {
  auto [it, inserted] = in.chunk.objects.insert_or_assign(in.handle, std::move(box));
  if (inserted) in.chunk.object_order.push_back(in.handle);
}

// --- the readers of the chain, in order ------------------------------------------------------------------

void keep_raw(ClassObjectInput& in);

// keep_raw, with a note that names the record and why its body was not read.
void keep_raw_noted(ClassObjectInput& in, std::string_view what, const char* code, const std::string& why) {
  keep_raw(in);
  in.chunk.failures.push_back({std::string(what) + in.upper_name + " at handle " + hex_upper(in.handle) +
                                   " kept raw: " + why,
                               code, in.handle, 0, static_cast<std::int16_t>(in.raw_type), false});
}

// Node lists and reference chains carry their own lengths: one that stops more than a byte short of
// the main data's end was read with the wrong layout, and its values would be wrong too.
bool leaves_main_data_unread(const objects::AssocObjectData& data, const DwgMergedReader& after) {
  const bool self_delimited = objects::assoc_body_if<objects::AssocConstraintGroupData>(data) != nullptr ||
                              std::holds_alternative<objects::DimAssocData>(data);
  return self_delimited && after.main_remaining_bits() >= 8;
}

bool decode_associative(ClassObjectInput& in) {
  if (!objects::is_associative_object_name(in.upper_name)) return false;
  // Read on a copy: a body that does not decode to a clean end is kept raw, not lost.
  DwgMergedReader probe = in.stream;
  auto data = read_associative_data(probe, in.upper_name, in.ctx.reader->dwg_version(), in.chunk.dxf_version);
  if (!data) return false;
  if (probe.any_error() || leaves_main_data_unread(*data, probe)) {
    keep_raw(in);
    const auto read_cleanly = probe.check_error();
    in.chunk.failures.push_back({"Associative object " + in.upper_name + " at handle " + hex_upper(in.handle) +
                                     " kept raw: " +
                                     (read_cleanly ? std::string("its body ends before the main data does")
                                                   : read_cleanly.error().message()),
                                 "associative-object-kept-raw", in.handle, 0, static_cast<std::int16_t>(in.raw_type),
                                 false});
    return true;
  }
  objects::AssociativeObject o;
  o.dxf_name = in.shared_dxf_name();
  o.class_name = in.shared_defining_name();
  if (o.class_name.empty())
    if (const auto cpp = objects::associative_cpp_class_name(in.upper_name)) o.class_name = *cpp;
  o.dxf_version = in.chunk.dxf_version;
  o.data = std::move(*data);
  put(in, with_common(std::move(o), in));
  return true;
}

bool decode_dynamic_block(ClassObjectInput& in) {
  // Read on a copy, like the associative records: a body that does not decode cleanly is kept raw.
  DwgMergedReader probe = in.stream;
  auto data = read_dynamic_block_data(probe, in.upper_name);
  if (!data) data = read_solid_history_data(probe, in.upper_name, in.ctx.reader->dwg_version(), in.chunk.dxf_version);
  if (!data) return false;
  if (const auto read_cleanly = probe.check_error(); !read_cleanly) {
    keep_raw(in);
    in.chunk.failures.push_back({"Dynamic-block object " + in.upper_name + " at handle " + hex_upper(in.handle) +
                                     " kept raw: " + read_cleanly.error().message(),
                                 "dynamic-block-object-kept-raw", in.handle, 0, static_cast<std::int16_t>(in.raw_type),
                                 false});
    return true;
  }
  auto o = objects::DynamicBlockData::make(in.upper_shared_name(), in.shared_defining_name());
  o.data = std::move(*data);
  put(in, with_common(std::move(o), in));
  return true;
}

constexpr std::array<std::string_view, 6> kRawClassNames = {
    "NPOCOLLECTION",    "MCDBCONTAINER2",           "XREFPANELOBJECT",
    "EXACXREFPANELOBJECT", "ACAD_PROXY_OBJECT_WRAPPER", "AEC_REFEDIT_STATUS_TRACKER",
};

bool decode_raw_class(ClassObjectInput& in) {
  if (std::find(kRawClassNames.begin(), kRawClassNames.end(), in.upper_name) == kRawClassNames.end()) return false;
  objects::RegisteredClassObject o;
  o.dxf_name = in.upper_shared_name();
  o.class_name = in.shared_defining_name();
  // Copied on a copy of the stream: bits that do not copy keep the record raw, not lose it.
  DwgMergedReader probe = in.stream;
  auto [payload, references] = extract_remaining_bits(probe, in.handle);
  if (const auto read_cleanly = probe.check_error(); !read_cleanly) {
    keep_raw_noted(in, "Object ", "raw-class-object-kept-raw", read_cleanly.error().message());
    return true;
  }
  o.payload = std::move(payload);
  o.references = std::move(references);
  o.raw_record = raw_copy(in);
  o.dxf_version = in.chunk.dxf_version;
  put(in, with_common(std::move(o), in));
  return true;
}

bool decode_data_object(ClassObjectInput& in) {
  DwgMergedReader probe = in.stream;
  auto data = read_data_object_data(probe, in.upper_name);
  if (!data) return false;
  if (const auto read_cleanly = probe.check_error(); !read_cleanly) {
    keep_raw_noted(in, "Data object ", "data-object-kept-raw", read_cleanly.error().message());
    return true;
  }
  objects::DataObject o;
  o.data = std::move(*data);
  put(in, with_common(std::move(o), in));
  return true;
}

// Render, sun, view-style and the other class objects. Read on a copy: a body that does not
// decode cleanly is kept raw, with a note naming the record, so nothing read is lost.
bool decode_class_object_kind(ClassObjectInput& in) {
  DwgMergedReader probe = in.stream;
  auto data = read_class_object_data(probe, in.dxf_name, in.ctx.reader->dwg_version(), in.chunk.dxf_version);
  if (!data) return false;
  if (const auto read_cleanly = probe.check_error(); !read_cleanly) {
    keep_raw_noted(in, "Class object ", "class-object-kept-raw", read_cleanly.error().message());
    return true;
  }
  // Each section view style decoded whole gives the chunk its values.
  if (const auto* style = std::get_if<objects::SectionViewStyle>(&data->value))
    in.chunk.section_view_style = section_view_style_values(*style);
  objects::ClassObject o;
  o.data = std::move(*data);
  put(in, with_common(std::move(o), in));
  return true;
}

constexpr std::array<std::string_view, 6> kDgnLineStyleNames = {
    "LSDEFINITION",     "LSSYMBOLCOMPONENT",    "LSCOMPOUNDCOMPONENT", "LSSTROKEPATTERNCOMPONENT",
    "LSPOINTCOMPONENT", "LSINTERNALCOMPONENT",
};

// A component whose stored type has no layout, or a body that does not read cleanly, is kept raw.
bool decode_dgn_line_style(ClassObjectInput& in) {
  if (std::find(kDgnLineStyleNames.begin(), kDgnLineStyleNames.end(), in.upper_name) == kDgnLineStyleNames.end())
    return false;
  DwgMergedReader probe = in.stream;
  auto data = read_dgn_line_style_data(probe, in.upper_name);
  if (const auto read_cleanly = probe.check_error(); !read_cleanly) {
    keep_raw_noted(in, "Line-style record ", "dgn-linestyle-kept-raw", read_cleanly.error().message());
    return true;
  }
  if (!data) {
    keep_raw_noted(in, "Line-style record ", "dgn-linestyle-kept-raw", "its stored component type has no layout");
    return true;
  }
  objects::DgnLineStyle o;
  std::visit([&o](auto& record) { o.data = std::move(record); }, *data);
  put(in, with_common(std::move(o), in));
  return true;
}

void link_context_scale(ClassObjectInput& in, Handle scale) {
  if (scale != kNoHandle) in.chunk.context_data_links.insert_or_assign(in.handle, scale);
}

// Context data of the kinds the reader knows; the others stay raw, still linked to the scale
// their first handle names. Read on a copy: a body that does not decode cleanly is kept raw, not
// lost, with a note naming it.
bool decode_context_data(ClassObjectInput& in) {
  if (!is_object_context_data_class(in.upper_name)) return false;
  DwgMergedReader probe = in.stream;
  auto data = read_object_context_data(probe, in.upper_name, in.ctx.reader->dwg_version(), in.ctx.reader->dxf_version());
  if (!data) {
    DwgMergedReader first = in.stream;
    const Handle scale = fields::h(first);
    if (!first.any_error()) link_context_scale(in, scale);
    keep_raw(in);
    return true;
  }
  link_context_scale(in, data->scale_handle);
  if (const auto read_cleanly = probe.check_error(); !read_cleanly) {
    keep_raw_noted(in, "Context data ", "context-data-kept-raw", read_cleanly.error().message());
    return true;
  }
  data->handle = in.handle;
  data->owner = in.common.owner_handle;
  data->reactors = in.common.reactors;
  data->xdictionary_handle = in.common.xdictionary_handle;
  put(in, std::move(*data));
  return true;
}

// One row per reader; a reader answers false for a name it does not know and the next row is
// tried. Readers of further class families join here as rows.
struct ClassObjectReader {
  std::string_view family;
  bool (*decode)(ClassObjectInput&);
};

constexpr ClassObjectReader kClassObjectReaders[] = {
    {"associative", decode_associative},
    {"dynamic-block", decode_dynamic_block},
    {"raw-class", decode_raw_class},
    {"data-object", decode_data_object},
    {"dgn-linestyle", decode_dgn_line_style},
    {"class-object", decode_class_object_kind},
    {"object-context-data", decode_context_data},
};

// The readers of the chain read on copies, so the stream still stands after the common data. The
// rest is read on a copy too: a fault in bits nothing decodes costs the proxy its last references,
// never the record.
void keep_raw(ClassObjectInput& in) {
  note_raw_record_values(in);
  objects::StoredRecordObject o;
  o.dxf_name = class_name_for_number(*in.ctx.classes, in.raw_type);
  o.raw_record = raw_copy(in);
  o.dxf_version = in.chunk.dxf_version;
  DwgMergedReader rest = in.stream;
  o.proxy = proxy_body_of_rest(rest, in.handle, in.raw_type, in.chunk.dxf_version, in.ctx.maintenance_version);
  put(in, with_common(std::move(o), in));
}

}  // namespace

SharedName class_name_for_number(const ClassMaps& classes, std::uint16_t raw_type) {
  const auto code = static_cast<std::int16_t>(raw_type);
  if (const auto it = classes.class_dxf_names.find(code); it != classes.class_dxf_names.end()) return it->second;
  return "DWG_OBJ_" + std::to_string(code);
}

void decode_class_object(const DecodeContext& ctx, Handle handle, std::uint16_t raw_type, std::int16_t type_code,
                         DwgMergedReader& stream, DecodedChunk& chunk, const DwgObjectCommonData& common) {
  const auto code = static_cast<std::int16_t>(raw_type);
  const auto dxf = ctx.classes->class_dxf_names.find(code);
  const auto defining = ctx.classes->class_defining_names.find(code);
  ClassObjectInput in{ctx,
                      stream,
                      common,
                      handle,
                      raw_type,
                      dxf != ctx.classes->class_dxf_names.end() ? std::string_view(dxf->second) : std::string_view(),
                      {},
                      defining != ctx.classes->class_defining_names.end() ? std::string_view(defining->second)
                                                                           : std::string_view(),
                      chunk,
                      dxf != ctx.classes->class_dxf_names.end() ? &dxf->second : nullptr,
                      defining != ctx.classes->class_defining_names.end() ? &defining->second : nullptr};
  (void)type_code;
  if (dxf != ctx.classes->class_dxf_names.end() && !dxf->second.empty()) {
    in.upper_name = std::string(in.dxf_name);
    for (char& c : in.upper_name)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    for (const ClassObjectReader& reader : kClassObjectReaders)
      if (reader.decode(in)) return;
  }
  if (stream.any_error()) return;
  keep_raw(in);
}

}  // namespace drevanto::io::dwg
