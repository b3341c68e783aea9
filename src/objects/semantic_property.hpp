#pragma once
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "types/handle.hpp"

namespace drevanto::objects {

// One typed value of a record kept by class name. The alternative's index is the value's type
// byte in the registered-class envelope, so the order is fixed.
using SemanticPropertyValue = std::variant<std::string,                // 0 text (UTF-8)
                                           bool,                       // 1
                                           std::uint8_t,               // 2
                                           std::int16_t,               // 3
                                           std::int32_t,               // 4
                                           std::int64_t,               // 5
                                           double,                     // 6
                                           Handle,                     // 7
                                           std::vector<std::uint8_t>>;  // 8 binary

// One kept group of such a record: the subclass marker it stands under (empty for none), its
// DXF group code and its value.
struct SemanticProperty {
  std::string subclass;
  std::int32_t code = 0;
  SemanticPropertyValue value;

  friend bool operator==(const SemanticProperty&, const SemanticProperty&) = default;
};

}  // namespace drevanto::objects
