#include <algorithm>

#include "io/dwg/dwg_stream_readers/object_reader/entities/raster_bodies.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/fields.hpp"

namespace drevanto::io::dwg {

namespace {

// Least bits of the three counts after the face list, and of one BL entry of it.
constexpr std::int64_t kCountsAfterFacesBits = 6;
constexpr std::int64_t kFaceEntryBits = 2;

// Room to reserve for `count` items of at least `item_bits` each: never more than the main data
// left can hold, so a count that passed the record-wide check still cannot claim memory.
std::size_t reservable(const DwgMergedReader& r, std::int64_t count, std::int64_t item_bits) {
  return static_cast<std::size_t>(std::min(count, r.main_remaining_bits() / item_bits));
}

void read_face_list(DwgMergedReader& r, std::int64_t size, MeshBody& out) {
  using namespace fields;
  const auto vertex_count = static_cast<std::int64_t>(out.vertices.size());
  std::size_t stored_indices = 0;
  std::int64_t p = 0;
  while (p < size) {
    if (r.any_error()) return;
    const std::int64_t n = bl(r);
    const std::int64_t left = size - p - 1;
    if (n < 0 || n > left) {
      // The count runs past the list: its remaining entries are consumed and the list ends.
      for (std::int64_t i = 0; i < left && !r.any_error(); ++i) (void)bl(r);
      return;
    }
    const bool shape_ok = n >= 3 && n <= vertex_count;
    const bool room = out.faces.size() < kMeshMaxFaces &&
                      stored_indices + static_cast<std::size_t>(n) <= kMeshMaxFaceIndices;
    if (n > 0 && (!shape_ok || !room)) {
      for (std::int64_t i = 0; i < n && !r.any_error(); ++i) (void)bl(r);
    } else if (n > 0) {
      std::vector<std::int32_t> face;
      reserve_list(r, face, n);
      bool in_range = true;
      for (std::int64_t i = 0; i < n; ++i) {
        const std::int32_t index = bl(r);
        in_range = in_range && index >= 0 && index < vertex_count;
        face.push_back(index);
      }
      if (in_range && !r.any_error()) {
        stored_indices += face.size();
        out.faces.push_back(std::move(face));
      }
    }
    p += n + 1;
  }
}

}  // namespace

MeshBody read_mesh(DwgMergedReader& r) {
  using namespace fields;
  MeshBody out;
  out.version = static_cast<std::uint16_t>(bs(r));
  out.blend_crease = b(r);
  out.subdivision_level = bl(r);

  const std::int64_t vertex_count = r.read_array_count();
  out.vertices.reserve(reservable(r, vertex_count, 6));
  for (std::int64_t i = 0; i < vertex_count && !r.any_error(); ++i) out.vertices.push_back(bd3(r));

  const std::int64_t face_list_size = bl(r);
  const std::int64_t m = r.main_remaining_bits();
  if (face_list_size < 0 || (m - kCountsAfterFacesBits) / kFaceEntryBits < face_list_size) {
    r.main().record_error(raster_messages::kMeshFaceCount);
  } else {
    read_face_list(r, face_list_size, out);
  }

  const std::int64_t edge_count = r.read_array_count();
  out.edges.reserve(reservable(r, edge_count, 4));
  for (std::int64_t i = 0; i < edge_count && !r.any_error(); ++i) {
    const std::int32_t first = bl(r);
    const std::int32_t second = bl(r);
    out.edges.emplace_back(first, second);
  }

  const std::int64_t crease_count = r.read_array_count();
  out.creases.reserve(reservable(r, crease_count, 2));
  for (std::int64_t i = 0; i < crease_count && !r.any_error(); ++i) out.creases.push_back(bd(r));

  out.trailing_count = bl(r);
  return out;
}

}  // namespace drevanto::io::dwg
