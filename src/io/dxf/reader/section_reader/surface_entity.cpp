// The surface family (SURFACE, PLANESURFACE, EXTRUDEDSURFACE, REVOLVEDSURFACE, SWEPTSURFACE,
// LOFTEDSURFACE, NURBSURFACE): the ACIS model, the kind's parameters and the entities the surface
// was made from, kept as their DWG bit data or their own ACIS text. Lists grow only with the pairs
// read; declared bit counts never size a buffer.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "entities/acis/dxf_text.hpp"
#include "entities/surface.hpp"
#include "io/dwg/embedded_entity/embedded_entity.hpp"
#include "io/dxf/reader/section_reader/entity_fields.hpp"
#include "io/dxf/reader/section_reader/entity_readers.hpp"

namespace drevanto::io::dxf::reader {

namespace {

namespace surface_ents = entities;

double surface_real(const DxfCodePair& p) { return p.is_real() ? p.real : 0.0; }
// An unreadable scale becomes 1, the neutral factor, where surface_real gives 0.
double surface_scale(const DxfCodePair& p) { return p.is_real() ? p.real : 1.0; }
std::int16_t surface_short(const DxfCodePair& p) {
  return field_detail::integer_of<std::int16_t>(p).value_or(0);
}
std::int32_t surface_int(const DxfCodePair& p) { return field_detail::integer_of<std::int32_t>(p).value_or(0); }
// A negative count becomes 0, so the later cast to an unsigned type cannot turn it into a huge
// one.
std::int32_t surface_count(const DxfCodePair& p) {
  const std::int32_t v = surface_int(p);
  return v < 0 ? 0 : v;
}
// Takes a boolean pair or an integer one; a pair of another type counts as false.
bool surface_flag(const DxfCodePair& p) {
  if (p.is_bool()) return p.boolean;
  return p.is_integer() && p.integer != 0;
}

// A group-1 line starts a new line; a group-3 piece continues the one before.
void surface_join_line(std::string& buffer, std::int32_t code, std::string_view text) {
  // No newline goes before the first line: code 1 "a", code 3 "b", code 1 "c" join to "ab", a
  // newline and "c".
  if (code == 1 && !buffer.empty()) buffer.push_back('\n');
  buffer += text;
}

// One 4x4 matrix as its values come, column by column.
struct SurfaceMatrixReading {
  std::array<double, 16> v{};
  // Counts the values offered, so it can pass 16; both users of the array check its size as well.
  std::size_t n = 0;
  void take(const DxfCodePair& p) {
    if (n < v.size()) v[n] = surface_real(p);
    ++n;  // values past the sixteenth are read and dropped
  }
  void apply_to(surface_ents::Matrix16& m) const {
    // Turns column order into row order: value 1 lands in m[4] and value 12 in m[3]. When fewer
    // than sixteen values came, the other elements keep what the target already held.
    for (std::size_t i = 0; i < n && i < v.size(); ++i) m[(i % 4) * 4 + i / 4] = v[i];
  }
};

// An embedded entity being read: its DWG bit data or its own ACIS text.
struct SurfaceEmbeddedReading {
  // The group code that opened the entity. The loft reader sets it so that finish can tell cross
  // sections, guides and path apart; the other kinds leave it at 0.
  std::int32_t opened_by = 0;
  std::int32_t type_code = 0;
  // Kept at 0 or above by everything that sets it, because finish() below casts it to an unsigned
  // type.
  std::int32_t bit_count = 0;
  std::vector<std::uint8_t> bytes;
  std::string sat;

