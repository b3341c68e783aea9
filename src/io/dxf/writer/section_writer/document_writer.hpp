#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "entities/entity.hpp"
#include "io/dxf/code_page/legacy_encoding.hpp"
#include "io/dxf/writer/section_writer/dxf_section_writer.hpp"
#include "io/dxf/writer/text_writer/dxf_text_writer.hpp"
#include "io/dxf/writer/write_result.hpp"
#include "types/dxf_version.hpp"

namespace drevanto::document {
class CadDocument;
}

namespace drevanto::io::dxf::writer {

// The whole DXF text of `doc` in `version` (AC1009 is written as AC1012): HEADER, CLASSES,
// TABLES, BLOCKS, ENTITIES, OBJECTS, then EOF. The first error ends the write; what was already
// appended stays in the buffer, and the caller discards it.
// Entities whose kind has no record layout yet are left out and, when `report` is given,
// counted there by kind in ascending kind order.
// Entities whose values do not fit their groups are left out one by one, listed in writing order.
struct DocumentWriteReport {
  std::vector<std::pair<entities::EntityType, std::uint64_t>> unwritten_entities;
  struct LeftOutEntity {
    Handle handle = 0;
    entities::EntityType kind = entities::EntityType::UnknownEntity;
    std::string reason;
  };
  std::vector<LeftOutEntity> left_out_entities;
  // Records left out once the file was complete because their owner is not in it, in file
  // order (filled by whoever mends the references, see DxfTextWriter::clear_dangling_references).
  std::vector<DxfTextWriter::LeftOutRecord> left_out_records;
  // Objects without a form the file can hold, in writing order.
  std::vector<SectionState::LeftOutObject> left_out_objects;
  // Dynamic-block connection lists cut short (their codes would have run into structural groups).
  std::uint64_t cut_connection_lists = 0;
  // Modeler entities, and objects holding models, written with an empty model: their binary
  // model does not read.
  std::vector<SectionState::ModelLeftEmpty> models_left_empty;
};
[[nodiscard]] WriteResult write_dxf_document(DxfTextWriter& w, const document::CadDocument& doc, DxfVersion version,
                                             DocumentWriteReport* report = nullptr);

// The text encoding of the output: UTF-8 (none) from AC1021 on, else the legacy code page that
// $DWGCODEPAGE names (none when it names UTF-8).
std::optional<LegacyEncoding> output_encoding(std::string_view dwg_code_page, DxfVersion version);

// The writer state for one write: handle seed, written-handle set, name maps and fixed handles.
DxfSectionWriter build_section_writer(DxfTextWriter& w, const document::CadDocument& doc, DxfVersion version);

// The first handle above every handle the output will hold (table controls and header handles
// aside), starting from the document's own counter.
Handle compute_max_handle(const document::CadDocument& doc);
// The seed under which a drawing's stored sort handles are written as they are: the larger of the
// document's next handle and the seed its header declares.
Handle sort_handle_seed(const document::CadDocument& doc);

// The CLASSES section, written even when the class list is empty.
[[nodiscard]] WriteResult write_classes_section(DxfSectionWriter& s, const document::CadDocument& doc);

}  // namespace drevanto::io::dxf::writer
