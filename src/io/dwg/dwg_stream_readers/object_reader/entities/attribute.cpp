/*
 * Reads attribute and attribute-definition bodies. Both entry points share one routine for the
 * text, the optional embedded multi-line text, the tag and the flags, and the definition then adds
 * its prompt. The version gates decide which fields are consumed.
 */
#include "io/dwg/dwg_stream_readers/object_reader/entities/entity_bodies.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/fields.hpp"

namespace drevanto::io::dwg {

namespace {

void read_attribute_common(DwgMergedReader& r, DwgVersion version, DxfVersion dxf_version, AttributeBody& out) {
  using namespace fields;
  out.text = read_text(r, version);
  if (version >= DwgVersion::AC24) out.version = rc(r);
  if (dxf_version >= DxfVersion::AC1032) {
    out.attribute_type = rc(r);
    // Only types above 1 carry multi-line text; the data after it exists only for a positive size.
    if (out.attribute_type > 1) {
      out.embedded_mtext = read_embedded_mtext(r, DxfVersion::AC1032);
      const std::int16_t annotative_size = bs(r);
      if (annotative_size > 0) {
        (void)bytes(r, static_cast<std::uint64_t>(annotative_size));
        (void)h(r);
        (void)bs(r);
      }
      // Multi-line text replaces the single-line value unless it is empty.
      if (!out.embedded_mtext->text.empty()) out.text.value = out.embedded_mtext->text;
    }
  }
  out.tag = t(r);
  out.field_length = bs(r);
  out.flags = rc(r);
  if (version >= DwgVersion::AC21) out.lock_position = b(r);
}

}  // namespace

AttributeBody read_attribute_entity(DwgMergedReader& r, DwgVersion version, DxfVersion dxf_version) {
  AttributeBody out;
  read_attribute_common(r, version, dxf_version, out);
  return out;
}

AttributeBody read_attribute_definition(DwgMergedReader& r, DwgVersion version, DxfVersion dxf_version) {
  AttributeBody out;
  read_attribute_common(r, version, dxf_version, out);
  // This byte is dropped but must be consumed to reach the prompt.
  if (version >= DwgVersion::AC24) (void)fields::rc(r);
  out.prompt = fields::t(r);
  return out;
}

}  // namespace drevanto::io::dwg
