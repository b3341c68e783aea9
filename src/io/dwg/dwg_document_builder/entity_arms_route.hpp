#pragma once
// The record decoder's arms for the program's own entity codes that this group builds and for
// entity records still carrying their class number: the class-name route and its raw fallback.
#include <optional>
#include <string_view>

#include "entities/lw_polyline.hpp"
#include "entities/mline.hpp"
#include "entities/spline.hpp"
#include "io/dwg/dwg_document_builder/entity_arms.hpp"

namespace drevanto::io::dwg {

// The own codes of class-based entities handled here.
namespace own_entity_codes {
inline constexpr std::uint16_t kMPolygon = 0xFFE4;
inline constexpr std::uint16_t kCamera = 0xFFEC;
inline constexpr std::uint16_t kLargeRadialDimension = 0xFFED;
inline constexpr std::uint16_t kArcDimension = 0xFFEE;
inline constexpr std::uint16_t kLight = 0xFFEF;
inline constexpr std::uint16_t kTable = 0xFFF0;
inline constexpr std::uint16_t kHelix = 0xFFF1;
inline constexpr std::uint16_t kMultiLeader = 0xFFFD;
// Every code from here up is an own code (never a class number).
inline constexpr std::uint16_t kFirstOwnCode = 0xFFE4;
}  // namespace own_entity_codes

// MPOLYGON, CAMERA, LARGE_RADIAL_DIMENSION, ARC_DIMENSION, LIGHT, ACAD_TABLE, HELIX and MULTILEADER;
// false for any other code.
bool decode_own_code_entity_arm(EntityArmInput& in);

// ACAD_TABLE, both layouts, built into a `Table`.
void decode_table_entity_arm(EntityArmInput& in);

// Entity records whose code is neither a fixed code with an arm nor an own code (class numbers the
// catalogue did not map, code 9): recognised by the class's defining name, else kept raw as an
// UnknownEntity. Appends at most one entity; never records a failure of its own.
void decode_class_name_route(EntityArmInput& in);

// The raw fallback: an UnknownEntity named by the class's DXF name, else "DWG_TYPE_" and the
// signed type code, holding the record's merged bytes.
void push_unknown_entity(EntityArmInput& in);

// MULTILEADER: the body read, its raw codes mapped to the entity's value domains.
void decode_multileader_arm(EntityArmInput& in);

// The SPLINE body copied into a spline, as the SPLINE arm stores it.
entities::Spline spline_from_body(SplineBody body);

// A lightweight polyline built from its decoded body (the entity arm and embedded curves); the
// vertices move over.
entities::LwPolyline lwpolyline_from_body(LwPolylineBody&& b);

// A multiline built from its decoded body, as the MLINE arm stores it; the segments move over.
entities::MLine mline_from_body(MLineBody&& body);

// The name when it is ACIDBLOCKREFERENCE or ACDBVIEWREPBLOCKREFERENCE (ASCII case ignored).
std::optional<std::string_view> is_block_reference_class(std::optional<std::string_view> dxf_name);
// Object-context-data classes: names holding "OBJECTCONTEXTDATA", and the two hatch context
// classes, compared exactly.
bool is_object_context_data_class(std::string_view dxf_name);

}  // namespace drevanto::io::dwg
