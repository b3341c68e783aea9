// The contents of the cell-style maps and table geometry: not read yet, so these records keep
// their common fields only.
#include "io/dxf/reader/section_reader/object_readers.hpp"

namespace drevanto::io::dxf::reader {

Result<void> take_table_data_pair(SectionReader&, objects::data::CellStyleMap&, std::string_view, DxfCodePair&) {
  return {};
}

Result<void> take_table_data_pair(SectionReader&, objects::data::TableGeometry&, std::string_view, DxfCodePair&) {
  return {};
}

}  // namespace drevanto::io::dxf::reader
