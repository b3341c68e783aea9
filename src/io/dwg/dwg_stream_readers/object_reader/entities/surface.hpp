#pragma once
// The procedural surface records (PLANESURFACE, EXTRUDEDSURFACE, LOFTEDSURFACE, REVOLVEDSURFACE,
// SWEPTSURFACE, NURBSURFACE and the generic SURFACE): modeler data, isoline counts, then the data
// of the kind. Curves kept inside these records (and inside solid-history nodes) are copied out
// as their DWG bits.
#include <cstdint>
#include <optional>

#include "entities/surface.hpp"
#include "io/dwg/dwg_stream_readers/merged_reader.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/entities/acis.hpp"
#include "io/dwg/dwg_version/dwg_version.hpp"
#include "types/dxf_version.hpp"

namespace drevanto::io::dwg {

struct SurfaceData {
  ModelerData modeler;
  std::uint16_t class_version = 1;  // not stored in the record
  std::uint16_t u_isolines = 0;
  std::uint16_t v_isolines = 0;
  // The generic and plane kinds carry none.
  entities::SurfaceParameters parameters;
};

SurfaceData read_surface(DwgMergedReader& r, DwgVersion family, DxfVersion release, bool has_ds_data,
                         entities::SurfaceKind kind);

// Sixteen BD filling the matrix column by column: value k is row k mod 4, column k div 4.
entities::Matrix16 read_transform_matrix(DwgMergedReader& r);
entities::SweepOptions read_sweep_options(DwgMergedReader& r);
// A profile, path or guide curve: BL type value, then a modeler body (15, 16) or a bit count and
// that many bits of an entity body. None when the bits cannot be taken.
std::optional<entities::EmbeddedEntity> read_surface_profile(DwgMergedReader& r, DwgVersion family,
                                                             DxfVersion release);

}  // namespace drevanto::io::dwg
