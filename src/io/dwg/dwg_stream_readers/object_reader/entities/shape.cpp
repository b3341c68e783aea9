/*
 * Decodes a shape entity in stream order. The shape is identified by its number and style handle,
 * and stream errors are left for the caller to check.
 */
#include "io/dwg/dwg_stream_readers/object_reader/entities/entity_bodies.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/fields.hpp"

namespace drevanto::io::dwg {

ShapeBody read_shape(DwgMergedReader& r) {
  using namespace fields;
  ShapeBody out;
  out.insert_point = bd3(r);
  out.scale = bd(r);
  out.rotation = bd(r);
  out.width_factor = bd(r);
  out.oblique_angle = bd(r);
  out.thickness = bd(r);
  out.shape_number = bs(r);
  out.normal = bd3(r);
  out.style_handle = h(r);
  return out;
}

}  // namespace drevanto::io::dwg
