#pragma once
#include <array>
#include <cstdint>

namespace drevanto {

// The 24 standard line weights (hundredths of a millimetre) of DWG line-weight indices 0..23.
inline constexpr std::array<std::int16_t, 24> kDwgLineWeights = {
    0, 5, 9, 13, 15, 18, 20, 25, 30, 35, 40, 50, 53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};

class LineWeight {
 public:
  enum class Kind : std::uint16_t {
    ByLayer = 0,
    ByBlock = 1,
    Default = 2,
    Value = 3,
  };

  constexpr LineWeight() = default;

  static constexpr LineWeight by_layer() { return LineWeight(Kind::ByLayer, 0); }
  static constexpr LineWeight by_block() { return LineWeight(Kind::ByBlock, 0); }
  static constexpr LineWeight default_weight() { return LineWeight(Kind::Default, 0); }
  static constexpr LineWeight value(std::int16_t v) { return LineWeight(Kind::Value, v); }

  // Group 370: -1 ByLayer, -2 ByBlock, -3 Default, anything else (other negatives too) a value.
  static constexpr LineWeight from_dxf_value(std::int16_t v) {
    switch (v) {
      case -1: return by_layer();
      case -2: return by_block();
      case -3: return default_weight();
      default: return value(v);
    }
  }
  // The 5-bit DWG index: 0..23 the table, 28/29 ByLayer, 30 ByBlock, 24..27 and 31 Default.
  static LineWeight from_dwg_index(std::uint8_t index);

  constexpr std::int16_t dxf_value() const {
    switch (kind_) {
      case Kind::ByLayer: return -1;
      case Kind::ByBlock: return -2;
      case Kind::Default: return -3;
      case Kind::Value: return value_;
    }
    return -3;
  }

  constexpr Kind kind() const { return kind_; }
  // The width of a Value (0 for other kinds).
  constexpr std::int16_t width() const { return kind_ == Kind::Value ? value_ : 0; }

  friend constexpr bool operator==(const LineWeight&, const LineWeight&) = default;

 private:
  constexpr LineWeight(Kind k, std::int16_t v) : kind_(k), value_(v) {}

  Kind kind_ = Kind::ByLayer;
  std::int16_t value_ = 0;
};

}  // namespace drevanto
