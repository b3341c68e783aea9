#pragma once
#include <cstdint>

namespace drevanto {

// Entity transparency; the value byte is 255 minus the alpha byte of the raw 32-bit form
// carried by DXF group 440 and the DWG transparency field.
class Transparency {
 public:
  enum class Kind : std::uint8_t {
    ByLayer = 0,
    ByBlock = 1,
    Value = 2,
  };

  static constexpr std::uint32_t kByBlockRaw = 0x01000000u;
  static constexpr std::uint32_t kValueRaw = 0x02000000u;

  constexpr Transparency() = default;

  // `top`: the top byte of the raw form it was read from, kept as the value byte.
  static constexpr Transparency by_layer(std::uint8_t top = 0) { return Transparency(Kind::ByLayer, top); }
  static constexpr Transparency by_block(std::uint8_t top = 0) { return Transparency(Kind::ByBlock, top); }
  static constexpr Transparency value(std::uint8_t v) { return Transparency(Kind::Value, v); }

  // High byte 1 ByBlock; 2 or 3 a value of 255 minus the low byte; anything else ByLayer.
  static Transparency from_raw_value(std::uint32_t raw);
  // ByBlock 0x01000000, Value 0x02000000 + (255 - value). ByLayer has no raw form the entity writer
  // emits; it gives 0, which reads back as ByLayer.
  constexpr std::uint32_t raw_value() const {
    switch (kind_) {
      case Kind::ByLayer: return 0;
      case Kind::ByBlock: return kByBlockRaw;
      case Kind::Value: return kValueRaw + (255u - value_);
    }
    return 0;
  }

  constexpr Kind kind() const { return kind_; }
  constexpr std::uint8_t value_byte() const { return value_; }

  friend constexpr bool operator==(const Transparency&, const Transparency&) = default;

 private:
  constexpr Transparency(Kind k, std::uint8_t v) : kind_(k), value_(v) {}

  Kind kind_ = Kind::ByLayer;
  std::uint8_t value_ = 0;
};

}  // namespace drevanto
