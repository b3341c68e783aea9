/*
 * Writes the ACIS model part of an entity to the main bit stream: the model as SAT text or SAB
 * bytes, then the wireframe, an optional second payload, materials and revision data. The release
 * decides the form of the model and which trailing parts exist. Every part goes through the same
 * bit writer, so the order of the calls is the stored layout. Presence bits and counts precede
 * what they announce and must agree with it.
 */
#include "io/dwg/dwg_stream_writers/acis_writer.hpp"

#include <optional>
#include <string>
#include <utility>

#include "entities/acis/parser.hpp"
#include "entities/acis/sab_reader.hpp"
#include "entities/acis/sab_writer.hpp"
#include "entities/acis/writer.hpp"

namespace drevanto::io::dwg {

namespace {

constexpr std::int16_t kAcisSatForm = 1;
constexpr std::int16_t kAcisSabForm = 2;
// The material handle's reference code in the main stream.
constexpr std::uint8_t kAcisMaterialHandleCode = 5;

bool acis_has_data(const entities::AcisData& a) { return !a.sat_text.empty() || !a.sab_data.empty(); }

std::int32_t acis_count(std::size_t n) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(n)); }

// The SAT text a SAT-form payload carries: its own text, else its SAB bytes as text, else nothing.
std::string acis_text_of(const entities::AcisData& a) {
  if (!a.sat_text.empty()) return a.sat_text;
  if (a.sab_data.empty()) return {};
  // SAB bytes that can't be read give an empty text rather than an error.
  auto read = entities::acis::SabReader::read_with_consumed(a.sab_data);
  return read ? entities::acis::SatWriter::write(read->document) : std::string();
}

// Releases 13/14 and 2000 take ACIS 4.0 text: a 7.0 header is written down to 4.0.
std::string acis_text_for_release(std::string text, DwgVersion family) {
  if (family != DwgVersion::AC12 && family != DwgVersion::AC15) return text;
  auto doc = entities::acis::SatParser::parse(text);
  // Text that does not parse goes out unchanged; the header is touched only for exactly 7.0 with
  // point version 0.
  if (!doc) return text;
  entities::acis::SatHeader& h = doc->header;
  if (h.major_version != 7 || h.minor_version != 0 || h.point_version != 0) return text;
  h.major_version = 4;
  return entities::acis::SatWriter::write(*doc);
}

void write_acis_sat_blocks(DwgBitWriter& m, const std::vector<std::uint8_t>& bytes) {
  m.write_bit_long(acis_count(bytes.size()));
  m.write_bytes(bytes);
  // The whole text goes as a single block; this zero length ends the block list.
  m.write_bit_long(0);
}

void write_acis_wire_list(DwgObjectWriter& w, std::span<const entities::Wire> wires) {
  DwgBitWriter& m = w.streams().main;
  m.write_bit_long(acis_count(wires.size()));
  for (const entities::Wire& wire : wires) write_acis_wire(w, wire);
}

}  // namespace

std::vector<std::uint8_t> encode_modeler_sat_text(std::string_view text) {
  const std::string stripped = entities::AcisData::strip_sat_terminator(text);
  std::vector<std::uint8_t> out;
  // The extra sixteenth leaves room for the carriage returns added below.
  out.reserve(stripped.size() + stripped.size() / 16);
  for (const char ch : stripped) {
    const auto c = static_cast<std::uint8_t>(ch);
    if (c == '\n') {
      out.push_back('\r');
      out.push_back('\n');
    } else {
      // Printable characters are mirrored within 33 to 126: 'A' (65) becomes 94, and 94 maps back
      // to 65. Spaces, control characters and bytes above 126 pass through as they are.
      out.push_back(c >= 33 && c <= 126 ? static_cast<std::uint8_t>(159 - c) : c);
    }
  }
  return out;
}

