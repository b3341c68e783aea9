#include "objects/data_link_objects.hpp"

#include <string>

namespace drevanto::objects {

Result<void> DataTable::validate() const {
  if (row_count < 0) return std::unexpected(DxfError::invalid_format("negative DATATABLE row count"));
  for (const DataTableColumn& c : columns) {
    if (c.value_type < 1 || c.value_type > 6)
      return std::unexpected(DxfError::not_implemented("DATATABLE cell type " + std::to_string(c.value_type)));
    if (c.values.size() != static_cast<std::size_t>(row_count))
      return std::unexpected(DxfError::invalid_format("DATATABLE column " + c.name + " has " +
                                                      std::to_string(c.values.size()) + " rows, expected " +
                                                      std::to_string(row_count)));
  }
  return {};
}

}  // namespace drevanto::objects
