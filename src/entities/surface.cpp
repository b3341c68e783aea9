/*
 * Translates between surface kinds and DXF record names through one table indexed by the kind's
 * numeric value, and builds surfaces whose parameter record matches their kind.
 */
#include "entities/surface.hpp"

#include <array>
#include <string>

namespace drevanto::entities {

namespace {

// The order must follow the values of SurfaceKind, because both lookups cast between kind and
// index.
constexpr std::array<std::string_view, 7> kSurfaceNames = {
    "SURFACE", "PLANESURFACE", "EXTRUDEDSURFACE", "LOFTEDSURFACE", "REVOLVEDSURFACE", "SWEPTSURFACE", "NURBSURFACE"};

}  // namespace

std::string_view surface_dxf_name(SurfaceKind kind) {
  const auto i = static_cast<std::size_t>(kind);
  return i < kSurfaceNames.size() ? kSurfaceNames[i] : kSurfaceNames[0];
}

SurfaceKind surface_kind_from_dxf_name(std::string_view name) {
  std::string upper(name);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  // Starts at 1 because "SURFACE" needs no test: it ends in the Generic fallback like an unknown
  // name.
  for (std::size_t i = 1; i < kSurfaceNames.size(); ++i)
    if (upper == kSurfaceNames[i]) return static_cast<SurfaceKind>(i);
  return SurfaceKind::Generic;
}

Surface Surface::make(SurfaceKind kind) {
  Surface s;
  s.surface_kind = kind;
  switch (kind) {
    // These kinds keep the variant's default, std::monostate.
    case SurfaceKind::Generic:
    case SurfaceKind::Planar:
      break;
    case SurfaceKind::Extruded: s.parameters = ExtrudedSurfaceParameters{}; break;
    case SurfaceKind::Lofted: s.parameters = LoftedSurfaceParameters{}; break;
    case SurfaceKind::Revolved: s.parameters = RevolvedSurfaceParameters{}; break;
    case SurfaceKind::Swept: s.parameters = SweptSurfaceParameters{}; break;
    case SurfaceKind::Nurbs: s.parameters = NurbsSurfaceParameters{}; break;
  }
  return s;
}

}  // namespace drevanto::entities
