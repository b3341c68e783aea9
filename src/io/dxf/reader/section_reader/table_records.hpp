#pragma once
// DXF readers of the table data objects: TABLECONTENT with its nested blocks (cell values,
// custom data, content and table formats), FIELD and FIELDLIST.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "document/cad_document.hpp"
#include "error/error.hpp"
#include "io/dxf/reader/section_reader.hpp"
#include "io/dxf/reader/section_reader/object_readers.hpp"
#include "objects/field.hpp"
#include "objects/styles.hpp"
#include "objects/table_content.hpp"

namespace drevanto::io::dxf::reader {

// The blocks; each is called right after the pair that opens it and ends at its closing marker,
// at a code-0 pair (given back) or at the end of the stream.
[[nodiscard]] Result<entities::FieldValue> read_cell_value(DxfStreamReader& s);
[[nodiscard]] Result<std::vector<objects::TableCustomData>> read_custom_data(DxfStreamReader& s);
[[nodiscard]] Result<objects::ContentFormat> read_content_format(DxfStreamReader& s);
// None when the block's 170 flag is not set.
[[nodiscard]] Result<std::optional<objects::TableFormat>> read_table_format(DxfStreamReader& s);

// The record after its 0 TABLECONTENT line, up to the next code-0 pair (given back).
[[nodiscard]] Result<objects::TableContent> read_table_content(SectionReader& sr);

// TABLESTYLE after its record name; keeps the record's pairs for writing back.
[[nodiscard]] Result<objects::TableStyle> read_table_style_record(SectionReader& sr);

// One collected pair of a record read in two phases.
struct ListedPair {
  std::int32_t code = 0;
  std::string text;
};
// A value read from collected pairs from `cursor`, which is left on the first pair after it.
entities::FieldValue read_cell_value_from_pairs(std::span<const ListedPair> pairs, std::size_t& cursor,
                                                std::uint8_t dxf_version);

// FIELD (also ACDBFIELD) after its record name; records its definition in the document.
[[nodiscard]] Result<objects::Field> read_field_record(SectionReader& sr, document::CadDocument& doc,
                                                       std::uint8_t dxf_version);
// FIELDLIST (also ACDBFIELDLIST) after its record name.
[[nodiscard]] Result<objects::FieldList> read_field_list_record(SectionReader& sr);

// The rows of the OBJECTS dispatch table.
ObjectReadResult read_table_content_object(SectionReader& sr, const ObjectReadInput& in);
ObjectReadResult read_table_style_object(SectionReader& sr, const ObjectReadInput& in);
ObjectReadResult read_field_object(SectionReader& sr, const ObjectReadInput& in);
ObjectReadResult read_field_list_object(SectionReader& sr, const ObjectReadInput& in);

}  // namespace drevanto::io::dxf::reader
