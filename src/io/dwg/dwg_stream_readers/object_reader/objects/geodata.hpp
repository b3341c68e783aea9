#pragma once
#include "io/dwg/dwg_stream_readers/merged_reader.hpp"
#include "objects/render_objects.hpp"

namespace drevanto::io::dwg {

// Every field of both geodata layouts; the object record carries them all.
using GeoLocationData = objects::GeoData;

// Mesh lists are read up to this many items each; a longer list ends the record there.
inline constexpr std::int64_t kGeoDataMeshCap = 50000;

// The body of a GEODATA record. Class version 1 has a layout of its own; any other value reads
// the second layout.
GeoLocationData read_geodata(DwgMergedReader& reader);

}  // namespace drevanto::io::dwg