void write_acis_data(DwgObjectWriter& w, const Vector3& point, const entities::AcisData& payload,
                     std::span<const entities::Wire> wires, std::span<const entities::Silhouette> silhouettes) {
  // From release 2004 the model goes as SAB: SAT text that parses is converted.
  if (w.dwg_version() >= DwgVersion::AC18 && !payload.is_sab && !payload.sat_text.empty()) {
    if (auto doc = entities::acis::SatParser::parse(payload.sat_text)) {
      if (auto sab = entities::acis::SabWriter::write(*doc)) {
        entities::AcisData binary = payload;
        binary.is_sab = true;
        binary.version = 2;
        binary.sab_data = std::move(*sab);
        // Recurses once at most, since is_sab is now set and this branch is not taken again. The
        // copy keeps the materials, second payload, wireframe flags and revision of the original.
        write_acis_data(w, point, binary, wires, silhouettes);
        return;
      }
    }
  }

  DwgBitWriter& m = w.streams().main;
  const bool empty = !acis_has_data(payload);
  m.write_bit(empty);
  // Remembers which form was really written, because the material list further down depends on it.
  bool wrote_sab = false;
  if (!empty) {
    m.write_bit(!payload.is_sab);
    if (payload.is_sab && !payload.sab_data.empty()) {
      m.write_bit_short(kAcisSabForm);
      m.write_bytes(payload.sab_for_save());
      wrote_sab = true;
    } else {
      m.write_bit_short(kAcisSatForm);
      write_acis_sat_blocks(m, encode_modeler_sat_text(acis_text_for_release(acis_text_of(payload), w.dwg_version())));
    }
  }

  write_acis_wireframe(w, point, payload, wires, silhouettes);

  // The bit is inverted: true says that no second payload follows.
  m.write_bit(!payload.second_payload.has_value());
  if (payload.second_payload) write_acis_payload_block(w, *payload.second_payload);

  if (w.dwg_version() >= DwgVersion::AC21) {
    // Materials accompany a SAB model only; for SAT or an empty model a zero count still holds
    // their place.
    if (wrote_sab) {
      m.write_bit_long(acis_count(payload.materials.size()));
      for (const entities::AcisMaterial& mat : payload.materials) {
        m.write_bit_long(mat.array_index);
        m.write_bit_long(mat.material_id);
        m.write_handle(kAcisMaterialHandleCode, mat.material_handle);
      }
    } else {
      m.write_bit_long(0);
    }
  }

  if (w.dxf_version() >= DxfVersion::AC1027) write_acis_revision(w, payload.revision);
}

void write_acis_wireframe(DwgObjectWriter& w, const Vector3& point, const entities::AcisData& payload,
                          std::span<const entities::Wire> wires, std::span<const entities::Silhouette> silhouettes) {
  DwgBitWriter& m = w.streams().main;
  const bool r2013 = w.dxf_version() >= DxfVersion::AC1027;
  const bool has_point = point != Vector3{};
  // Before AC1027 a model alone is enough to call for the wireframe block; from then on it takes a
  // point, wires, or a flag or value kept in the payload.
  const bool present = payload.dwg_flag_1 || (acis_has_data(payload) && !r2013) || has_point || !wires.empty() ||
                       payload.dwg_value != 0;
  if (!present) {
    // Silhouettes alone still need the block. With none, this single false bit is all that is
    // written.
    m.write_bit(!silhouettes.empty());
    if (silhouettes.empty()) return;
  } else {
    m.write_bit(true);
  }

  // The stored flag can force out a zero point, just as dwg_flag_3 below can force out an empty
  // wire list.
  const bool write_point = payload.dwg_flag_2 || has_point;
  m.write_bit(write_point);
  if (write_point) m.write_3bit_double(point);
  m.write_bit_long(payload.dwg_value);
  const bool write_wires = payload.dwg_flag_3 || !wires.empty();
  m.write_bit(write_wires);
  if (write_wires) write_acis_wire_list(w, wires);

  m.write_bit_long(acis_count(silhouettes.size()));
  for (const entities::Silhouette& s : silhouettes) {
    // The viewport id widens to 64 bits from AC1027 on; earlier releases get its low 32 bits.
    if (r2013) m.write_bit_long_long(static_cast<std::uint64_t>(s.viewport_id));
    else m.write_bit_long(static_cast<std::int32_t>(s.viewport_id));
    m.write_3bit_double(s.target);
    m.write_3bit_double(s.view_direction);
    m.write_3bit_double(s.up_direction);
    m.write_bit(s.perspective);
    const bool own_wires = s.has_wires || !s.wires.empty();
    m.write_bit(own_wires);
    if (own_wires) write_acis_wire_list(w, s.wires);
  }
}

