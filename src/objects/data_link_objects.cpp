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

DataTableColumn::DataTableColumn(std::int32_t type, std::string column_name, const std::vector<DataTableValue>& cells)
    : value_type(type), name(std::move(column_name)) {
  reserve(cells.size());
  for (const DataTableValue& cell : cells) push_back(cell);
}

std::size_t DataTableColumn::size() const {
  switch (value_type) {
    case 1: return integers.size();
    case 2: return reals.size();
    case 3: return texts.size();
    case 4: return points.size();
    default: return handles.size();
  }
}

void DataTableColumn::reserve(std::size_t n) {
  switch (value_type) {
    case 1: integers.reserve(n); break;
    case 2: reals.reserve(n); break;
    case 3: texts.reserve(n); break;
    case 4: points.reserve(n); break;
    default: handles.reserve(n); break;
  }
}

void DataTableColumn::push_back(const DataTableValue& cell) {
  switch (value_type) {
    case 1: integers.push_back(cell.integer); break;
    case 2: reals.push_back(cell.real); break;
    case 3: texts.push_back(cell.text); break;
    case 4: points.push_back(cell.point); break;
    default: handles.push_back(cell.handle); break;
  }
}

DataTableValue DataTableColumn::cell(std::size_t i) const {
  DataTableValue v;
  switch (value_type) {
    case 1: v.integer = integers[i]; break;
    case 2: v.real = reals[i]; break;
    case 3: v.text = texts[i]; break;
    case 4: v.point = points[i]; break;
    default: v.handle = handles[i]; break;
  }
  return v;
}

void DataTableColumn::resize(std::size_t n) {
  switch (value_type) {
    case 1: integers.resize(n); break;
    case 2: reals.resize(n); break;
    case 3: texts.resize(n); break;
    case 4: points.resize(n); break;
    default: handles.resize(n); break;
  }
}

Result<void> DataTable::validate() const {
  if (row_count < 0) return std::unexpected(DxfError::invalid_format("negative DATATABLE row count"));
  for (const DataTableColumn& c : columns) {
    if (c.value_type < 1 || c.value_type > 6)
      return std::unexpected(DxfError::not_implemented("DATATABLE cell type " + std::to_string(c.value_type)));
    if (c.size() != static_cast<std::size_t>(row_count))
      return std::unexpected(DxfError::invalid_format("DATATABLE column " + data_table_quoted_name(c.name) + " has " +
                                                      std::to_string(c.size()) + " rows, expected " +
                                                      std::to_string(row_count)));
  }
  return {};
}

}  // namespace drevanto::objects