  // None when the record holds neither text nor enough bytes for its bits, or its bits are no entity.
  std::optional<surface_ents::EmbeddedEntity> finish(io::dwg::DwgVersion family, DxfVersion release) const {
    // Text wins when a record carries both text and bytes; the bytes are then ignored.
    if (!sat.empty()) {
      std::string text = sat;
      // surface_join_line puts newlines between lines, so the last line still needs its own before
      // decoding.
      text.push_back('\n');
      surface_ents::AcisData acis;
      acis.sat_text = surface_ents::AcisData::strip_sat_terminator(surface_ents::acis::decode_dxf_acis_text(text));
      acis.version = 1;
      return surface_ents::EmbeddedEntity::of_acis(std::move(acis), type_code);
    }
    // Rounds up to whole bytes, so 9 bits need 2. The sum is made in 64 bits because a count near
    // the 32-bit limit would overflow when 7 is added.
    const std::uint64_t need = (static_cast<std::uint64_t>(bit_count) + 7) / 8;
    // Surplus bytes are accepted, but an empty buffer is refused even for a bit count of 0.
    if (bytes.empty() || bytes.size() < need) return std::nullopt;
    return io::dwg::decode_embedded_entity(type_code, static_cast<std::uint64_t>(bit_count), bytes, family, release);
  }
};

// A point or vector that takes `fallback` unless X and Y were both given.
Vector3 surface_point_or(const PointAccumulator& acc, const Vector3& fallback) {
  return acc.complete() ? acc.value() : fallback;
}

// Gathers one surface from its pairs. take() routes each pair by the current subclass marker:
// plain values go straight into the surface, while points, matrices, text and embedded entities
// collect in the scratch fields below. finish() then converts the scratch, so the surface is
// complete only after it has run.
struct SurfaceReading {
  surface_ents::Surface& s;
  DxfVersion release = DxfVersion::Unknown;
  std::string marker;
  EntityGraphicsReading graphics;
  std::string sat;
  std::int16_t modeler_version = 1;
  // How far the embedded entities have come. Extruded and revolved surfaces go from 0 to 1 at the
  // type code, then to 2 at the bit count or to 5 for text. Swept surfaces hold two entities: 2
  // takes the profile's bytes, 3 and 4 follow the path's type code and bit count, 5 and 6 take the
  // text of profile and path. Lofted surfaces use the three flags below instead.
  int state = 0;
  // Kind scratch.
  SurfaceEmbeddedReading first, second;
  // The 90 values at the start of a swept surface, held until a later pair or finish() settles
  // what they mean.
  std::vector<std::int32_t> pending;
  std::vector<SurfaceEmbeddedReading> lofted;
  // Loft reading: expect_bits is set while the entity just opened still waits for its bit count or
  // its text mark, text_mode while lines of ACIS text belong to it. handles_mode is set by the
  // plane normal option and not cleared again; from then on 310 carries handles.
  bool expect_bits = false, text_mode = false, handles_mode = false;
  SurfaceMatrixReading m40, m41, m42, m46, m47;
  PointAccumulator p10, p11, p12, p13;
  std::int32_t plane_value = 0;

  // Gives the held values their meaning by how many there are. One is a type code, two are type
  // code and bit count, three have a leading value that is skipped. So 1, 36, 512 gives type 36
  // with 512 bits, and an empty list leaves both at 0.
  void flush_pending() {
    first.type_code = 0;
    first.bit_count = 0;
    if (pending.size() == 1) first.type_code = pending[0];
    if (pending.size() == 2) {
      first.type_code = pending[0];
      first.bit_count = pending[1] < 0 ? 0 : pending[1];
    }
    if (pending.size() == 3) {
      first.type_code = pending[1];
      first.bit_count = pending[2] < 0 ? 0 : pending[2];
    }
    pending.clear();
  }

  // The callers pass nothing but the codes of these two points, so whatever is not 10, 20 or 30
  // belongs to the second.
  static PairTaken points(const DxfCodePair& p, PointAccumulator& a, PointAccumulator& b) {
    if (p.code == 10 || p.code == 20 || p.code == 30) a.take(p);
    else b.take(p);
    return PairTaken::Yes;
  }

  // The extruded and swept readers end here after trying their own codes, so a code they handle
  // themselves does not arrive. A code unknown here too is reported as not taken.
  static PairTaken sweep_option(const DxfCodePair& p, surface_ents::SweepOptions& o) {
    switch (p.code) {
      case 42: o.draft_angle = surface_real(p); return PairTaken::Yes;
      case 43: o.draft_start_distance = surface_real(p); return PairTaken::Yes;
      case 44: o.draft_end_distance = surface_real(p); return PairTaken::Yes;
      case 45: o.twist_angle = surface_real(p); return PairTaken::Yes;
      case 48: o.scale_factor = surface_scale(p); return PairTaken::Yes;
      case 49: o.align_angle = surface_real(p); return PairTaken::Yes;
      case 71: o.second_option = static_cast<std::uint16_t>(surface_short(p)); return PairTaken::Yes;
      case 290: o.solid = surface_flag(p); return PairTaken::Yes;
      case 292: o.align_start = surface_flag(p); return PairTaken::Yes;
      case 293: o.bank = surface_flag(p); return PairTaken::Yes;
      case 294: o.base_point_set = surface_flag(p); return PairTaken::Yes;
      case 295: o.sweep_entity_transform_computed = surface_flag(p); return PairTaken::Yes;
      case 296: o.path_entity_transform_computed = surface_flag(p); return PairTaken::Yes;
      default: return PairTaken::No;
    }
  }

