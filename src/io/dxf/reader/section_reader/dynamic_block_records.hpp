#pragma once
// The dynamic-block and solid-history records of the OBJECTS section: every pair of the record is
// gathered into a SubclassPairLists store, then one payload reader per record name (the table
// dynamic_block_records.def) builds the payload from the store.
#include <cstdint>
#include <string_view>

#include "document/cad_document.hpp"
#include "io/dxf/reader/section_reader/object_readers.hpp"
#include "io/dxf/reader/section_reader/subclass_pair_lists.hpp"
#include "objects/dynamic_block.hpp"

namespace drevanto::io::dxf::reader {

// What a payload reader is given beside the store.
struct DynamicBlockPayloadInput {
  const SubclassPairLists& pairs;
  std::string_view record_name;
  std::uint8_t dxf_version;   // the document's release number (object_readers.hpp)
  document::CadDocument& doc;  // for notifications only
};

// Builds `out.data` from the store; never fails (every value has its default).
using DynamicBlockPayloadFn = void (*)(const DynamicBlockPayloadInput&, objects::DynamicBlockData& out);

// The class name of a record name; "AcDbObject" for a name the table does not hold.
std::string_view dynamic_block_class_name(std::string_view record_name);

// The frame (handle, owner, reactors, extension dictionary), the names and the payload of one
// record; a stream error is the only failure. On return the next record's 0 pair is given back.
[[nodiscard]] Result<objects::DynamicBlockData> read_dynamic_block_data(SectionReader& sr, const ObjectReadInput& in);
// The record as the document keeps it: a dynamic-block object, or for a visibility parameter a
// block-visibility object (also filed in the document's block-visibility map).
[[nodiscard]] ObjectReadResult read_dynamic_block_object(SectionReader& sr, const ObjectReadInput& in);

// The solid-history payloads (the ACSH_*_CLASS records), defined with the solid-history readers.
void read_solid_history_payload(const SubclassPairLists& pairs, std::string_view record_name, std::uint8_t dxf_version,
                                objects::DynamicBlockData& out);

// --- payload readers (the table's third column) ------------------------------------------------

void keep_generic_payload(const DynamicBlockPayloadInput& in, objects::DynamicBlockData& out);
void solid_history_payload_row(const DynamicBlockPayloadInput& in, objects::DynamicBlockData& out);
// block_parameter_records.cpp
void read_point_parameter_payload(const DynamicBlockPayloadInput& in, objects::DynamicBlockData& out);
void read_linear_parameter_payload(const DynamicBlockPayloadInput& in, objects::DynamicBlockData& out);
void read_polar_parameter_payload(const DynamicBlockPayloadInput& in, objects::DynamicBlockData& out);
void read_xy_parameter_payload(const DynamicBlockPayloadInput& in, objects::DynamicBlockData& out);
void read_rotation_parameter_payload(const DynamicBlockPayloadInput& in, objects::DynamicBlockData& out);
void read_alignment_parameter_payload(const DynamicBlockPayloadInput& in, objects::DynamicBlockData& out);
void read_basepoint_parameter_payload(const DynamicBlockPayloadInput& in, objects::DynamicBlockData& out);
void read_flip_parameter_payload(const DynamicBlockPayloadInput& in, objects::DynamicBlockData& out);
void read_lookup_parameter_payload(const DynamicBlockPayloadInput& in, objects::DynamicBlockData& out);
void read_user_parameter_payload(const DynamicBlockPayloadInput& in, objects::DynamicBlockData& out);
void read_visibility_parameter_payload(const DynamicBlockPayloadInput& in, objects::DynamicBlockData& out);
void read_linear_constraint_payload(const DynamicBlockPayloadInput& in, objects::DynamicBlockData& out);
void read_radial_constraint_payload(const DynamicBlockPayloadInput& in, objects::DynamicBlockData& out);
void read_angular_constraint_payload(const DynamicBlockPayloadInput& in, objects::DynamicBlockData& out);
// block_grip_records.cpp
void read_plain_grip_payload(const DynamicBlockPayloadInput& in, objects::DynamicBlockData& out);
void read_flip_grip_payload(const DynamicBlockPayloadInput& in, objects::DynamicBlockData& out);
void read_vector_grip_payload(const DynamicBlockPayloadInput& in, objects::DynamicBlockData& out);
void read_grip_expression_payload(const DynamicBlockPayloadInput& in, objects::DynamicBlockData& out);
void read_proxy_node_payload(const DynamicBlockPayloadInput& in, objects::DynamicBlockData& out);
void read_dependency_body_payload(const DynamicBlockPayloadInput& in, objects::DynamicBlockData& out);
void read_flags_and_block_payload(const DynamicBlockPayloadInput& in, objects::DynamicBlockData& out);
void read_evaluation_graph_payload(const DynamicBlockPayloadInput& in, objects::DynamicBlockData& out);
// block_action_records.cpp
void read_move_action_payload(const DynamicBlockPayloadInput& in, objects::DynamicBlockData& out);
void read_flip_action_payload(const DynamicBlockPayloadInput& in, objects::DynamicBlockData& out);
void read_array_action_payload(const DynamicBlockPayloadInput& in, objects::DynamicBlockData& out);
void read_base_point_action_payload(const DynamicBlockPayloadInput& in, objects::DynamicBlockData& out);
void read_lookup_action_payload(const DynamicBlockPayloadInput& in, objects::DynamicBlockData& out);
void read_stretch_action_payload(const DynamicBlockPayloadInput& in, objects::DynamicBlockData& out);
void read_polar_stretch_action_payload(const DynamicBlockPayloadInput& in, objects::DynamicBlockData& out);

}  // namespace drevanto::io::dxf::reader
