#pragma once
// Data links (a table's connection to an outside source) and data tables (typed cells).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "error/error.hpp"
#include "types/geometry.hpp"
#include "types/handle.hpp"
#include "types/text_list.hpp"

namespace drevanto::objects {

struct DataLinkCustomData {
  Handle handle = 0;
  std::string text;
  friend bool operator==(const DataLinkCustomData&, const DataLinkCustomData&) = default;
};

struct DataLink {
  static constexpr std::string_view kDxfName = "DATALINK";
  std::string data_adapter;
  std::string description;
  std::string tooltip;
  std::string connection_string;
  std::uint32_t option = 0;
  std::uint32_t update_option = 0;
  std::uint32_t third_option = 0;
  std::array<std::uint16_t, 8> update_stamp{};  // year, month, day, hour, minute, second, ms, eighth
  std::uint32_t trailing_long = 0;               // update status
  std::string trailing_text;                     // update status text
  std::vector<DataLinkCustomData> custom_data;
  Handle final_handle = 0;
  friend bool operator==(const DataLink&, const DataLink&) = default;
};

// One cell as a caller builds it; a column keeps only the field of its type.
struct DataTableValue {
  std::string text;
  double real = 0.0;
  Vector3 point;
  Handle handle = 0;
  std::int32_t integer = 0;
  friend bool operator==(const DataTableValue&, const DataTableValue&) = default;
};

// A column's cells, each in the one form the column's type needs (a cell of every type's fields
// had cost 80 bytes for two bits of a record).
struct DataTableColumn {
  std::int32_t value_type = 0;  // 1 integer, 2 real, 3 text, 4 point, 5 handle, 6 object reference
  std::string name;
  std::vector<std::int32_t> integers;
  std::vector<double> reals;
  std::vector<Vector3> points;
  std::vector<Handle> handles;  // types 5 and up
  TextList texts;

  DataTableColumn() = default;
  DataTableColumn(std::int32_t type, std::string column_name, const std::vector<DataTableValue>& cells = {});

  [[nodiscard]] std::size_t size() const;
  void reserve(std::size_t n);
  // Keeps the field of the column's type.
  void push_back(const DataTableValue& cell);
  // Default cells up to n, or the first n.
  void resize(std::size_t n);
  // Cell i with the field of the column's type set.
  [[nodiscard]] DataTableValue cell(std::size_t i) const;
  friend bool operator==(const DataTableColumn&, const DataTableColumn&) = default;
};

struct DataTable {
  static constexpr std::string_view kDxfName = "DATATABLE";
  std::uint16_t flags = 0;  // the table's version
  std::int32_t row_count = 0;
  std::string name;
  std::vector<DataTableColumn> columns;

  // A negative row count, an unknown column type or a column of another length than the rows.
  [[nodiscard]] Result<void> validate() const;
  friend bool operator==(const DataTable&, const DataTable&) = default;
};

}  // namespace drevanto::objects
