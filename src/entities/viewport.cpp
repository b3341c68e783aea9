/*
 * Converts viewport status bits to and from named bool members with one table that both directions
 * walk, so they cannot disagree on a flag's bit. Bits outside the table travel in other_bits,
 * which lets a status value survive the round trip unchanged.
 */
#include "entities/viewport.hpp"

#include <array>
#include <utility>

namespace drevanto::entities {

namespace {

using FlagMember = bool ViewportStatusFlags::*;

constexpr std::array<std::pair<FlagMember, std::uint32_t>, 17> kFlagBits = {{
    {&ViewportStatusFlags::non_rectangular_clipping, 65536},
    {&ViewportStatusFlags::always_enabled, 32768},
    {&ViewportStatusFlags::perspective, 1},
    {&ViewportStatusFlags::front_clipping, 2},
    {&ViewportStatusFlags::back_clipping, 4},
    {&ViewportStatusFlags::ucs_follow, 8},
    {&ViewportStatusFlags::front_clip_not_at_eye, 16},
    {&ViewportStatusFlags::ucs_icon_visible, 32},
    {&ViewportStatusFlags::ucs_icon_at_origin, 64},
    {&ViewportStatusFlags::fast_zoom, 128},
    {&ViewportStatusFlags::snap, 256},
    {&ViewportStatusFlags::grid, 512},
    {&ViewportStatusFlags::isometric_snap, 1024},
    {&ViewportStatusFlags::hide_plot, 2048},
    {&ViewportStatusFlags::iso_pair_top, 4096},
    {&ViewportStatusFlags::iso_pair_right, 8192},
    {&ViewportStatusFlags::zoom_locked, 16384},
}};

}  // namespace

// Bits 0 to 16, the union of the values in kFlagBits; a bit added to the table must be added here
// as well.
constexpr std::uint32_t kNamedBits = 0x1FFFF;

std::uint32_t ViewportStatusFlags::bits() const {
  // Named bits found in other_bits are dropped, so the bool members alone decide them.
  std::uint32_t v = other_bits & ~kNamedBits;
  for (const auto& [member, bit] : kFlagBits)
    if (this->*member) v |= bit;
  return v;
}

ViewportStatusFlags viewport_status_from_bits(std::uint32_t status) {
  ViewportStatusFlags f;
  for (const auto& [member, bit] : kFlagBits) f.*member = (status & bit) != 0;
  f.other_bits = status & ~kNamedBits;
  return f;
}

std::int16_t Viewport::status_group_value() const {
  // A stored value wins even if off, id or the enabled flag has changed since.
  if (status_value) return *status_value;
  if (status.always_enabled) return off ? std::int16_t{-1} : static_cast<std::int16_t>(id);
  return 0;
}

}  // namespace drevanto::entities
