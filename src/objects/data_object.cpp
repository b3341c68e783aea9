#include "objects/data_object.hpp"

#include <array>

namespace drevanto::objects {

namespace {

struct KindNames {
  std::string_view dxf_name;
  std::string_view subclass;
};

constexpr std::array<KindNames, DataObject::kKindCount> kKinds = {{
    {"BREAKPOINTREF", "AcDbBreakPointRef"},
    {"BREAKDATA", "AcDbBreakData"},
    {"CELLSTYLEMAP", "AcDbCellStyleMap"},
    {"ACDSRECORD", "AcDsRecord"},
    {"ACDSSCHEMA", "AcDsSchema"},
    {"DUMMY", ""},
    {"IDBUFFER", "AcDbIdBuffer"},
    {"INDEX", "AcDbIndex"},
    {"LAYER_INDEX", "AcDbIndex"},
    {"LONG_TRANSACTION", "AcDbLongTransaction"},
    {"OBJECT_PTR", "CAseDLPNTableRecord"},
    {"PARTIAL_VIEWING_FILTER", "AcDbFilter"},
    {"TABLEGEOMETRY", "AcDbTableGeometry"},
}};
static_assert(std::variant_size_v<DataObjectData> == DataObject::kKindCount);

template <std::size_t... I>
DataObjectData empty_at(std::size_t kind, std::index_sequence<I...>) {
  DataObjectData out = data::Dummy{};
  ((kind == I ? (out = std::variant_alternative_t<I, DataObjectData>{}, true) : false) || ...);
  return out;
}

}  // namespace

DataObjectData DataObject::empty_of(std::uint8_t data_kind) {
  return empty_at(data_kind, std::make_index_sequence<kKindCount>{});
}

std::string_view DataObject::dxf_name_of(std::uint8_t data_kind) {
  return data_kind < kKinds.size() ? kKinds[data_kind].dxf_name : std::string_view();
}

std::string_view DataObject::subclass_of(std::uint8_t data_kind) {
  return data_kind < kKinds.size() ? kKinds[data_kind].subclass : std::string_view();
}

}  // namespace drevanto::objects
