// SPLINE and HELIX records; a helix holds the same spline data before its own.
#include "entities/helix.hpp"
#include "entities/spline.hpp"
#include "io/dxf/reader/section_reader/entity_fields.hpp"

namespace drevanto::io::dxf::reader {

namespace {

using entities::Helix;
using entities::Spline;

// Codes 12 and 42 also appear in the helix table with other meanings, so which table sees a pair
// first matters in read_helix_entity.
constexpr std::array<FieldRow<Spline>, 7> kSplineFields{{
    {12, FieldKind::Point, &Spline::start_tangent},
    {13, FieldKind::Point, &Spline::end_tangent},
    {210, FieldKind::Point, &Spline::normal},
    {42, FieldKind::Real, &Spline::knot_tolerance},
    {43, FieldKind::Real, &Spline::control_point_tolerance},
    {44, FieldKind::Real, &Spline::fit_tolerance},
    {71, FieldKind::Integer, &Spline::degree},
}};

// The helix's own groups, read after its "AcDbHelix" marker.
constexpr std::array<FieldRow<Helix>, 8> kHelixFields{{
    {10, FieldKind::Point, &Helix::axis_base_point},
    {11, FieldKind::Point, &Helix::start_point},
    {12, FieldKind::Point, &Helix::axis_vector},
    {40, FieldKind::Real, &Helix::radius},
    {41, FieldKind::Real, &Helix::turns},
    {42, FieldKind::Real, &Helix::turn_height},
    {90, FieldKind::Integer, &Helix::major_release},
    {91, FieldKind::Integer, &Helix::maintenance_release},
}};

// The spline data: the table plus its lists (knots, weights, control and fit points). Lists grow
// one item per pair; the declared counts 72, 73 and 74 are not used.
struct SplineReading {
  // The reading keeps references to the spline and its point lists, so the spline must outlive it
  // and must not be moved before finish has run.
  Spline& e;
  FieldReading<Spline, kSplineFields.size()> fields{kSplineFields};
  PointListReading control{10, e.control_points};
  PointListReading fit{11, e.fit_points};

  // Returns whether the pair belongs to the spline, not whether its value was usable. A 40 that
  // holds no real is still taken, but adds no knot.
  bool take(DxfCodePair& p) {
    if (control.take(p) || fit.take(p)) return true;
    switch (p.code) {
      case 40:
        if (p.is_real()) e.knots.push_back(p.real);
        return true;
      case 41:
        if (p.is_real()) e.weights.push_back(p.real);
        return true;
      case 70:
        if (const auto v = p.as_int16()) {
          // Bit 0 of the second flags value, once set by bit value 32, stays set.
          const std::uint32_t kept = e.spline_flags & 1u;
          e.set_dxf_flags(static_cast<std::uint16_t>(*v));
          e.spline_flags |= kept;
        }
        return true;
      default: return fields.take(e, p);
    }
  }
  // Must run once after the last pair and before the entity is boxed; it closes both point lists
  // and completes the table's fields.
  void finish() {
    control.close();
    fit.close();
    fields.finish(e);
  }
};

}  // namespace

EntityReadResult read_spline_entity(SectionReader& sr, const EntityReadInput&) {
  Spline e;
  SplineReading spline{e};
  auto ok = read_own_pairs(sr, e.common, [&](DxfCodePair& p) -> Result<PairTaken> {
    return spline.take(p) ? PairTaken::Yes : PairTaken::No;
  });
  if (!ok) return Unexpected(ok.error());
  spline.finish();
  return boxed_entity(std::move(e));
}

EntityReadResult read_helix_entity(SectionReader& sr, const EntityReadInput&) {
  Helix e;
  SplineReading spline{e.spline};
  FieldReading<Helix, kHelixFields.size()> own_fields{kHelixFields};
  bool helix_mode = false;
  auto ok = read_own_pairs(sr, e.common, [&](DxfCodePair& p) -> Result<PairTaken> {
    switch (p.code) {
      // Each subclass marker switches the mode on or off. The pair is reported as not taken, so
      // this reader only observes it.
      case 100: helix_mode = trim_unicode(p.value) == "AcDbHelix"; return PairTaken::No;
      case 280: {
        const auto v = p.as_int16();
        // Only 1 and 2 are kept and other numbers become 0; an unreadable value leaves the field
        // as it was.
        if (v) e.constraint = (*v == 1 || *v == 2) ? static_cast<std::uint8_t>(*v) : 0;
        return PairTaken::Yes;
      }
      case 290:
        if (const auto v = p.as_int16()) e.handedness = *v != 0 ? 1 : 0;
        return PairTaken::Yes;
      default: break;
    }
    // Behind the helix marker its own table goes first, because 10, 11, 12, 40, 41 and 42 are
    // spline codes too. Otherwise the radius in 40 would be added as a knot. Codes missing from
    // the helix table still fall through to the spline.
    if (helix_mode && own_fields.take(e, p)) return PairTaken::Yes;
    return spline.take(p) ? PairTaken::Yes : PairTaken::No;
  });
  if (!ok) return Unexpected(ok.error());
  spline.finish();
  own_fields.finish(e);
  return boxed_entity(std::move(e));
}

}  // namespace drevanto::io::dxf::reader
