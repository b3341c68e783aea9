#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "entities/entity.hpp"
#include "io/dxf/writer/section_writer/dxf_section_writer.hpp"
#include "io/dxf/writer/write_result.hpp"
#include "types/color.hpp"
#include "types/geometry.hpp"

namespace drevanto::io::dxf::writer {

// Split binary data (proxy graphics and the like) travels in pieces of at most this many bytes.
inline constexpr std::size_t kBinaryPiece = 127;

// `bytes` as consecutive `code` groups of at most `piece` bytes.
[[nodiscard]] WriteResult write_binary_pieces(DxfTextWriter& w, std::int32_t code, std::span<const std::uint8_t> bytes,
                                              std::size_t piece = kBinaryPiece);

// The linetype, colour and lineweight groups of a sequence's owner (those not by layer), which
// the CAD program repeats on the sequence's VERTEX and SEQEND records.
[[nodiscard]] WriteResult write_owner_style(DxfSectionWriter& s, const entities::EntityCommon& owner);

// 0 the record name, the common head, then 100 the subclass marker.
[[nodiscard]] WriteResult open_entity_record(DxfSectionWriter& s, std::string_view name, const entities::EntityCommon& c,
                                             Handle owner, std::string_view subclass);

// The common groups after an entity's 0 line: 5 handle, 330 owner (the model-space record when
// the output does not hold the owner), the filtered extension dictionary and reactors,
// 100 AcDbEntity (not among the objects), 67 in paper space, layer, proxy graphics, linetype, colour, linetype scale,
// line weight, visibility, transparency and the visual-style handles, each under its gate.
[[nodiscard]] WriteResult write_entity_head(DxfSectionWriter& s, const entities::EntityCommon& c, Handle owner);

// 102 {ACAD_REACTORS, 330 each reactor the output holds (all of them when it writes every
// record), 102 }; nothing when none is left.
[[nodiscard]] WriteResult write_entity_reactors(DxfSectionWriter& s, std::span<const Handle> reactors);

// 210/220/230 the vector, left out when it is exactly (0, 0, 1).
[[nodiscard]] WriteResult write_extrusion(DxfTextWriter& w, const Vector3& v);

// 39 the thickness, left out when it is exactly 0.0.
[[nodiscard]] WriteResult write_thickness(DxfTextWriter& w, double thickness);

// The colour in its raw 32-bit form as one signed i32 group.
[[nodiscard]] WriteResult write_color_raw_i32(DxfTextWriter& w, std::int32_t code, const Color& color);

// The raw 32-bit value that write_color_raw_i32 writes.
std::uint32_t color_raw_value(const Color& color);

}  // namespace drevanto::io::dxf::writer