  PairTaken extruded(const DxfCodePair& p, surface_ents::ExtrudedSurfaceParameters& e) {
    switch (p.code) {
      case 90:
        // The first 90 is the type code and a later one the bit count. A 90 after text has begun
        // also ends the text, since the state leaves 5.
        if (state == 0) {
          first.type_code = surface_int(p);
          state = 1;
        } else {
          first.bit_count = surface_count(p);
          state = 2;
        }
        return PairTaken::Yes;
      case 70:
        // Directly after the type code a 70 announces ACIS text in place of a bit count. In any
        // other state it is the alignment option.
        if (state == 1) state = 5;
        else e.sweep_options.alignment_option = static_cast<std::uint16_t>(surface_short(p));
        return PairTaken::Yes;
      case 1:
      case 3:
        // Text lines count only after that announcement; elsewhere the pair is left untaken.
        if (state != 5) return PairTaken::No;
        surface_join_line(first.sat, p.code, p.value);
        return PairTaken::Yes;
      // Data split over several 310 pairs is joined in the order it comes; finish checks the total
      // against the bit count.
      case 310: append_hex_bytes(first.bytes, p.value); return PairTaken::Yes;
      case 10: case 20: case 30: case 11: case 21: case 31: return points(p, p10, p11);
      case 40: m40.take(p); return PairTaken::Yes;
      case 46: m46.take(p); return PairTaken::Yes;
      case 47: m47.take(p); return PairTaken::Yes;
      default: return sweep_option(p, e.sweep_options);
    }
  }

  // The profile opens as in an extrusion, but the codes 40 and 46 are single angles here and the
  // transform comes under 42.
  PairTaken revolved(const DxfCodePair& p, surface_ents::RevolvedSurfaceParameters& r) {
    switch (p.code) {
      case 90:
        if (state == 0) {
          first.type_code = surface_int(p);
          state = 1;
        } else {
          first.bit_count = surface_count(p);
          state = 2;
        }
        return PairTaken::Yes;
      case 70:
        // A revolved surface has no alignment option, so a 70 that does not directly follow the
        // type code is not taken.
        if (state != 1) return PairTaken::No;
        state = 5;
        return PairTaken::Yes;
      case 1:
      case 3:
        if (state != 5) return PairTaken::No;
        surface_join_line(first.sat, p.code, p.value);
        return PairTaken::Yes;
      case 310: append_hex_bytes(first.bytes, p.value); return PairTaken::Yes;
      case 10: case 20: case 30: case 11: case 21: case 31: return points(p, p10, p11);
      case 40: r.revolve_angle = surface_real(p); return PairTaken::Yes;
      case 41: r.start_angle = surface_real(p); return PairTaken::Yes;
      case 42: m42.take(p); return PairTaken::Yes;
      case 43: r.draft_angle = surface_real(p); return PairTaken::Yes;
      case 44: r.start_draft_distance = surface_real(p); return PairTaken::Yes;
      case 45: r.end_draft_distance = surface_real(p); return PairTaken::Yes;
      case 46: r.twist_angle = surface_real(p); return PairTaken::Yes;
      case 290: r.solid = surface_flag(p); return PairTaken::Yes;
      case 291: r.close_to_axis = surface_flag(p); return PairTaken::Yes;
      default: return PairTaken::No;
    }
  }

