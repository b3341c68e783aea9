#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "objects/cell_style.hpp"
#include "objects/object.hpp"
#include "types/geometry.hpp"
#include "types/shared_name.hpp"

namespace drevanto::objects {

// One break point reference of a dimension break.
struct BreakPointReference {
  std::uint16_t leading_short = 0;  // kept, not written
  bool flag = false;                // kept, not written
  std::uint32_t first_long = 0;     // 71
  std::uint16_t second_short = 0;   // 72
  std::uint32_t second_long = 0;    // 91
  Vector3 first_point;              // 10
  Vector3 second_point;             // 11
  std::uint16_t trailing_short = 0; // kept, not written
  friend bool operator==(const BreakPointReference&, const BreakPointReference&) = default;
};

// An index may list thousands of layers, each entry read from a few bits: the name is a shared one.
struct LayerIndexEntry {
  std::int32_t index = 0;  // 90
  SharedName name;         // 8
  Handle handle = kNoHandle;  // 360, the layer's id buffer
  friend bool operator==(const LayerIndexEntry&, const LayerIndexEntry&) = default;
};
static_assert(sizeof(LayerIndexEntry) <= 24, "an unnamed entry costs about its few bits");

// The geometry of one content of a table cell.
struct CellContentGeometry {
  Vector3 first_point;                  // 10
  Vector3 second_point;                 // 11
  std::array<double, 4> extents{};      // 43 .. 46
  std::uint32_t flags = 0;              // 95
  friend bool operator==(const CellContentGeometry&, const CellContentGeometry&) = default;
};

struct TableGeometryCell {
  std::uint32_t flags = 0;       // 93
  // The cell's width and height, stored in that order.
  double width = 0.0;            // 40
  double height = 0.0;           // 41
  Handle handle = kNoHandle;     // 330
  std::vector<CellContentGeometry> contents;
  friend bool operator==(const TableGeometryCell&, const TableGeometryCell&) = default;
};

namespace data {
struct BreakPointRef { friend bool operator==(const BreakPointRef&, const BreakPointRef&) = default; };
struct BreakData {
  std::uint16_t short_value = 0;
  std::vector<BreakPointReference> references;
  Handle first_handle = kNoHandle;  // the dimension, 330
  Handle second_handle = kNoHandle;
  friend bool operator==(const BreakData&, const BreakData&) = default;
};
struct CellStyleMap {
  std::vector<NamedTableCellStyle> entries;
  friend bool operator==(const CellStyleMap&, const CellStyleMap&) = default;
};
struct AcDsRecord { friend bool operator==(const AcDsRecord&, const AcDsRecord&) = default; };
struct AcDsSchema { friend bool operator==(const AcDsSchema&, const AcDsSchema&) = default; };
struct Dummy { friend bool operator==(const Dummy&, const Dummy&) = default; };
struct IdBuffer {
  std::uint8_t class_version = 0;
  std::vector<Handle> handles;
  friend bool operator==(const IdBuffer&, const IdBuffer&) = default;
};
struct Index {
  std::int32_t julian_day = 0;
  std::int32_t milliseconds = 0;
  friend bool operator==(const Index&, const Index&) = default;
};
struct LayerIndex {
  std::int32_t julian_day = 0;
  std::int32_t milliseconds = 0;
  std::vector<LayerIndexEntry> entries;
  friend bool operator==(const LayerIndex&, const LayerIndex&) = default;
};
struct LongTransaction { friend bool operator==(const LongTransaction&, const LongTransaction&) = default; };
struct ObjectPtr { friend bool operator==(const ObjectPtr&, const ObjectPtr&) = default; };
struct PartialViewingFilter {
  friend bool operator==(const PartialViewingFilter&, const PartialViewingFilter&) = default;
};
struct TableGeometry {
  std::uint32_t first_count = 0;   // rows, 90
  std::uint32_t second_count = 0;  // columns, 91
  std::vector<TableGeometryCell> cells;
  friend bool operator==(const TableGeometry&, const TableGeometry&) = default;
};
}  // namespace data

// The payload of a data object; the alternative's index is the kind number.
using DataObjectData =
    std::variant<data::BreakPointRef, data::BreakData, data::CellStyleMap, data::AcDsRecord, data::AcDsSchema,
                 data::Dummy, data::IdBuffer, data::Index, data::LayerIndex, data::LongTransaction,
                 data::ObjectPtr, data::PartialViewingFilter, data::TableGeometry>;

// The small bookkeeping objects of a drawing: indexes, id buffers, break data, cell-style maps,
// table geometry and the bodiless ones.
struct DataObject final : ObjectKind<DataObject, ObjectType::DataObject> {
  static constexpr std::uint8_t kDummy = 5;
  static constexpr std::uint8_t kLongTransaction = 9;
  static constexpr std::uint8_t kObjectPtr = 10;
  static constexpr std::uint8_t kKindCount = 13;

  DataObjectData data = data::Dummy{};

  std::uint8_t data_kind() const { return static_cast<std::uint8_t>(data.index()); }
  // The empty payload of a kind; a kind out of range gives DUMMY.
  static DataObjectData empty_of(std::uint8_t data_kind);

  // The DXF record name and subclass marker of a kind ("" for none, and for a kind out of range).
  static std::string_view dxf_name_of(std::uint8_t data_kind);
  static std::string_view subclass_of(std::uint8_t data_kind);
  std::string_view dxf_name() const { return dxf_name_of(data_kind()); }
};

}  // namespace drevanto::objects
