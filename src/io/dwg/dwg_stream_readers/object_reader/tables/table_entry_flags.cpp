#include "io/dwg/dwg_stream_readers/object_reader/fields.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/tables/table_records.hpp"

namespace drevanto::io::dwg {

TableEntryFlags read_table_entry_flags(DwgMergedReader& r, DwgVersion version) {
  using namespace fields;
  if (version < DwgVersion::AC21) {
    const bool flag_64 = b(r);
    const bool index_256 = bs(r) == 256;
    const bool dependent = b(r);
    return TableEntryFlags::make(flag_64, index_256, dependent);
  }
  // R2007 folds the xref flags into the one stored value 256.
  const bool is_256 = bs(r) == 256;
  return TableEntryFlags::make(false, is_256, is_256);
}

}  // namespace drevanto::io::dwg