  PairTaken swept(const DxfCodePair& p, surface_ents::SweptSurfaceParameters& w) {
    switch (p.code) {
      case 90:
        // Which value is the type code cannot be told yet, so they are held. With 90 = 36, 90 =
        // 512, 310, 90 = 17, 90 = 300, 310 the first 310 settles the profile as type 36 with 512
        // bits, and the path becomes type 17 with 300 bits and takes the second 310.
        if (state == 0 && pending.size() < 3) {
          pending.push_back(surface_int(p));
        } else if (state == 2) {
          // The profile's bytes have been read, so this 90 opens the path.
          second.type_code = surface_int(p);
          state = 3;
        } else {
          second.bit_count = surface_count(p);
          state = 4;
        }
        return PairTaken::Yes;
      case 91:
        // Has to run before the state leaves 0: after that neither 310 nor finish() would settle
        // the held values.
        if (state == 0) flush_pending();
        second.type_code = surface_int(p);
        state = 3;
        return PairTaken::Yes;
      case 310:
        // The first bytes settle the profile; further 310 pairs in state 2 only append.
        if (state == 0) {
          flush_pending();
          state = 2;
        }
        // State 2 is the one state in which bytes belong to the profile; in the others they go to
        // the path.
        append_hex_bytes(state == 2 ? first.bytes : second.bytes, p.value);
        return PairTaken::Yes;
      case 70:
        if (state == 0 && !pending.empty()) {
          // The value right before the text mark is the type code and earlier ones are dropped: 1,
          // 36 and then 70 gives type 36.
          first.type_code = pending.back();
          first.bit_count = 0;
          pending.clear();
          state = 5;
        } else if (state == 3) {
          // The path's type code was the last thing to move the state, so this 70 announces the
          // path's text.
          state = 6;
        } else {
          w.sweep_options.alignment_option = static_cast<std::uint16_t>(surface_short(p));
        }
        return PairTaken::Yes;
      case 1:
      case 3:
        if (state == 5) surface_join_line(first.sat, p.code, p.value);
        else if (state == 6) surface_join_line(second.sat, p.code, p.value);
        else return PairTaken::No;
        return PairTaken::Yes;
      case 11: case 21: case 31: p11.take(p); return PairTaken::Yes;
      case 40: m40.take(p); return PairTaken::Yes;
      case 41: m41.take(p); return PairTaken::Yes;
      case 46: m46.take(p); return PairTaken::Yes;
      case 47: m47.take(p); return PairTaken::Yes;
      default: return sweep_option(p, w.sweep_options);
    }
  }

  PairTaken loft(const DxfCodePair& p, surface_ents::LoftedSurfaceParameters& l) {
    switch (p.code) {
      case 90:
      case 91:
      case 92:
        // Tested first because 90 also opens a cross section. The pairs 90, 90 give one entity
        // with its type code and bit count, and a third 90 opens the next entity.
        if (expect_bits && p.code == 90) {
          if (!lofted.empty()) lofted.back().bit_count = surface_count(p);
          expect_bits = false;
        } else if (handles_mode) {
          // After the plane normal option the embedded entities are over, so these codes no longer
          // open one.
          return PairTaken::No;
        } else {
          SurfaceEmbeddedReading r;
          r.opened_by = p.code;
          r.type_code = surface_int(p);
          lofted.push_back(std::move(r));
          expect_bits = true;
          text_mode = false;
        }
        return PairTaken::Yes;
      case 70:
        // Right after an opening a 70 means that text follows instead of bits. Otherwise it is the
        // plane normal option, which ends the embedded entities and starts the handles.
        if (expect_bits) {
          expect_bits = false;
          text_mode = true;
        } else {
          l.plane_normal_option = surface_int(p);
          text_mode = false;
          handles_mode = true;
        }
        return PairTaken::Yes;
      case 1:
      case 3:
        // The text belongs to the entity opened last, so one must exist and must have been
        // announced as text.
        if (!text_mode || lofted.empty()) return PairTaken::No;
        surface_join_line(lofted.back().sat, p.code, p.value);
        return PairTaken::Yes;
      case 310:
        // The same code carries bytes before the plane normal option and handles after it. Handles
        // go to the cross sections until a 350 has set the path, then to the guides; unreadable
        // ones are dropped.
        if (!handles_mode) {
          if (!lofted.empty()) append_hex_bytes(lofted.back().bytes, p.value);
        } else if (const auto h = common_handle_text(p.value)) {
          (l.path_handle ? l.guide_handles : l.cross_section_handles).push_back(*h);
        }
        return PairTaken::Yes;
      case 350:
        // An unreadable path handle is stored as 0 but still counts as set, so the 310 handles
        // after it go to the guides.
        l.path_handle = common_handle_text(p.value).value_or(0);
        return PairTaken::Yes;
      case 40: m40.take(p); return PairTaken::Yes;
      case 41: l.start_draft_angle = surface_real(p); return PairTaken::Yes;
      case 42: l.end_draft_angle = surface_real(p); return PairTaken::Yes;
      case 43: l.start_draft_magnitude = surface_real(p); return PairTaken::Yes;
      case 44: l.end_draft_magnitude = surface_real(p); return PairTaken::Yes;
      case 290: l.arc_length_parameterization = surface_flag(p); return PairTaken::Yes;
      case 291: l.no_twist = surface_flag(p); return PairTaken::Yes;
      case 292: l.align_direction = surface_flag(p); return PairTaken::Yes;
      case 293: l.simple_surfaces = surface_flag(p); return PairTaken::Yes;
      case 294: l.closed_surfaces = surface_flag(p); return PairTaken::Yes;
      case 295: l.solid = surface_flag(p); return PairTaken::Yes;
      case 296: l.ruled_surface = surface_flag(p); return PairTaken::Yes;
      case 297: l.virtual_guide = surface_flag(p); return PairTaken::Yes;
      default: return PairTaken::No;
    }
  }

