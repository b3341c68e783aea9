/*
 * Decodes the entity kinds that share the ExtendedEntity type, where extended_kind says which of
 * the optional data members is filled. There are two ways in: one switches on the own type codes,
 * the other on a route already chosen for a class-based record. Both follow the same path: read
 * the body, create the entity, attach the data, push it to the chunk. Creating the entity moves
 * the common data out of the input, so whatever may still refuse a record has to be decided before
 * that step. The helpers for leftover bits serve records whose layout is not read field by field,
 * keeping their data and references for later use.
 */
#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <utility>

#include "entities/extended_entity.hpp"
#include "io/dwg/dwg_document_builder/entity_arms.hpp"
#include "io/dwg/dwg_document_builder/remaining_bits.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/dynamic_block.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/entities/extended_bodies.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/payload_bits.hpp"

namespace drevanto::io::dwg {

namespace {

using entities::ExtendedEntity;
using entities::ExtendedEntityKind;

// These codes are written in unsigned form because the switch that uses them casts type_code to 16
// unsigned bits; 0xFFE5, for instance, is -27 as a signed value.
constexpr std::uint16_t kPointCloudExCode = 0xFFE5;
constexpr std::uint16_t kPointCloudCode = 0xFFE6;
constexpr std::uint16_t kCoordinationModelCode = 0xFFE7;
constexpr std::uint16_t kPositionMarkerCode = 0xFFE8;
constexpr std::uint16_t kRTextCode = 0xFFE9;
constexpr std::uint16_t kArcAlignedTextCode = 0xFFEA;
constexpr std::uint16_t kSectionObjectCode = 0xFFEB;

// The dynamic-block sub-kind of the angular constraint parameter entity.
constexpr std::uint8_t kAngularConstraintEntityKind = 8;

// The Format kind marks its raw data with an all-ones word.
constexpr std::uint64_t kFormatWord = std::numeric_limits<std::uint64_t>::max();

// DWG handle reference codes 2 to 5 in reference-kind order; every other code has no kind.
objects::ReferenceKind reference_kind_of_code(std::uint8_t code) {
  // Codes outside 2 to 5 still yield a reference, only with the kind Undefined, so the handle
  // itself is not lost.
  switch (code) {
    case 2: return objects::ReferenceKind::SoftOwner;
    case 3: return objects::ReferenceKind::HardOwner;
    case 4: return objects::ReferenceKind::SoftPointer;
    case 5: return objects::ReferenceKind::HardPointer;
    default: return objects::ReferenceKind::Undefined;
  }
}

// Empties in.common, so it is called once per record and only when the record is sure to be
// accepted. An arm that returned false after this call would leave the fallback without the common
// data.
std::shared_ptr<ExtendedEntity> new_extended(EntityArmInput& in, ExtendedEntityKind kind) {
  auto e = std::make_shared<ExtendedEntity>();
  e->extended_kind = kind;
  e->common = std::move(in.common);
  return e;
}

// The record's bytes as they were stored, with what a later writer needs to frame them again.
void keep_raw_record(ExtendedEntity& e, const EntityArmInput& in) {
  e.data = in.stream.raw_merged_data();
  // The size is counted from whole bytes, so 10 stored bytes give 80 bits even if the record's
  // last field ends inside the final byte.
  e.data_bit_size = static_cast<std::uint64_t>(e.data.size()) * 8;
  // A negative count is raised to 0 before the cast; -1 would otherwise turn into the largest
  // 64-bit value.
  e.data_handle_stream_bits = static_cast<std::uint64_t>(std::max<std::int64_t>(in.stream.declared_handle_bits(), 0));
  e.data_version = in.chunk.dxf_version;
}

// The class's DXF record name, or the defining class name when the class list gave none.
std::string class_record_name(const EntityArmInput& in) {
  // With no class list, or a class in neither map, the result is an empty string and not an error.
  // An entry with an empty DXF name counts as missing and falls through to the defining name.
  if (in.ctx.classes != nullptr) {
    const auto& names = in.ctx.classes->class_dxf_names;
    if (auto it = names.find(in.type_code); it != names.end() && !it->second.empty()) return it->second.str();
    const auto& defining = in.ctx.classes->class_defining_names;
    if (auto it = defining.find(in.type_code); it != defining.end()) return it->second.str();
  }
  return {};
}

// Has no fallback to the DXF name, unlike class_record_name: a missing list or entry gives an
// empty string.
std::string class_defining_name(const EntityArmInput& in) {
  if (in.ctx.classes == nullptr) return {};
  const auto& defining = in.ctx.classes->class_defining_names;
  auto it = defining.find(in.type_code);
  return it == defining.end() ? std::string() : it->second.str();
}

// Takes the body by value so that its four texts can be moved out. The caller's body must hold at
// least six number texts and four texts, since the entries are taken by fixed index without a size
// check.
entities::ArcAlignedTextData arc_aligned_text_from_body(ArcAlignedTextBody body) {
  entities::ArcAlignedTextData d;
  // The numbers stored as text: height, width factor and spacing before the texts; the three
  // offsets after them.
  d.text_height = body.number_texts[0];
  d.width_factor = body.number_texts[1];
  d.character_spacing = body.number_texts[2];
  d.style_name = std::move(body.texts[0]);
  d.font_name = std::move(body.texts[1]);
  d.big_font_name = std::move(body.texts[2]);
  d.text = std::move(body.texts[3]);
  d.offset = body.number_texts[3];
  d.right_offset = body.number_texts[4];
  d.left_offset = body.number_texts[5];
  d.center = body.center;
  d.radius = body.radius;
  d.start_angle = body.start_angle;
  d.end_angle = body.end_angle;
  d.normal = body.normal;
  d.color_value = body.color_value;
  d.options = body.shorts;
  d.option_flags = body.short_flags;
  d.arc_handle = body.handle;
  return d;
}

void decode_remote_text(EntityArmInput& in) {
  RemoteTextBody body = read_remote_text(in.stream);
  auto e = new_extended(in, ExtendedEntityKind::RText);
  entities::RTextData d;
  d.insertion_point = body.insertion_point;
  d.normal = body.normal;
  d.rotation = body.rotation;
  d.height = body.height;
  d.flags = body.flags;
  d.contents = std::move(body.contents);
  d.style_handle = body.style_handle;
  // The name is looked up once, from the names known at this moment, while the handle is kept
  // beside it as the record's own reference.
  d.style_name = text_style_name_or_standard(in.ctx.names, body.style_handle);
  e->rtext = std::move(d);
  push_shared_entity(in.chunk.entities, std::move(e));
}

void decode_position_marker(EntityArmInput& in) {
  GeoPositionMarkerBody body = read_geo_position_marker(in.stream, in.ctx.reader->dxf_version());
  auto e = new_extended(in, ExtendedEntityKind::PositionMarker);
  entities::GeoPositionMarkerData d;
  d.type_value = body.type_value;
  d.position = body.position;
  d.first_value = body.first_value;
  d.text = std::move(body.text);
  d.second_value = body.second_value;
  d.first_flag = body.first_flag;
  d.byte_value = body.byte_value;
  // The flag records that the stream announced an embedded text; whether one is attached is
  // decided separately by the optional on the next line.
  d.second_flag = body.has_mtext;
  if (body.embedded_mtext) d.embedded_mtext = mtext_with_default_common(*body.embedded_mtext, in.ctx.names);
  e->position_marker = std::move(d);
  push_shared_entity(in.chunk.entities, std::move(e));
}

void decode_generic_class_entity(EntityArmInput& in) {
  // Reads everything left in the record, so no field can be read from in.stream after this. It has
  // to run before new_extended only by convention, as it does not use in.common.
  auto [payload, references] = extract_remaining_bits(in.stream, in.handle);
  std::string record_name = class_record_name(in);
  auto e = new_extended(in, ExtendedEntityKind::Named);
  e->stored_class_name = std::move(record_name);
  entities::ClassEntityData d;
  d.defining_class_name = class_defining_name(in);
  d.payload = std::move(payload);
  d.references = std::move(references);
  e->class_entity = std::move(d);
  push_shared_entity(in.chunk.entities, std::move(e));
}

}  // namespace

// Returns the unread main data as a byte array with an exact bit count, and the unread handles as
// a list. For n = 13 it allocates (13 + 7) / 8 = 2 bytes, reads one whole byte and puts the other
// 5 bits at the top of the second byte, with the low 3 bits left 0.
std::pair<objects::ProxyPayload, std::vector<objects::ObjectReference>> extract_remaining_bits(
    DwgMergedReader& r, Handle record_handle) {
  std::vector<std::uint8_t> bytes;
  std::uint64_t n = 0;
  // A reader already in error gives an empty payload with a bit count of 0, and the loop over the
  // handles is skipped as well.
  if (!r.any_error()) {
    n = static_cast<std::uint64_t>(std::max<std::int64_t>(r.main_remaining_bits(), 0));
    bytes.assign(static_cast<std::size_t>((n + 7) / 8), 0);
    DwgBitReader& main = r.main();
    const std::uint64_t whole = n / 8;
    for (std::uint64_t i = 0; i < whole; ++i) bytes[i] = main.read_byte();
    // The bits after the last whole byte are filled from the high end: for n = 13, i runs from 8
    // to 12 and the masks from 0x80 down to 0x08. The array starts zeroed, so only set bits need a
    // write.
    for (std::uint64_t i = whole * 8; i < n; ++i)
      if (main.read_bit()) bytes[i / 8] |= static_cast<std::uint8_t>(0x80u >> (i % 8));
  }
  std::vector<objects::ObjectReference> references;
  DwgBitReader& handles = r.handle_source();
  // A handle reference takes at least one byte, so fewer than 8 remaining bits can only be
  // padding. The error test runs before each read and stops the loop once the reader has failed.
  while (!r.any_error() && handles.remaining_bits() >= 8) {
    const HandleReference ref = r.read_handle_reference(record_handle);
    // A zero handle ends the list and is not stored itself.
    if (ref.handle == 0) break;
    references.push_back({ref.handle, reference_kind_of_code(ref.code)});
  }
  // The payload stores its length in 32 bits. A larger count is held at 4294967295, where a plain
  // cast would wrap round to a small number.
  const auto bits = static_cast<std::uint32_t>(std::min<std::uint64_t>(n, std::numeric_limits<std::uint32_t>::max()));
  return {objects::ProxyPayload::from_bytes(bytes, bits, true), std::move(references)};
}

// Packs the rest of a record into a proxy body. Data and strings go in as two separate bit runs,
// each with its own length, and the references as a third part. Release and maintenance version
// are stored with them, since the meaning of the bits depends on the format they were written in.
objects::ProxyBody proxy_body_of_rest(DwgMergedReader& reader, Handle record_handle, std::uint16_t class_number,
                                      DxfVersion release, std::uint8_t maintenance_version) {
  RecordRest rest = read_record_rest(reader, record_handle);
  objects::ProxyBody body;
  body.class_number = class_number;
  body.drawing_format = drawing_format_number(release);
  body.maintenance_version = maintenance_version;
  body.assign({rest.data, rest.data_bits, true}, {rest.strings, rest.string_bits, true}, rest.references);
  return body;
}

// Returns true once an entity has been pushed. A code without an arm returns false before anything
// is read or moved, so the caller can pass the same input on.
bool decode_extended_class_entity_arm(EntityArmInput& in) {
  switch (static_cast<std::uint16_t>(in.type_code)) {
    case kPointCloudExCode: {
      auto d = read_point_cloud_ex(in.stream);
      auto e = new_extended(in, ExtendedEntityKind::PointCloudEx);
      e->point_cloud_ex = std::move(d);
      push_shared_entity(in.chunk.entities, std::move(e));
      return true;
    }
    case kPointCloudCode: {
      // This reader gets both version values, while the extended point cloud above is read from
      // the stream alone.
      auto d = read_point_cloud(in.stream, in.ctx.reader->dwg_version(), in.ctx.reader->dxf_version());
      auto e = new_extended(in, ExtendedEntityKind::PointCloud);
      e->point_cloud = std::move(d);
      push_shared_entity(in.chunk.entities, std::move(e));
      return true;
    }
    case kCoordinationModelCode: {
      auto d = read_coordination_model(in.stream);
      auto e = new_extended(in, ExtendedEntityKind::CoordinationModel);
      e->coordination_model = d;
      push_shared_entity(in.chunk.entities, std::move(e));
      return true;
    }
    case kPositionMarkerCode:
      decode_position_marker(in);
      return true;
    case kRTextCode:
      decode_remote_text(in);
      return true;
    case kArcAlignedTextCode: {
      auto d = arc_aligned_text_from_body(read_arc_aligned_text(in.stream));
      auto e = new_extended(in, ExtendedEntityKind::ArcAlignedText);
      e->arc_aligned_text = std::move(d);
      push_shared_entity(in.chunk.entities, std::move(e));
      return true;
    }
    case kSectionObjectCode: {
      auto d = read_section_object(in.stream);
      auto e = new_extended(in, ExtendedEntityKind::SectionObject);
      e->section_object = std::move(d);
      push_shared_entity(in.chunk.entities, std::move(e));
      return true;
    }
    default:
      return false;
  }
}

// Works from the route and not from the type code. False means that the record was not taken and
// in still holds its common data for the raw fallback.
bool decode_class_route_extended_arm(EntityArmInput& in, ClassEntityRoute route) {
  switch (route) {
    case ClassEntityRoute::Generic:
      decode_generic_class_entity(in);
      return true;
    case ClassEntityRoute::Format: {
      // No body is read: the record is kept as stored.
      auto e = new_extended(in, ExtendedEntityKind::Format);
      // Has to come before the push, which moves the pointer away and leaves e empty.
      keep_raw_record(*e, in);
      e->format_word = kFormatWord;
      push_shared_entity(in.chunk.entities, std::move(e));
      return true;
    }
    case ClassEntityRoute::LayoutPrintConfig: {
      // The decoded values are kept together with the raw record, so this kind holds both forms,
      // unlike Format above, which holds only the stored bytes.
      const entities::LayoutPrintConfigData d = read_layout_print_config(in.stream);
      auto e = new_extended(in, ExtendedEntityKind::LayoutPrintConfig);
      e->layout_print_config = d;
      keep_raw_record(*e, in);
      push_shared_entity(in.chunk.entities, std::move(e));
      return true;
    }
    case ClassEntityRoute::DynamicBlock: {
      // Nothing of the body is read. A name outside the known ones is not this arm's: the record
      // is kept raw as an unknown entity rather than dropped.
      const auto sub_kind = entities::DynamicBlockData::empty_entity_from_dxf_name(class_record_name(in));
      // Leaves before new_extended runs, so in.common is still there for the fallback that keeps
      // the record raw.
      if (!sub_kind) return false;
      auto e = new_extended(in, ExtendedEntityKind::DynamicBlockEntity);
      e->sub_kind = *sub_kind;
      push_shared_entity(in.chunk.entities, std::move(e));
      return true;
    }
    case ClassEntityRoute::AngularConstraintParameter: {
      // Read in the angular constraint's layout whatever DXF name the class gives the record, on a
      // copy: bits that do not decode leave the record to the raw fallback whole.
      DwgMergedReader probe = in.stream;
      // The fixed name selects the layout. The sub-kind set further down is fixed as well, so
      // neither depends on the class list.
      auto payload = read_dynamic_block_data(probe, "BLOCKANGULARCONSTRAINTPARAMETERENTITY");
      // Both tests are needed: the reader may return a payload although it ran into an error on
      // the way. Since in.common has not been moved yet, the fallback gets the input complete.
      if (!payload || probe.any_error()) return false;
      auto e = new_extended(in, ExtendedEntityKind::DynamicBlockEntity);
      e->sub_kind = kAngularConstraintEntityKind;
      e->dynamic_block = std::move(*payload);
      push_shared_entity(in.chunk.entities, std::move(e));
      return true;
    }
  }
  // Reached when the route matches none of the cases above.
  return false;
}

}  // namespace drevanto::io::dwg
