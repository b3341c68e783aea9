#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "entities/attribute_definition.hpp"
#include "entities/attribute_entity.hpp"
#include "entities/mtext.hpp"
#include "entities/text.hpp"
#include "io/dxf/writer/section_writer/dxf_section_writer.hpp"
#include "io/dxf/writer/write_result.hpp"
#include "types/geometry.hpp"

namespace drevanto::io::dxf::writer {

// One TEXT record; angles in degrees. The extended data follows from write_entity_record.
[[nodiscard]] WriteResult write_text(DxfSectionWriter& s, const entities::Text& e, Handle owner);

// One MTEXT record, columns gated by release (AC1032 moves them into an embedded-object block).
[[nodiscard]] WriteResult write_mtext(DxfSectionWriter& s, const entities::MText& e, Handle owner);

// One ATTDEF record; multi-line definitions carry their embedded MTEXT block from AC1032 on.
[[nodiscard]] WriteResult write_attdef(DxfSectionWriter& s, const entities::AttributeDefinition& e, Handle owner);

// A complete ATTRIB record, its extended data last; also used for the attributes of an INSERT.
[[nodiscard]] WriteResult write_attrib(DxfSectionWriter& s, const entities::AttributeEntity& e, Handle owner);

// Every CR LF pair, then every other CR and LF, as "\P".
std::string with_paragraph_breaks(std::string_view text);

// MTEXT contents: at most 250 bytes as one 1 group, longer text as 3 groups of up to 250 bytes
// (never splitting a UTF-8 character) and the rest as 1.
[[nodiscard]] WriteResult write_mtext_text(DxfTextWriter& w, std::string_view text);

// The 1 group of an ATTRIB or ATTDEF: the embedded MText's contents when multi-line and
// present, else the value, in one group however long.
[[nodiscard]] WriteResult write_attribute_value(DxfTextWriter& w, bool multiline, std::string_view value,
                                                const std::optional<entities::MText>& embedded);

// The embedded MTEXT block of a multi-line attribute (flag value 2 for ATTRIB, 4 for ATTDEF).
// Without an embedded MText a default one carrying the attribute's placement and value is used.
[[nodiscard]] WriteResult write_embedded_mtext(DxfTextWriter& w, std::int16_t flag_value,
                                               const Vector3& alignment_point,
                                               const std::optional<entities::MText>& embedded,
                                               std::string_view value, const Vector3& insertion_point,
                                               double rotation, double height, const Vector3& normal,
                                               std::string_view style);

}  // namespace drevanto::io::dxf::writer
