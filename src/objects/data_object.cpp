#include "objects/data_object.hpp"

namespace drevanto::objects {

std::string_view DataObject::dxf_name_of(std::uint8_t data_kind) {
  switch (data_kind) {
    case kDummy: return "DUMMY";
    case kLongTransaction: return "LONG_TRANSACTION";
    case kObjectPtr: return "OBJECT_PTR";
    default: return "";
  }
}

}  // namespace drevanto::objects