  // The four points are only gathered here; finish() places them once their coordinates are in.
  PairTaken nurbs(const DxfCodePair& p, surface_ents::NurbsSurfaceParameters& n) {
    switch (p.code) {
      case 10: case 20: case 30: p10.take(p); return PairTaken::Yes;
      case 11: case 21: case 31: p11.take(p); return PairTaken::Yes;
      case 12: case 22: case 32: p12.take(p); return PairTaken::Yes;
      case 13: case 23: case 33: p13.take(p); return PairTaken::Yes;
      case 170: n.cv_hull_display = static_cast<std::uint16_t>(surface_short(p)); return PairTaken::Yes;
      case 290: n.flag = surface_flag(p); return PairTaken::Yes;
      default: return PairTaken::No;
    }
  }

  PairTaken kind_pair(const DxfCodePair& p) {
    if (s.surface_kind == surface_ents::SurfaceKind::Planar) {
      if (p.code != 90) return PairTaken::No;
      plane_value = surface_int(p);
      return PairTaken::Yes;
    }
    // The alternative held by the variant picks the reader, because the kinds give one code
    // different meanings: 40 is a matrix value in an extrusion and an angle in a revolution. An
    // alternative without a reader takes no pairs.
    return std::visit(
        [&](auto& k) -> PairTaken {
          using K = std::decay_t<decltype(k)>;
          if constexpr (std::is_same_v<K, surface_ents::ExtrudedSurfaceParameters>) return extruded(p, k);
          else if constexpr (std::is_same_v<K, surface_ents::RevolvedSurfaceParameters>) return revolved(p, k);
          else if constexpr (std::is_same_v<K, surface_ents::SweptSurfaceParameters>) return swept(p, k);
          else if constexpr (std::is_same_v<K, surface_ents::LoftedSurfaceParameters>) return loft(p, k);
          else if constexpr (std::is_same_v<K, surface_ents::NurbsSurfaceParameters>) return nurbs(p, k);
          else return PairTaken::No;
        },
        s.parameters);
  }