void write_acis_wire(DwgObjectWriter& w, const entities::Wire& wire) {
  DwgBitWriter& m = w.streams().main;
  m.write_byte(wire.wire_type);
  m.write_bit_long(wire.selection_marker);
  // 256 is the ByLayer index. A colour that is neither indexed nor ByBlock is written as 256 too.
  std::int16_t colour = 256;
  if (wire.color.kind() == Color::Kind::Index) colour = wire.color.palette_index();
  else if (wire.color.kind() == Color::Kind::ByBlock) colour = 0;
  m.write_bit_short(colour);
  m.write_bit_long(wire.acis_index);
  m.write_bit_long(acis_count(wire.points.size()));
  for (const Vector3& p : wire.points) m.write_3bit_double(p);
  m.write_bit(wire.transform_present);
  // A wire without a transform ends at its presence bit; the axes, translation, scale and three
  // flags follow only when it is set.
  if (!wire.transform_present) return;
  const entities::WireTransform& t = wire.transform.value_or_empty();
  m.write_3bit_double(t.x_axis);
  m.write_3bit_double(t.y_axis);
  m.write_3bit_double(t.z_axis);
  m.write_3bit_double(t.translation);
  m.write_3bit_double(t.scale);
  m.write_bit(t.has_rotation);
  m.write_bit(t.has_reflection);
  m.write_bit(t.has_shear);
}

void write_acis_payload_block(DwgObjectWriter& w, const entities::AcisSecondPayload& payload) {
  DwgBitWriter& m = w.streams().main;
  // Stands where the main payload has its empty bit, so the block always counts as holding data,
  // even with an empty text.
  m.write_bit(false);
  if (payload.is_sab && !payload.sab_data.empty()) {
    m.write_bit_short(kAcisSabForm);
    m.write_bytes(payload.sab_data);
    return;
  }
  m.write_bit_short(kAcisSatForm);
  // No line-end or version change here: the mapping of every byte from 33 up, modulo 256.
  const std::string stripped = entities::AcisData::strip_sat_terminator(payload.sat_text);
  std::vector<std::uint8_t> bytes(stripped.size());
  for (std::size_t i = 0; i < stripped.size(); ++i) {
    const auto c = static_cast<std::uint8_t>(stripped[i]);
    // There is no upper limit here, so high bytes wrap: 200 gives 159 - 200 = -41, stored as 215.
    // The main payload's text leaves such a byte alone.
    bytes[i] = c >= 33 ? static_cast<std::uint8_t>(159 - c) : c;
  }
  write_acis_sat_blocks(m, bytes);
}

void write_acis_revision(DwgObjectWriter& w, const entities::AcisRevision& revision) {
  DwgBitWriter& m = w.streams().main;
  // The bit only records whether there is a GUID; the fields after it are written either way.
  m.write_bit(revision.has_guid);
  m.write_bit_long(revision.major);
  m.write_bit_short(static_cast<std::int16_t>(revision.minor1));
  m.write_bit_short(static_cast<std::int16_t>(revision.minor2));
  m.write_bytes(revision.bytes);
  m.write_bit_long(revision.end_marker);
}

}  // namespace drevanto::io::dwg
