#pragma once
#include <array>
#include <cstdint>
#include <optional>

#include "io/dxf/reader/code_pair.hpp"
#include "types/color.hpp"
#include "types/geometry.hpp"
#include "types/handle.hpp"

// The value readings the table record readers share.
namespace drevanto::io::dxf::reader::readings {

// Stores a table record over the one of its name. A record read without a handle (release-12
// tables carry none) keeps the handle of the record it replaces, so the references to it (the
// default styles' objects, the header) stay sound.
template <class Table, class Record>
void store_keeping_handle(Table& table, Record record) {
  if (record.handle == 0)
    if (const auto* old = table.get(record.name)) record.handle = old->handle;
  table.insert_or_replace(std::move(record));
}

inline void real(double& f, const DxfCodePair& p) {
  if (p.is_real()) f = p.real;
}
inline void int16(std::int16_t& f, const DxfCodePair& p) {
  if (const auto v = p.as_int16()) f = *v;
}
inline void flag(bool& f, const DxfCodePair& p) {
  if (const auto v = p.as_int16()) f = *v != 0;
}
// Hexadecimal; an unreadable value leaves the field.
inline void handle(Handle& f, const DxfCodePair& p) {
  if (const auto v = parse_hex_u64(p.value)) f = *v;
}
inline void trimmed_handle(Handle& f, const DxfCodePair& p) {
  if (const auto v = p.as_handle()) f = *v;
}
inline void colour_index(Color& f, const DxfCodePair& p) {
  if (const auto v = p.as_int16()) f = Color::from_index(*v);
}
inline void true_colour(Color& f, const DxfCodePair& p) {
  if (p.is_integer() && p.integer >= INT32_MIN && p.integer <= static_cast<std::int64_t>(UINT32_MAX))
    f = Color::from_true_color_value(static_cast<std::uint32_t>(p.integer));
}

// Coordinates gathered per point slot; a point counts once X and Y were read.
class PointAccumulator {
 public:
  // Takes the pair when its code is a coordinate; true when it was one.
  bool take(const DxfCodePair& p) {
    const auto axis = point_axis_of_code(p.code);
    const auto slot = point_index_of_code(p.code);
    if (!axis || !slot) return false;
    if (!p.is_real()) return true;
    Acc& a = slot_acc(*slot);
    a.v[static_cast<int>(*axis)] = p.real;
    return true;
  }
  void apply2(std::uint8_t slot, Vector2& out) const {
    if (const Acc* a = find(slot); a && a->v[0] && a->v[1]) out = {*a->v[0], *a->v[1]};
  }
  void apply3(std::uint8_t slot, Vector3& out) const {
    if (const Acc* a = find(slot); a && a->v[0] && a->v[1]) out = {*a->v[0], *a->v[1], a->v[2].value_or(0.0)};
  }

 private:
  struct Acc {
    std::uint8_t slot = 0xFF;
    std::optional<double> v[3];
  };
  const Acc* find(std::uint8_t slot) const {
    for (std::size_t i = 0; i < used_; ++i)
      if (accs_[i].slot == slot) return &accs_[i];
    return nullptr;
  }
  Acc& slot_acc(std::uint8_t slot) {
    for (std::size_t i = 0; i < used_; ++i)
      if (accs_[i].slot == slot) return accs_[i];
    // More slots than a record names can only come from a hostile file: the last slot is reused.
    Acc& a = used_ < accs_.size() ? accs_[used_++] : accs_.back();
    a = Acc{slot, {}};
    return a;
  }
  std::array<Acc, 8> accs_{};
  std::size_t used_ = 0;
};

}  // namespace drevanto::io::dxf::reader::readings