  // The graphics reading sees each pair first, marker pairs included. A pair it does not take goes
  // by the current marker, and No tells read_own_pairs that nothing here used it.
  PairTaken take(const DxfCodePair& p) {
    // Graphics bytes without a declared size are kept as an empty block.
    if (graphics.take(p)) return PairTaken::Yes;
    if (p.code == 100) {
      marker = p.value;
      return PairTaken::No;  // the graphics reading follows the marker too
    }
    // Without this stop a pair under the common marker would fall through to kind_pair, which does
    // not look at the marker.
    if (marker == "AcDbEntity") return PairTaken::No;
    if (marker == "AcDbSurface") {
      if (p.code == 71) s.u_isolines = surface_short(p);
      else if (p.code == 72) s.v_isolines = surface_short(p);
      else return PairTaken::No;
      return PairTaken::Yes;
    }
    if (marker == "AcDbModelerGeometry") {
      if (p.code == 1 || p.code == 3) {
        // A group-3 piece continues the line before it, as the writer cuts long lines.
        if (p.code == 3 && !sat.empty() && sat.back() == '\n') sat.pop_back();
        sat += p.value;
        // A newline follows every piece, and a group-3 piece takes it back first: code 1 "ab" and
        // code 3 "cd" leave "abcd" and one newline.
        sat.push_back('\n');
        return PairTaken::Yes;
      }
      if (p.code == 70) {
        const auto v = field_detail::integer_of<std::int16_t>(p);
        // An unreadable version counts as 1, for which finish() decodes the text.
        modeler_version = v.value_or(1);
        return PairTaken::Yes;
      }
      return PairTaken::No;
    }
    // Any other marker is taken for the kind's own subclass without checking its name, and so are
    // pairs that come before the first marker.
    return kind_pair(p);
  }

  // Replaces the handles read from 310 and 350 by those of an extended data record. Its values are
  // the 16-bit number 1, three 32-bit counts for cross sections, guides and path, then the handles
  // in that order. Counts of 2, 1 and 1 need eight values: 4 and 5 are cross sections, 6 the
  // guide, 7 the path. Every check comes before the lists are cleared, so a record that does not
  // fit leaves the earlier handles as they were.
  void apply_loft_references(surface_ents::LoftedSurfaceParameters& l) const {
    for (const auto& rec : s.common.xdata().records) {
      // The first record of this name decides: if it does not fit, the returns below end the
      // search as well.
      if (rec.application_name != "TALVERIN_LOFT_REFERENCES") continue;
      const auto& v = rec.values;
      const std::size_t n = v.size();
      // Guards the four fixed values indexed below and the unsigned subtraction n - 4.
      if (n < 4) return;
      if (v[0].kind() != xdata::XDataKind::Int16 || v[0].int16_value() != 1) return;
      // Negative counts are refused here, before the casts to unsigned.
      for (std::size_t i = 1; i < 4; ++i)
        if (v[i].kind() != xdata::XDataKind::Int32 || v[i].int32_value() < 0) return;
      const auto a = static_cast<std::uint64_t>(v[1].int32_value());
      const auto b = static_cast<std::uint64_t>(v[2].int32_value());
      const auto path = static_cast<std::uint64_t>(v[3].int32_value());
      // An exact match of the total keeps the indexes below within the list. Three counts of at
      // most 31 bits cannot overflow the 64-bit sum.
      if (path > 1 || a + b + path != n - 4) return;
      for (std::size_t i = 4; i < n; ++i)
        if (v[i].kind() != xdata::XDataKind::Handle) return;
      l.cross_section_handles.clear();
      l.guide_handles.clear();
      for (std::size_t i = 0; i < a; ++i) l.cross_section_handles.push_back(v[4 + i].handle_value());
      for (std::size_t i = 0; i < b; ++i) l.guide_handles.push_back(v[4 + a + i].handle_value());
      // A path count of 0 clears a path handle that an earlier 350 had set.
      l.path_handle = path == 1 ? std::optional<Handle>(v[4 + a + b].handle_value()) : std::nullopt;
      return;
    }
  }

