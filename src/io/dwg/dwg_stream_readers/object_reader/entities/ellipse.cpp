/*
 * Reads an ellipse body in stored order; unlike circle and arc, its normal is a plain bd3 and no
 * thickness is read.
 */
#include "io/dwg/dwg_stream_readers/object_reader/entities/entity_bodies.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/fields.hpp"

namespace drevanto::io::dwg {

EllipseBody read_ellipse(DwgMergedReader& r) {
  using namespace fields;
  EllipseBody out;
  out.center = bd3(r);
  out.major_axis = bd3(r);
  out.normal = bd3(r);
  out.axis_ratio = bd(r);
  out.start_angle = bd(r);
  out.end_angle = bd(r);
  return out;
}

}  // namespace drevanto::io::dwg
