#pragma once
#include <cstdint>
#include <string_view>

#include "objects/object.hpp"

namespace drevanto::objects {

// The bodiless bookkeeping objects of a drawing; only their identity and links are kept.
struct DataObject final : ObjectKind<DataObject, ObjectType::DataObject> {
  static constexpr std::uint8_t kDummy = 5;
  static constexpr std::uint8_t kLongTransaction = 9;
  static constexpr std::uint8_t kObjectPtr = 10;

  std::uint8_t data_kind = kDummy;

  // "DUMMY", "LONG_TRANSACTION", "OBJECT_PTR"; empty for a kind without a name here.
  static std::string_view dxf_name_of(std::uint8_t data_kind);
  std::string_view dxf_name() const { return dxf_name_of(data_kind); }
};

}  // namespace drevanto::objects
