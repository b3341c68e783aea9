#include "objects/data_link_objects.hpp"

#include <cstdio>
#include <string>

namespace drevanto::objects {

namespace {

// A column name as the message shows it: quoted, with quotes, backslashes and control characters escaped.
std::string data_table_quoted_name(std::string_view name) {
  std::string out = "\"";
  for (const char ch : name) {
    const auto u = static_cast<unsigned char>(ch);
    switch (ch) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (u < 0x20 || u == 0x7F) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u{%x}", u);
          out += buf;
        } else {
          out += ch;
        }
    }
  }
  return out + "\"";
}

}  // namespace

Result<void> DataTable::validate() const {
  if (row_count < 0) return std::unexpected(DxfError::invalid_format("negative DATATABLE row count"));
  for (const DataTableColumn& c : columns) {
    if (c.value_type < 1 || c.value_type > 6)
      return std::unexpected(DxfError::not_implemented("DATATABLE cell type " + std::to_string(c.value_type)));
    if (c.values.size() != static_cast<std::size_t>(row_count))
      return std::unexpected(DxfError::invalid_format("DATATABLE column " + data_table_quoted_name(c.name) + " has " +
                                                      std::to_string(c.values.size()) + " rows, expected " +
                                                      std::to_string(row_count)));
  }
  return {};
}

}  // namespace drevanto::objects
