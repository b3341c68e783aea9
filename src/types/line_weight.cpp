/*
 * Decodes a DWG index from its low five bits only: 0x3D reads as 29, ByLayer.
 */
#include "types/line_weight.hpp"

namespace drevanto {

LineWeight LineWeight::from_dwg_index(std::uint8_t index) {
  const std::uint8_t i = index & 0x1F;
  if (i < kDwgLineWeights.size()) return value(kDwgLineWeights[i]);
  if (i == 28 || i == 29) return by_layer();
  if (i == 30) return by_block();
  return default_weight();
}

}  // namespace drevanto
