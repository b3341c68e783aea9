#pragma once
// A table of fields per entity kind (group code -> member, kind of value) and the one record loop
// that applies it. A kind's reader is its table plus, where the record has lists or rules of its
// own, a hand-written step for those codes only; every other code goes to the common routine.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "io/dxf/reader/section_reader/entity_readers.hpp"

namespace drevanto::io::dxf::reader {

enum class FieldKind : std::uint8_t {
  Real,        // the value when it is a real; otherwise the field keeps its value
  Angle,       // a real in degrees, stored in radians
  Point,       // X at `code`, Y at code + 10, Z at code + 20; stored once X and Y were read
  Text,        // the value text
  AppendText,  // appended to the text (chunks 3 before the last chunk 1)
  Integer,     // an integer that fits the member (or a boolean pair); otherwise ignored
  Flag,        // a 16-bit value, true when not 0
  Handle,      // hexadecimal text; text that does not read leaves the field
  ColorIndex,  // the colour-number rule of group 62
};

// The member a field row writes; the row's kind says how the pair's value is read.
template <class T>
using FieldTarget = std::variant<double T::*, Vector3 T::*, std::optional<Vector3> T::*, std::string T::*,
                                 std::int16_t T::*, std::int32_t T::*, std::uint8_t T::*, std::uint16_t T::*,
                                 std::uint32_t T::*, bool T::*, drevanto::Handle T::*, std::optional<drevanto::Handle> T::*,
                                 Color T::*>;

template <class T>
struct FieldRow {
  std::int32_t code;
  FieldKind kind;
  FieldTarget<T> target;
};

namespace field_detail {

template <class I>
std::optional<I> integer_of(const DxfCodePair& p) {
  if (!(p.is_integer() || p.is_bool())) return std::nullopt;
  const std::int64_t v = p.is_bool() ? (p.boolean ? 1 : 0) : p.integer;
  if constexpr (std::is_same_v<I, bool>) {
    return v != 0;
  } else {
    if (v < static_cast<std::int64_t>(std::numeric_limits<I>::min()) ||
        (v > 0 && static_cast<std::uint64_t>(v) > static_cast<std::uint64_t>(std::numeric_limits<I>::max())))
      return std::nullopt;
    return static_cast<I>(v);
  }
}

template <class T>
void apply_scalar(T& e, const FieldRow<T>& row, DxfCodePair& p) {
  std::visit(
      [&](auto member) {
        using M = std::remove_cvref_t<decltype(e.*member)>;
        M& out = e.*member;
        switch (row.kind) {
          case FieldKind::Real:
          case FieldKind::Angle:
            if constexpr (std::is_same_v<M, double>) {
              if (row.kind == FieldKind::Real) take_real(p, out);
              else take_angle(p, out);
            }
            return;
          case FieldKind::Text:
            if constexpr (std::is_same_v<M, std::string>) out = std::move(p.value);
            return;
          case FieldKind::AppendText:
            if constexpr (std::is_same_v<M, std::string>) out += p.value;
            return;
          case FieldKind::Integer:
            if constexpr (std::is_integral_v<M> && !std::is_same_v<M, bool> && !std::is_same_v<M, drevanto::Handle>) {
              if (const auto v = integer_of<M>(p)) out = *v;
            }
            return;
          case FieldKind::Flag:
            if constexpr (std::is_same_v<M, bool>) {
              if (const auto v = p.as_int16()) out = *v != 0;
            } else if constexpr (std::is_same_v<M, std::uint8_t>) {
              if (const auto v = p.as_int16()) out = *v != 0 ? 1 : 0;
            }
            return;
          case FieldKind::Handle:
            if constexpr (std::is_same_v<M, drevanto::Handle> || std::is_same_v<M, std::optional<drevanto::Handle>>) {
              if (const auto h = common_handle_text(p.value)) out = *h;
            }
            return;
          case FieldKind::ColorIndex:
            if constexpr (std::is_same_v<M, Color>) take_color_index(p, out);
            return;
          case FieldKind::Point: return;
        }
      },
      row.target);
}

template <class T>
void apply_point(T& e, const FieldRow<T>& row, const PointAccumulator& acc) {
  if (!acc.complete()) return;
  std::visit(
      [&](auto member) {
        using M = std::remove_cvref_t<decltype(e.*member)>;
        if constexpr (std::is_same_v<M, Vector3> || std::is_same_v<M, std::optional<Vector3>>) e.*member = acc.value();
      },
      row.target);
}

}  // namespace field_detail

// What a kind's own step answers for a pair: taken, or left to the table and the common routine.
enum class PairTaken : std::uint8_t { Yes, No };

// The table applied pair by pair, with the point collectors of its point rows; `finish` stores
// the points that hold X and Y.
template <class T, std::size_t N>
struct FieldReading {
  const std::array<FieldRow<T>, N>& rows;
  std::array<PointAccumulator, N> points{};

