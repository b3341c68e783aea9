/*
 * Turns a raw value into a transparency by its top byte: 0x0200007F gives value 128.
 */
#include "types/transparency.hpp"

namespace drevanto {

Transparency Transparency::from_raw_value(std::uint32_t raw) {
  switch (raw >> 24) {
    case 1: return by_block();
    case 2:
    case 3: return value(static_cast<std::uint8_t>(255 - (raw & 0xFF)));
    default: return by_layer();
  }
}

}  // namespace drevanto
