/*
 * Decodes the modeler part of solid-like records into ModelerData and converts that into the
 * entity model's AcisData. One reader holds the field order, and three entry points set its flags
 * for plain entities, history nodes and bit windows inside another record. SAT payloads come as
 * size-prefixed blocks that are joined and mapped to text. SAB payloads are read without a stored
 * size, so the SAB parser measures them and the main stream is then placed behind the bytes used.
 * Later fields have no markers of their own, so a read too many or too few shifts everything after
 * it.
 */
#include "io/dwg/dwg_stream_readers/object_reader/entities/acis.hpp"

#include <algorithm>
#include <limits>
#include <span>
#include <string_view>

#include "entities/acis/sab_reader.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/fields.hpp"
#include "types/utf8.hpp"

namespace drevanto::io::dwg {

namespace {

using namespace fields;

// Smallest encodings of the repeated items, for bounding a reservation by the bits left.
constexpr std::int64_t kMinWireBits = 17;        // RC, BL, BS, BL, BL, B
// 2 bits for the shortest BL, 3 x 6 for the points and 2 for the flags make 22.
constexpr std::int64_t kMinSilhouetteBits = 22;  // BL, three 3BD, two B
constexpr std::int64_t kMinMaterialBits = 12;    // BL, BL, handle

// The count comes from the file, so it only caps the reservation. A count of a million with 1700
// bits left and 17 bits per item reserves about 100; zero or negative counts reserve nothing.
template <typename T>
void reserve_bounded(DwgMergedReader& r, std::vector<T>& v, std::int64_t count, std::int64_t min_bits) {
  if (count <= 0) return;
  v.reserve(static_cast<std::size_t>(std::min(count, items_that_fit(r, {.main = min_bits}))));
}

std::vector<entities::Wire> read_wires(DwgMergedReader& r) {
  std::vector<entities::Wire> out;
  const std::int64_t count = r.read_array_count();
  reserve_bounded(r, out, count, kMinWireBits);
  // Stopping at the first error keeps a bad count from appending empty wires; the wire being read
  // at that moment is still added.
  for (std::int64_t i = 0; i < count && !r.any_error(); ++i) out.push_back(read_wire(r));
  return out;
}

// The SAB bytes of `n` whole bytes from the current position, measured by the SAB parser.
struct SabTake {
  std::vector<std::uint8_t> bytes;
  std::optional<std::size_t> consumed;  // none when the parser rejects them
};

// The read moves the stream over all `n` bytes whatever the parser finds, so callers note the
// start first and reposition to start + 8 * consumed. With `n` of zero or less nothing is read and
// `consumed` stays none, as for a rejected payload.
SabTake take_sab(DwgMergedReader& r, std::int64_t n) {
  SabTake out;
  if (n <= 0) return out;
  out.bytes = r.main().read_bytes(static_cast<std::uint64_t>(n));
  if (auto m = entities::acis::SabReader::measure(out.bytes)) out.consumed = *m;
  return out;
}

// Whole bytes the main stream can still give; a payload never runs past the stream's limit.
std::int64_t clamp_to_main(DwgMergedReader& r, std::int64_t bytes) {
  // The division drops a partial byte: 30 bits left allow 3 bytes.
  return std::min(bytes, r.main().remaining_bits() / 8);
}

entities::Silhouette read_silhouette(DwgMergedReader& r, DxfVersion release) {
  entities::Silhouette s;
  // The id is a BLL from AC1027 and a BL before; the wrong width would misplace the vectors that
  // follow.
  s.viewport_id = release >= DxfVersion::AC1027 ? static_cast<std::int64_t>(r.main().read_bit_long_long())
                                                : static_cast<std::int64_t>(bl(r));
  s.target = bd3(r);
  s.view_direction = bd3(r);
  s.up_direction = bd3(r);
  s.perspective = b(r);
  s.has_wires = b(r);
  if (s.has_wires) s.wires = read_wires(r);
  return s;
}

}  // namespace

std::string decode_modeler_sat_bytes(const std::vector<std::uint8_t>& bytes) {
  std::string mapped(bytes.size(), '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const std::uint8_t c = bytes[i];
    // Control characters and the space stay as they are, the rest is mirrored around 159: a stored
    // 94 becomes 65, 'A', and 65 becomes 94. Above 159 the difference wraps modulo 256, so 200
    // becomes 215.
    mapped[i] = static_cast<char>(c < 33 ? c : static_cast<std::uint8_t>(159 - c));
  }
  std::string text;
  // Valid text is moved over as it is; only invalid text is rebuilt one code point at a time.
  if (utf8::is_valid(mapped)) {
    text = std::move(mapped);
  } else {
    text.reserve(mapped.size());
    std::size_t pos = 0;
    while (pos < mapped.size()) utf8::append(text, utf8::next(mapped, pos));
  }
  return entities::AcisData::strip_sat_terminator(text);
}

entities::Wire read_wire(DwgMergedReader& r) {
  entities::Wire w;
  const std::uint8_t type = rc(r);
  // Types of 5 and above become 0 instead of failing the record.
  w.wire_type = type < 5 ? type : 0;
  w.selection_marker = bl(r);
  const std::int16_t color = bs(r);
  // The low byte names the palette entry; a number whose low byte is 0 (512, 768, ...) has none,
  // and palette index 0 would be written as by block, so it takes the general colour-number rule.
  const auto low = static_cast<std::uint8_t>(color & 0xFF);
  // For example 261 (0x105) has low byte 5 and gives palette index 5, while 512 goes to the
  // general rule whole.
  w.color = low != 0 ? Color::index(low) : Color::from_index(color);
  w.acis_index = bl(r);
  const std::int64_t count = r.read_array_count();
  reserve_bounded(r, w.points, count, fields::least::kBD3);
  for (std::int64_t i = 0; i < count && !r.any_error(); ++i) w.points.push_back(bd3(r));
  w.transform_present = b(r);
  if (w.transform_present) {
    entities::WireTransform& t = w.transform.emplace();
    t.x_axis = bd3(r);
    t.y_axis = bd3(r);
    t.z_axis = bd3(r);
    t.translation = bd3(r);
    t.scale = bd3(r);
    t.has_rotation = b(r);
    t.has_reflection = b(r);
    t.has_shear = b(r);
  }
  return w;
}

// Strings and vectors are moved out, so `m` must not be used for its contents afterwards.
entities::AcisData acis_from_modeler_data(ModelerData&& m) {
  entities::AcisData a;
  a.sat_text = std::move(m.sat_text);
  a.sab_data = std::move(m.sab_data);
  a.materials = std::move(m.materials);
  a.wires = std::move(m.wires);
  a.silhouettes = std::move(m.silhouettes);
  // The format byte is the binary flag; the entity's marker is that byte plus one (1 SAT, 2 SAB).
  a.is_sab = m.is_binary;
  // A body without a payload gets 1 and empty text; an R2013+ body kept in the data store gets 2
  // and no bytes.
  a.version = static_cast<std::uint8_t>(m.is_binary ? 2 : 1);
  a.dwg_point = m.point;
  a.dwg_value = m.isoline_count;
  a.dwg_flag_1 = m.wireframe_present;
  a.dwg_flag_2 = m.point_present;
  a.dwg_flag_3 = m.isolines_present;
  a.dwg_flag_4 = m.trailing_empty;
  if (m.trailing_acis) {
    entities::AcisData& t = *m.trailing_acis;
    // Only the payload and its format flag are carried over from the nested data.
    a.second_payload = entities::AcisSecondPayload{std::move(t.sat_text), std::move(t.sab_data), t.is_sab};
  }
  a.revision = {m.has_revision_guid, m.revision_major, m.revision_minor1, m.revision_minor2, m.revision_bytes,
                m.end_marker};
  return a;
}

std::optional<entities::AcisData> read_acis_data_blocks(DwgMergedReader& r, bool windowed,
                                                        std::int64_t window_end_bit) {
  DwgBitReader& m = r.main();
  const std::int64_t start = m.position_in_bits();
  const auto give_up = [&]() -> std::optional<entities::AcisData> {
    m.set_position_in_bits(start);
    return std::nullopt;
  };
  (void)b(r);
  const std::int16_t version = bs(r);
  entities::AcisData out;
  if (version == 1) {
    std::vector<std::uint8_t> bytes;
    for (;;) {
      const std::int32_t size = bl(r);
      if (size == 0) break;
      // Checked before the read, so a bad size cannot ask for a huge block. With 60 bits up to the
      // end, 7 bytes are available and a size of 8 is refused.
      const std::int64_t available =
          windowed ? std::max<std::int64_t>(0, window_end_bit - m.position_in_bits()) / 8 : r.main_remaining_bits() / 8;
      if (size < 0 || size > available || m.has_error()) return give_up();
      const std::vector<std::uint8_t> block = m.read_bytes(static_cast<std::uint64_t>(size));
      if (m.has_error()) return give_up();
      bytes.insert(bytes.end(), block.begin(), block.end());
    }
    // An empty block chain is a failure here, whereas read_modeler_data accepts one as empty text.
    if (bytes.empty() || m.has_error()) return give_up();
    out.sat_text = decode_modeler_sat_bytes(bytes);
    out.version = 1;
    out.is_sab = false;
    return out;
  }
  if (version == 2) {
    const std::int64_t p = m.position_in_bits();
    // Without a window the handle stream marks the furthest end; the parser then finds the real
    // one.
    const std::int64_t end = windowed ? window_end_bit : r.handle_start_bit();
    const std::int64_t n = clamp_to_main(r, std::max<std::int64_t>(0, end - p) / 8);
    SabTake take = take_sab(r, n);
    if (m.has_error() || !take.consumed || *take.consumed > take.bytes.size()) return give_up();
    take.bytes.resize(*take.consumed);
    m.set_position_in_bits(p + 8 * static_cast<std::int64_t>(*take.consumed));
    out.sab_data = std::move(take.bytes);
    out.version = 2;
    out.is_sab = true;
    return out;
  }
  return give_up();
}

// The order is payload, wireframe, closing flag with an optional second payload, materials,
// revision. `family` gates the R2007 parts and `release` the R2013 parts, so the two have to
// describe the same drawing.
std::optional<ModelerData> read_modeler_data(DwgMergedReader& r, DwgVersion family, DxfVersion release,
                                             bool has_ds_data, bool read_trailing_payload, bool force_empty_flag,
                                             bool windowed, std::int64_t window_end_bit) {
  DwgBitReader& m = r.main();
  const bool r2013 = release >= DxfVersion::AC1027;
  const bool r2007 = family >= DwgVersion::AC21;
  ModelerData out;

  // From R2013 the flag is not stored unless forced: it follows from `has_ds_data`, and a body
  // without store data counts as empty, so no inline payload is read.
  out.acis_empty = r2013 && !force_empty_flag ? !has_ds_data : b(r);
  if (r2013 && has_ds_data) {
    // The payload lives in the drawing's data store, not in the record.
    out.modeler_version = 2;
    out.is_binary = true;
  }

  if (!has_ds_data && !out.acis_empty) {
    (void)b(r);
    out.modeler_version = static_cast<std::uint16_t>(bs(r));
    // In a window the version doubles as a validity test; elsewhere any value but 1 is read as
    // SAB.
    if (windowed && out.modeler_version != 1 && out.modeler_version != 2) return std::nullopt;
    if (out.modeler_version == 1) {
      std::vector<std::uint8_t> bytes;
      for (;;) {
        const std::int32_t size = bl(r);
        if (windowed) {
          const std::int64_t pos = m.position_in_bits();
          // This returns before the count check below, which would leave an error in the stream.
          if (size < 0 || pos > window_end_bit || size > (window_end_bit - pos) / 8) return std::nullopt;
        }
        // A refused size ends the blocks with the count error left in the stream.
        const std::int64_t n = r.validate_item_count(size, 8);
        if (n == 0) break;
        const std::vector<std::uint8_t> block = m.read_bytes(static_cast<std::uint64_t>(n));
        // The failed block is dropped, but the blocks before it are still decoded.
        if (m.has_error()) break;
        bytes.insert(bytes.end(), block.begin(), block.end());
      }
      out.sat_text = decode_modeler_sat_bytes(bytes);
      out.modeler_version = 1;
      out.is_binary = false;
    } else {
      const std::int64_t p = m.position_in_bits();
      if (windowed) {
        if (window_end_bit < p) return std::nullopt;
        SabTake take = take_sab(r, clamp_to_main(r, (window_end_bit - p) / 8));
        if (!take.consumed || *take.consumed == 0 || *take.consumed > take.bytes.size()) return std::nullopt;
        take.bytes.resize(*take.consumed);
        m.set_position_in_bits(p + 8 * static_cast<std::int64_t>(*take.consumed));
        out.sab_data = std::move(take.bytes);
      } else if (!r2007) {
        // The candidate is all that is left of the main data, so the measured size alone tells
        // where the wireframe fields begin.
        SabTake take = take_sab(r, r.main_remaining_bits() / 8);
        if (take.consumed) {
          take.bytes.resize(*take.consumed);
          m.set_position_in_bits(p + 8 * static_cast<std::int64_t>(*take.consumed));
        }
        // A rejected payload is kept whole and the reader stays behind it.
        out.sab_data = std::move(take.bytes);
      } else {
        // The last bit before the handle stream is the text-stream flag.
        const std::int64_t n = clamp_to_main(r, std::max<std::int64_t>(0, r.handle_start_bit() - p - 1) / 8);
        SabTake take = take_sab(r, n);
        const std::size_t taken = take.bytes.size();
        // A rejected payload counts as fully consumed, so it is kept whole and the early return
        // below leaves the later fields at their defaults.
        const std::size_t consumed = take.consumed ? std::min(*take.consumed, taken) : taken;
        take.bytes.resize(consumed);
        m.set_position_in_bits(p + 8 * static_cast<std::int64_t>(consumed));
        out.sab_data = std::move(take.bytes);
        out.is_binary = true;
        // A payload that fills the record leaves nothing behind it.
        if (consumed == taken) return out;
      }
      out.is_binary = true;
    }
  }

  out.wireframe_present = b(r);
  if (out.wireframe_present) {
    out.point_present = b(r);
    if (out.point_present) out.point = bd3(r);
    // Stored whether or not a point is present.
    out.isoline_count = bl(r);
    out.isolines_present = b(r);
    if (out.isolines_present) out.wires = read_wires(r);
    const std::int64_t count = r.read_array_count();
    reserve_bounded(r, out.silhouettes, count, kMinSilhouetteBits);
    for (std::int64_t i = 0; i < count && !r.any_error(); ++i) out.silhouettes.push_back(read_silhouette(r, release));
  }

  // An R2013+ record without wireframe data, outside a window, has no such bit; false is assumed
  // and nothing is consumed.
  out.trailing_empty = !out.wireframe_present && r2013 && !windowed ? false : b(r);
  // A malformed second payload is not fatal: the call puts the main stream back and reading goes
  // on from there.
  if (read_trailing_payload && !out.trailing_empty)
    out.trailing_acis = read_acis_data_blocks(r, windowed, window_end_bit);

  if (r2007) {
    // The material list follows only an inline SAB body; otherwise a single BL is consumed and
    // dropped. The version is compared as signed, so 0xFFFF counts as -1 and lands here.
    if (has_ds_data || static_cast<std::int16_t>(out.modeler_version) <= 1) {
      (void)bl(r);
    } else {
      const std::int64_t count = r.read_array_count();
      reserve_bounded(r, out.materials, count, kMinMaterialBits);
      for (std::int64_t i = 0; i < count && !r.any_error(); ++i) {
        entities::AcisMaterial mat;
        mat.array_index = bl(r);
        mat.material_id = bl(r);
        // Inside a window the handles sit in the main data among the other fields.
        mat.material_handle = windowed ? r.read_main_handle() : r.read_handle();
        out.materials.push_back(mat);
      }
    }
  }

  if (r2013) {
    out.has_revision_guid = b(r);
    out.revision_major = bl(r);
    out.revision_minor1 = static_cast<std::uint16_t>(bs(r));
    out.revision_minor2 = static_cast<std::uint16_t>(bs(r));
    // One check covers all eight unchecked reads; when bits are short, the bytes stay zero.
    if (m.require_bits(64))
      for (auto& byte : out.revision_bytes) byte = m.read_byte_unchecked();
    out.end_marker = bl(r);
  }

  // The field reads above are not each held to the window, so an overrun is caught here.
  if (windowed && m.position_in_bits() > window_end_bit) return std::nullopt;
  return out;
}

ModelerData read_acis_entity(DwgMergedReader& r, DwgVersion family, DxfVersion release, bool has_ds_data) {
  auto out = read_modeler_data(r, family, release, has_ds_data, false, false, false, 0);
  // The final 0 is never looked at, as each use of the window end depends on `windowed`.
  if (!out) {
    r.main().record_error("database ACIS decoding retains unrecognized legacy payloads");
    return {};
  }
  return std::move(*out);
}

ModelerData read_history_modeler_data(DwgMergedReader& r, DwgVersion family, DxfVersion release) {
  // With no data store and a forced flag, the payload is read inline for R2013+ too.
  auto out = read_modeler_data(r, family, release, false, false, true, false, 0);
  if (!out) {
    r.main().record_error("history ACIS decoding retains unrecognized modeler payloads");
    return {};
  }
  return std::move(*out);
}

// On none the main stream stays where reading stopped, so a caller with another plan for these
// bits has to save the position first.
std::optional<ModelerData> read_modeler_data_window(DwgMergedReader& r, DwgVersion family, DxfVersion release,
                                                    std::int64_t bit_length) {
  DwgBitReader& m = r.main();
  if (bit_length < 0) return std::nullopt;
  const std::int64_t start = m.position_in_bits();
  // Compared by subtraction, because start + bit_length could overflow.
  if (bit_length > std::numeric_limits<std::int64_t>::max() - start) return std::nullopt;
  const std::int64_t end = start + bit_length;
  if (static_cast<std::uint64_t>(end) > 8 * m.length()) return std::nullopt;
  auto out = read_modeler_data(r, family, release, false, true, true, true, end);
  if (!out) return std::nullopt;
  const std::int64_t padding = end - m.position_in_bits();
  // A 96-bit window whose data ends after 91 bits leaves 5 padding bits, which must be zero. It
  // cannot be negative, since an overrun has already given none.
  if (padding > 7) return std::nullopt;
  for (std::int64_t i = 0; i < padding; ++i)
    if (m.require_bits(1) && m.read_bit_unchecked()) return std::nullopt;
  return out;
}

}  // namespace drevanto::io::dwg