  // Expects that all pairs have been taken. It completes the common graphics and the ACIS model
  // first, then fills the kind's parameters from the scratch fields.
  void finish() {
    // Embedded bits are in the layout of the drawing's release; an unknown one reads as the newest.
    const auto dwg_family = io::dwg::from_dxf_version(release);
    const io::dwg::DwgVersion family = dwg_family ? *dwg_family : io::dwg::DwgVersion::AC24;
    if (!graphics.declared && !graphics.bytes.empty()) graphics.declared = 0;
    graphics.finish(s.common);
    std::string text = sat;
    // Only version 1 text is decoded. The text of embedded entities has no version pair of its own
    // and is decoded in every case.
    if (modeler_version == 1 && !text.empty()) text = surface_ents::acis::decode_dxf_acis_text(text);
    s.acis.sat_text = surface_ents::AcisData::strip_sat_terminator(text);
    // Whatever is not 2 is stored as 1.
    s.acis.version = modeler_version == 2 ? 2 : 1;
    std::visit(
        [&](auto& k) {
          using K = std::decay_t<decltype(k)>;
          if constexpr (std::is_same_v<K, surface_ents::ExtrudedSurfaceParameters>) {
            k.sweep_vector = surface_point_or(p10, {});
            // An absent reference vector becomes the Z axis, while the absent sweep vector above
            // becomes zero.
            k.sweep_options.twist_reference_vector = surface_point_or(p11, Vector3::unit_z());
            m40.apply_to(k.transform);
            m46.apply_to(k.sweep_options.sweep_entity_transform);
            m47.apply_to(k.sweep_options.path_entity_transform);
            k.profile = first.finish(family, release);
          } else if constexpr (std::is_same_v<K, surface_ents::RevolvedSurfaceParameters>) {
            k.axis_point = surface_point_or(p10, {});
            k.axis_vector = surface_point_or(p11, Vector3::unit_z());
            m42.apply_to(k.transform);
            // Without text or bytes the two 90 values describe no embedded entity, so they are
            // kept as plain numbers instead of being dropped with it.
            if (first.sat.empty() && first.bytes.empty()) {
              k.profile_value_1 = first.type_code;
              k.profile_value_2 = first.bit_count;
            } else {
              k.profile = first.finish(family, release);
            }
          } else if constexpr (std::is_same_v<K, surface_ents::SweptSurfaceParameters>) {
            if (state == 0) flush_pending();
            k.sweep_options.twist_reference_vector = surface_point_or(p11, Vector3::unit_z());
            m40.apply_to(k.profile_transform);
            m41.apply_to(k.path_transform);
            m46.apply_to(k.sweep_options.sweep_entity_transform);
            m47.apply_to(k.sweep_options.path_entity_transform);
            // Each finish gives nothing when its entity was never read or has too few bytes, so
            // profile and path can be missing independently.
            k.profile = first.finish(family, release);
            k.path = second.finish(family, release);
          } else if constexpr (std::is_same_v<K, surface_ents::LoftedSurfaceParameters>) {
            m40.apply_to(k.transform);
            for (const SurfaceEmbeddedReading& r : lofted) {
              auto e = r.finish(family, release);
              if (!e) continue;  // too few bytes for its bits: dropped
              // The opening code sorts the entities while their file order is kept. What remains
              // is 92, and a repeated one replaces the path before it.
              if (r.opened_by == 90) k.cross_sections.push_back(std::move(*e));
              else if (r.opened_by == 91) k.guides.push_back(std::move(*e));
              else k.path = std::move(*e);
            }
            // Comes last because it reads the extended data in s.common, which is filled while the
            // pairs are read, and overrides the handles gathered from them.
            apply_loft_references(k);
          } else if constexpr (std::is_same_v<K, surface_ents::NurbsSurfaceParameters>) {
            // Each point stands alone: one without both X and Y becomes the origin and does not
            // affect the others.
            k.point_10 = surface_point_or(p10, {});
            k.point_11 = surface_point_or(p11, {});
            k.point_12 = surface_point_or(p12, {});
            k.point_13 = surface_point_or(p13, {});
          }
        },
        s.parameters);
  }
};

}  // namespace

EntityReadResult read_surface_entity(SectionReader& sr, const EntityReadInput& in) {
  // The kind must be fixed from the type name before any pair is read, because it decides what the
  // codes mean.
  surface_ents::Surface s = surface_ents::Surface::make(surface_ents::surface_kind_from_dxf_name(in.type_name));
  // The reading holds a reference to s, so s must stay in place until finish() has run; it is
  // moved into the box only after that.
  SurfaceReading reading{s, in.doc.version};
  auto ok = read_own_pairs(sr, s.common, [&](const DxfCodePair& p) -> Result<PairTaken> { return reading.take(p); });
  // On a read error the partly filled surface is dropped and the error passed on.
  if (!ok) return Unexpected(ok.error());
  reading.finish();
  return boxed_entity(std::move(s));
}

}  // namespace drevanto::io::dxf::reader
