#pragma once
#include <array>
#include <cstdint>

namespace drevanto {

struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  friend constexpr bool operator==(const Rgb&, const Rgb&) = default;
};

// The 256-entry colour palette, indexed by colour number; entry 0 is never chosen by a nearest search.
extern const std::array<Rgb, 256> ACI_COLORS;

// How an entity or record is coloured: deferring to layer or block, none, a palette index or a true colour.
class Color {
 public:
  enum class Kind : std::uint8_t {
    ByLayer = 0,
    NoColor = 1,
    ByBlock = 2,
    Index = 3,
    TrueColor = 4,
  };

  // The colour number of DXF group 62 that means "no colour" (DWG colour method "none").
  static constexpr std::int16_t kNoColorNumber = 257;

  constexpr Color() = default;

  static constexpr Color by_layer() { return Color(Kind::ByLayer, 0, 0, 0); }
  static constexpr Color no_color() { return Color(Kind::NoColor, 0, 0, 0); }
  static constexpr Color by_block() { return Color(Kind::ByBlock, 0, 0, 0); }
  static constexpr Color index(std::uint8_t i) { return Color(Kind::Index, i, 0, 0); }
  static constexpr Color true_color(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return Color(Kind::TrueColor, r, g, b);
  }
  // From the low 24 bits of a DXF group 420 value; the high byte is ignored.
  static constexpr Color from_true_color_value(std::uint32_t v) {
    return true_color(static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                      static_cast<std::uint8_t>(v));
  }

  // Colour number of group 62: 0 ByBlock, 256 ByLayer, 257 NoColor, 1..255 Index,
  // negative n gives Index min(-n, 255), 258 and above give Index 7.
  static Color from_index(std::int16_t number);
  // Raw 32-bit colour value of the DWG colour fields.
  static Color from_raw_value(std::uint32_t raw);

  constexpr Kind kind() const { return kind_; }
  constexpr bool is_true_color() const { return kind_ == Kind::TrueColor; }
  // Palette index of an Index colour (0 for other kinds).
  constexpr std::uint8_t palette_index() const { return kind_ == Kind::Index ? a_ : 0; }
  // Red, green and blue of a TrueColor (zeros for other kinds).
  constexpr Rgb rgb() const { return kind_ == Kind::TrueColor ? Rgb{a_, b_, c_} : Rgb{}; }

  // Colour number of group 62; a true colour gives its nearest palette index 1..255.
  std::int16_t approximate_index() const;
  std::uint32_t raw_value() const;
  // Red * 65536 + green * 256 + blue (group 420); 0 for kinds other than TrueColor.
  constexpr std::uint32_t true_color_value() const {
    return kind_ == Kind::TrueColor ? (std::uint32_t{a_} << 16) | (std::uint32_t{b_} << 8) | c_ : 0;
  }

  // Nearest palette index 1..255 by squared RGB distance; lowest index on ties.
  static std::uint8_t nearest_palette_index(std::uint8_t r, std::uint8_t g, std::uint8_t b);

  friend constexpr bool operator==(const Color&, const Color&) = default;

 private:
  constexpr Color(Kind k, std::uint8_t a, std::uint8_t b, std::uint8_t c) : kind_(k), a_(a), b_(b), c_(c) {}

  Kind kind_ = Kind::ByLayer;
  std::uint8_t a_ = 0;
  std::uint8_t b_ = 0;
  std::uint8_t c_ = 0;
};

static_assert(sizeof(Color) == 4);

}  // namespace drevanto