  bool take(T& e, DxfCodePair& p) {
    for (std::size_t i = 0; i < N; ++i) {
      const FieldRow<T>& row = rows[i];
      if (row.kind == FieldKind::Point) {
        if (p.code == row.code || p.code == row.code + 10 || p.code == row.code + 20) {
          points[i].take(p);
          return true;
        }
      } else if (p.code == row.code) {
        field_detail::apply_scalar(e, row, p);
        return true;
      }
    }
    return false;
  }
  void finish(T& e) const {
    for (std::size_t i = 0; i < N; ++i)
      if (rows[i].kind == FieldKind::Point) field_detail::apply_point(e, rows[i], points[i]);
  }
};

// The entity's graphics under its "AcDbEntity" marker: the size from 92 (160 from release
// 2010) and the bytes from 310; the bytes kept are at most the declared size, and the list grows
// only with the pairs read.
struct EntityGraphicsReading {
  bool in_entity_part = false;
  std::optional<std::uint64_t> declared;
  std::vector<std::uint8_t> bytes;

  bool take(const DxfCodePair& p) {
    if (p.code == 100) {
      in_entity_part = trim_unicode(p.value) == "AcDbEntity";
      return false;
    }
    if (!in_entity_part) return false;
    if (p.code == 92 || p.code == 160) {
      declared = p.is_integer() && p.integer > 0 ? static_cast<std::uint64_t>(p.integer) : 0;
      return true;
    }
    if (p.code == 310) {
      append_hex_bytes(bytes, p.value);
      return true;
    }
    return false;
  }
  void finish(entities::EntityCommon& common) {
    if (!declared && bytes.empty()) return;
    bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), declared.value_or(bytes.size()))));
    common.proxy_graphics_mut() = std::move(bytes);
  }
};

// Reads the record up to its next group-0 pair (given back) into `e`: the kind's own step sees
// each pair first, then the table, then the common routine of `common`. Points are stored at the end.
template <class T, std::size_t N, class Own>
[[nodiscard]] Result<void> read_entity_fields(SectionReader& sr, T& e, entities::EntityCommon& common,
                                              const std::array<FieldRow<T>, N>& rows, Own&& own) {
  FieldReading<T, N> reading{rows};
  EntityGraphicsReading graphics;
  auto ok = for_each_record_pair(sr, [&](DxfCodePair& p) -> Result<void> {
    Result<PairTaken> mine = own(p);
    if (!mine) return Unexpected(mine.error());
    if (*mine == PairTaken::Yes || graphics.take(p) || reading.take(e, p)) return {};
    auto r = read_common_entity_pair(sr, p, common);
    if (!r) return Unexpected(r.error());
    return {};
  });
  if (!ok) return Unexpected(ok.error());
  reading.finish(e);
  graphics.finish(common);
  return {};
}

template <class T, std::size_t N, class Own>
[[nodiscard]] Result<void> read_entity_fields(SectionReader& sr, T& e, const std::array<FieldRow<T>, N>& rows,
                                              Own&& own) {
  return read_entity_fields(sr, e, e.common, rows, std::forward<Own>(own));
}

template <class T, std::size_t N>
[[nodiscard]] Result<void> read_entity_fields(SectionReader& sr, T& e, const std::array<FieldRow<T>, N>& rows) {
  return read_entity_fields(sr, e, rows, [](const DxfCodePair&) -> Result<PairTaken> { return PairTaken::No; });
}

// A record whose kind reads every pair of its own through `own` (for kinds made of several
// tables); what it leaves goes to the common routine.
template <class Own>
[[nodiscard]] Result<void> read_own_pairs(SectionReader& sr, entities::EntityCommon& common, Own&& own) {
  EntityGraphicsReading graphics;
  auto ok = for_each_record_pair(sr, [&](DxfCodePair& p) -> Result<void> {
    Result<PairTaken> mine = own(p);
    if (!mine) return Unexpected(mine.error());
    if (*mine == PairTaken::Yes || graphics.take(p)) return {};
    auto r = read_common_entity_pair(sr, p, common);
    if (!r) return Unexpected(r.error());
    return {};
  });
  if (!ok) return Unexpected(ok.error());
  graphics.finish(common);
  return {};
}

// A list of points from one X code and its Y and Z codes (10/20/30 or 11/21/31): the X code
// closes the open point and opens the next; a point without a Y is never kept. A declared count
// is never used, so the list holds what the record holds.
struct PointListReading {
  std::int32_t x_code;
  std::vector<Vector3>& out;
  PointAccumulator open{};
  bool is_open = false;

  void close() {
    if (is_open && open.complete()) out.push_back(open.value());
    open = {};
    is_open = false;
  }
  bool take(const DxfCodePair& p) {
    if (p.code == x_code) {
      close();
      is_open = true;
      open.take(p);
      return true;
    }
    if (p.code == x_code + 10 || p.code == x_code + 20) {
      if (is_open) open.take(p);
      return true;
    }
    return false;
  }
};

// The entity boxed as a reader's result.
template <class T>
EntityReadResult boxed_entity(T&& e) {
  return document::EntityPtr(std::make_shared<std::decay_t<T>>(std::forward<T>(e)));
}

}  // namespace drevanto::io::dxf::reader
