#pragma once
// Decoded bodies of the subdivision mesh, the raster image and wipeout, and the PDF, DWF and DGN
// underlay records. Like every body reader, they never fail on their own: problems stay in the
// reader's error slots for the caller to check once the record is done.
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "io/dwg/dwg_stream_readers/merged_reader.hpp"
#include "io/dwg/dwg_version/dwg_version.hpp"
#include "types/geometry.hpp"
#include "types/handle.hpp"

namespace drevanto::io::dwg {

namespace raster_messages {
inline constexpr std::string_view kMeshFaceCount = "MESH face count exceeds remaining main data";
}  // namespace raster_messages

// What one record may hold of faces, whatever its counts say.
inline constexpr std::size_t kMeshMaxFaces = 250'000;
inline constexpr std::size_t kMeshMaxFaceIndices = 1'000'000;

struct MeshBody {
  std::uint16_t version = 0;
  bool blend_crease = false;
  std::int32_t subdivision_level = 0;
  std::vector<Vector3> vertices;
  // Only the faces whose counts and indices passed the checks, in stream order.
  std::vector<std::vector<std::int32_t>> faces;
  std::vector<std::pair<std::int32_t, std::int32_t>> edges;
  std::vector<double> creases;
  std::int32_t trailing_count = 0;
};

// IMAGE and WIPEOUT.
struct RasterImageData {
  std::int32_t class_version = 0;
  Vector3 insertion_point;
  Vector3 u_vector;
  Vector3 v_vector;
  Vector2 image_size;
  std::uint16_t display_flags = 0;
  bool clipping = false;
  std::uint8_t brightness = 0;
  std::uint8_t contrast = 0;
  std::uint8_t fade = 0;
  bool clip_mode = false;
  std::int16_t clip_boundary_type = 0;
  std::vector<Vector2> clip_vertices;
  Handle image_def_handle = 0;
  Handle image_def_reactor_handle = 0;
};

// PDFUNDERLAY, DWFUNDERLAY and DGNUNDERLAY, members in stream order but for the rotation, which
// the record holds before the scale factors.
struct UnderlayData {
  Vector3 normal;
  Vector3 insertion_point;
  Vector3 scale;
  double rotation = 0.0;
  std::uint8_t underlay_flags = 0;
  std::uint8_t contrast = 0;
  std::uint8_t fade = 0;
  Handle definition_handle = 0;
  std::vector<Vector2> clip_vertices;
};

// The same layout in every release.
MeshBody read_mesh(DwgMergedReader& reader);
// The clip mode exists from release 2010 on.
RasterImageData read_raster_image(DwgMergedReader& reader, DwgVersion version);
UnderlayData read_underlay(DwgMergedReader& reader);

}  // namespace drevanto::io::dwg
