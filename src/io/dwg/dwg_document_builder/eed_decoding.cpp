/*
 * Decodes raw extended-data bytes into typed values and copies viewport settings out of such
 * values. Each chunk goes through decode_one, which finds the application name and passes the
 * bytes to decode_eed_items, so a chunk gives one whole record or nothing. The viewport part works
 * on records already attached to a viewport: find_mview_group finds the group, and
 * apply_mview_group checks its layout before copying it. The map from build_vx_map must exist
 * before apply_legacy_viewport_settings runs, because number and on flag come from there. Nothing
 * is kept between calls.
 */
#include "io/dwg/dwg_document_builder/eed_decoding.hpp"

#include <bit>
#include <cstring>

#include "io/dwg/dwg_reader/byte_cursor.hpp"
#include "io/dwg/dwg_stream_readers/text_decoding.hpp"
#include "notification/notification.hpp"

namespace drevanto::io::dwg {

namespace {

using xdata::XDataKind;
using xdata::XDataValue;

// Handles are stored high byte first, unlike the numbers in the same chunk: 00 00 00 00 00 00 01
// 2F gives 0x12F. Reads exactly 8 bytes, so the caller checks the length first.
std::uint64_t big_endian_u64(const std::uint8_t* p) {
  std::uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v = (v << 8) | p[i];
  return v;
}

// Goes from the last byte to the first so that p[0] ends up lowest, whatever the byte order of the
// host. The caller must have 8 bytes available.
double little_endian_f64(const std::uint8_t* p) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return std::bit_cast<double>(v);
}

// Code-page bytes are stored in either order; a small value read little-endian wins over a
// big-endian reading outside the table.
std::uint16_t item_code_page(std::uint8_t first, std::uint8_t second) {
  const auto le = static_cast<std::uint16_t>(first | (second << 8));
  const auto be = static_cast<std::uint16_t>((first << 8) | second);
  // Bytes 1E 00 read as 30 or 7680 and bytes 00 1E as 7680 or 30; both give 30. When both readings
  // are above 44, the big-endian one is returned.
  return (be > 44 && le < 45) ? le : be;
}

}  // namespace

std::optional<std::vector<XDataValue>> decode_eed_items(std::span<const std::uint8_t> b, bool r2007,
                                                        const HandleNameMap* layers) {
  std::vector<XDataValue> values;
  std::size_t pos = 0;
  const std::size_t size = b.size();
  // Every check is against the bytes left, so a damaged chunk costs at most its own length.
  auto fits = [&](std::size_t n) { return size - pos >= n; };
  // `pos` moves only over bytes already checked, so it never passes `size` and the subtraction in
  // `fits` cannot wrap.
  while (pos < size) {
    const std::uint8_t type = b[pos++];
    switch (type) {
      case 0: {
        if (!r2007) {
          // One length byte and two code-page bytes come before the text, which is therefore at
          // most 255 bytes long.
          if (!fits(3)) return std::nullopt;
          const std::size_t n = b[pos];
          const std::uint16_t cp = item_code_page(b[pos + 1], b[pos + 2]);
          pos += 3;
          if (!fits(n)) return std::nullopt;
          values.push_back(XDataValue::string(decode_text_escapes(decode_code_page(TextEncoding{cp}, b.subspan(pos, n)))));
          pos += n;
        } else {
          if (!fits(2)) return std::nullopt;
          // The prefix counts 16-bit units, not bytes: 03 00 means 3 units, so 6 bytes of text
          // follow.
          const std::size_t units = static_cast<std::size_t>(b[pos] | (b[pos + 1] << 8));
          pos += 2;
          if (!fits(units * 2)) return std::nullopt;
          values.push_back(XDataValue::string(utf16le_to_utf8(b.subspan(pos, units * 2))));
          pos += units * 2;
        }
        break;
      }
      case 2:
        if (!fits(1)) return std::nullopt;
        // Only the byte 1 closes a group; every other value opens one.
        values.push_back(XDataValue::control(b[pos] == 1 ? "}" : "{"));
        pos += 1;
        break;
      case 3: {
        if (!fits(8)) return std::nullopt;
        const Handle h = big_endian_u64(b.data() + pos);
        pos += 8;
        std::string name;
        // A value is pushed even when no name is found, so the items after it keep their positions
        // in the list.
        if (layers != nullptr)
          if (const auto it = layers->find(h); it != layers->end()) name = it->second;
        values.push_back(XDataValue::layer_name(std::move(name)));
        break;
      }
      case 4: {
        if (!fits(1)) return std::nullopt;
        const std::size_t n = b[pos++];
        if (!fits(n)) return std::nullopt;
        values.push_back(XDataValue::binary(std::vector<std::uint8_t>(b.begin() + static_cast<std::ptrdiff_t>(pos),
                                                                      b.begin() + static_cast<std::ptrdiff_t>(pos + n))));
        pos += n;
        break;
      }
      case 5:
        if (!fits(8)) return std::nullopt;
        values.push_back(XDataValue::handle(big_endian_u64(b.data() + pos)));
        pos += 8;
        break;
      case 10:
      case 11:
      case 12:
      case 13: {
        if (!fits(24)) return std::nullopt;
        const Vector3 p{little_endian_f64(b.data() + pos), little_endian_f64(b.data() + pos + 8),
                        little_endian_f64(b.data() + pos + 16)};
        pos += 24;
        // Indexed by type minus 10, so the order must follow the case labels: type 12 takes index
        // 2, WorldDisplacement.
        constexpr XDataKind kinds[] = {XDataKind::Point, XDataKind::WorldPosition, XDataKind::WorldDisplacement,
                                       XDataKind::WorldDirection};
        values.push_back(XDataValue::point(p, kinds[type - 10]));
        break;
      }
      case 40:
      case 41:
      case 42: {
        if (!fits(8)) return std::nullopt;
        // Same scheme with base 40: type 41 takes index 1, Distance.
        constexpr XDataKind kinds[] = {XDataKind::Real, XDataKind::Distance, XDataKind::ScaleFactor};
        values.push_back(XDataValue::real(little_endian_f64(b.data() + pos), kinds[type - 40]));
        pos += 8;
        break;
      }
      case 70:
        if (!fits(2)) return std::nullopt;
        // The bytes are joined unsigned and then cast, which restores the sign: FF FF gives -1.
        values.push_back(XDataValue::int16(static_cast<std::int16_t>(b[pos] | (b[pos + 1] << 8))));
        pos += 2;
        break;
      case 71: {
        if (!fits(4)) return std::nullopt;
        // Each byte is widened before its shift, so a top byte of 0x80 or more does not shift into
        // the sign bit of an int.
        const std::uint32_t v = static_cast<std::uint32_t>(b[pos]) | (static_cast<std::uint32_t>(b[pos + 1]) << 8) |
                                (static_cast<std::uint32_t>(b[pos + 2]) << 16) |
                                (static_cast<std::uint32_t>(b[pos + 3]) << 24);
        values.push_back(XDataValue::int32(static_cast<std::int32_t>(v)));
        pos += 4;
        break;
      }
      default:
        // The length of an unknown item cannot be known, so there is no place to resume; the
        // values decoded so far are dropped too.
        return std::nullopt;
    }
  }
  return values;
}

// These sizes must stay in step with the bytes decode_eed_items consumes for each type. Only the
// length prefix is checked against the end here.
std::optional<std::size_t> eed_item_size(std::span<const std::uint8_t> b, std::size_t pos, bool r2007) {
  if (pos >= b.size()) return std::nullopt;
  const std::size_t left = b.size() - pos;
  switch (b[pos]) {
    case 0:
      // The 4 is the type byte, the length byte and two code-page bytes: a 5-byte text gives 9.
      if (!r2007) return left >= 2 ? std::optional<std::size_t>(4 + std::size_t{b[pos + 1]}) : std::nullopt;
      if (left < 3) return std::nullopt;
      // The 3 is the type byte and the two-byte count: 3 units give 9.
      return 3 + 2 * static_cast<std::size_t>(b[pos + 1] | (b[pos + 2] << 8));
    case 2: return 2;
    case 3:
    case 5:
    case 40:
    case 41:
    case 42: return 9;
    case 4: return left >= 2 ? std::optional<std::size_t>(2 + std::size_t{b[pos + 1]}) : std::nullopt;
    case 10:
    case 11:
    case 12:
    case 13: return 25;
    case 70: return 3;
    case 71: return 5;
    default: return std::nullopt;
  }
}

bool is_noload_value_list(std::span<const XDataValue> values) {
  return values.size() == 1 && values[0].kind() == XDataKind::String && values[0].text().size() == 6 &&
         eq_ignore_ascii_case(values[0].text(), "noload");
}

namespace {

// The name is compared exactly, case included, unlike the layer and "ACAD" comparisons below. A
// null `existing` holds no records.
bool has_record_named(const xdata::ExtendedData* existing, const std::string& name) {
  if (existing == nullptr) return false;
  for (const auto& r : existing->records)
    if (r.application_name == name) return true;
  return false;
}

// Without an application table no chunk gives a record. The name is checked against `existing`
// before decoding, which saves the work for a chunk that would be passed over. `out` is not
// consulted, so two chunks of one application in the same call can each add a record.
void decode_one(Handle app, std::span<const std::uint8_t> bytes, const EedNames& names,
                const xdata::ExtendedData* existing, std::vector<xdata::ExtendedDataRecord>& out) {
  if (names.applications == nullptr) return;
  const auto it = names.applications->find(app);
  if (it == names.applications->end()) return;
  if (has_record_named(existing, it->second)) return;
  auto values = decode_eed_items(bytes, names.r2007, names.layers);
  if (!values) return;
  out.push_back({it->second, std::move(*values)});
}

}  // namespace

std::vector<xdata::ExtendedDataRecord> decode_record_chunks(std::span<const xdata::RawXDataChunk> chunks,
                                                            const EedNames& names,
                                                            const xdata::ExtendedData* existing) {
  std::vector<xdata::ExtendedDataRecord> out;
  for (const auto& c : chunks) decode_one(c.application, c.bytes, names, existing, out);
  return out;
}

std::vector<xdata::ExtendedDataRecord> decode_record_chunks(const document::RawXDataChunks& chunks,
                                                            const EedNames& names) {
  std::vector<xdata::ExtendedDataRecord> out;
  for (const auto& [app, bytes] : chunks) decode_one(app, bytes, names, nullptr, out);
  return out;
}

// The result is a half-open range. For "MVIEW" { 16 { } } at positions 0 to 5 the depth goes 1, 2,
// 1, 0, and the result is 0 and 6.
std::optional<std::pair<std::size_t, std::size_t>> find_mview_group(std::span<const XDataValue> values) {
  // Written as s + 1 < size so that an empty list does not wrap and values[s + 1] exists.
  for (std::size_t s = 0; s + 1 < values.size(); ++s) {
    if (values[s].kind() != XDataKind::String || values[s].text() != "MVIEW") continue;
    if (!values[s + 1].is_control('{')) continue;
    std::size_t depth = 0;
    for (std::size_t i = s + 1; i < values.size(); ++i) {
      if (values[i].is_control('{')) {
        ++depth;
      } else if (values[i].is_control('}')) {
        // The scan starts on the opening brace, so the depth is at least 1 here and cannot wrap.
        if (--depth == 0) return std::pair{s, i + 1};
      }
    }
    // This group never closes; a later "MVIEW" may still start a whole one.
  }
  return std::nullopt;
}

// The values carry names only, so each is looked up in the table to get a handle. A name without a
// layer adds nothing, and a repeated name repeats its handle.
std::vector<Handle> collect_mview_layer_handles(std::span<const XDataValue> run,
                                                const tables::SymbolTable<tables::Layer>& layers) {
  std::vector<Handle> out;
  for (const XDataValue& v : run) {
    if (v.is_control('}')) break;
    if (v.kind() != XDataKind::LayerName) continue;
    for (const auto& [key, layer] : layers) {
      if (eq_ignore_ascii_case(layer.name, v.text())) {
        out.push_back(layer.handle);
        break;
      }
    }
  }
  return out;
}

VxMap build_vx_map(const document::CadDocument& doc) {
  VxMap map;
  for (std::size_t k = 0; k < doc.vx_control_entries.size(); ++k) {
    // `k` also counts entries without a record, so the numbers keep their gaps: if the second of
    // three entries has none, the third still gets 2. If two records name the same viewport, the
    // later one wins.
    const tables::VxTableRecord* record = doc.vx_table_records.find_by_handle(doc.vx_control_entries[k]);
    if (record == nullptr) continue;
    map[record->viewport_entity_handle] = {static_cast<std::uint16_t>(k), record->is_on};
  }
  return map;
}

namespace {

constexpr double kDegrees = 0.017453292519943295;

// Values 0..27 of the MVIEW group, by the kind each must have.
enum class Want : std::uint8_t { Open, Version, Point, Real, Int16 };
// Entry k describes v[k] in apply_mview_group, where v[0] is the brace after "MVIEW" and v[27] the
// brace that opens the layer list. Changing an entry means changing the reads there.
constexpr Want kPattern[28] = {
    Want::Open, Want::Version, Want::Point, Want::Point, Want::Real,  Want::Real,  Want::Real,
    Want::Real, Want::Real,    Want::Real,  Want::Real,  Want::Int16, Want::Int16, Want::Int16,
    Want::Int16, Want::Int16,  Want::Int16, Want::Int16, Want::Int16, Want::Real,  Want::Real,
    Want::Real, Want::Real,    Want::Real,  Want::Real,  Want::Real,  Want::Int16, Want::Open,
};

bool matches(const XDataValue& v, Want want) {
  switch (want) {
    case Want::Open: return v.is_control('{');
    case Want::Version: return v.kind() == XDataKind::Int16 && v.int16_value() == 16;
    case Want::Point: return v.kind() == XDataKind::Point;
    case Want::Real: return v.kind() == XDataKind::Real;
    case Want::Int16: return v.kind() == XDataKind::Int16;
  }
  return false;
}

void apply_mview_group(entities::Viewport& vp, std::span<const XDataValue> values, std::size_t s, std::size_t e,
                       const tables::SymbolTable<tables::Layer>& layers) {
  // Thirty is the 28 pattern values plus the two closing braces, the size of a group with no
  // layers: s = 0 and e = 31 just pass. The first test keeps the subtraction from wrapping.
  if (e < s + 1 || e - (s + 1) < 30) return;
  const auto v = values.subspan(s + 1, e - (s + 1));
  // Everything is checked before the first write, so a group with another layout leaves the
  // viewport untouched.
  for (std::size_t k = 0; k < 28; ++k)
    if (!matches(v[k], kPattern[k])) return;
  vp.view_target = v[2].point_value();
  vp.view_direction = v[3].point_value();
  // Angles are stored in degrees and kept in radians: 90 becomes about 1.5708.
  vp.twist_angle = v[4].real_value() * kDegrees;
  vp.view_height = v[5].real_value();
  vp.view_center = Vector3{v[6].real_value(), v[7].real_value(), 0.0};
  vp.lens_length = v[8].real_value();
  vp.front_clip = v[9].real_value();
  vp.back_clip = v[10].real_value();
  const auto mode = static_cast<std::uint32_t>(static_cast<std::int32_t>(v[11].int16_value()));
  // This replaces the whole status, so the single flags below must be set after it. Bit 0x8000 is
  // set whatever the stored value was.
  vp.status = entities::viewport_status_from_bits(mode | 0x8000u);
  vp.circle_zoom_percent = static_cast<std::uint16_t>(v[12].int16_value());
  vp.status.fast_zoom = v[13].int16_value() != 0;
  const auto icon = static_cast<std::uint8_t>(v[14].int16_value() & 0xFF);
  // Two flags share this value: 3 sets both, 2 only the origin flag.
  vp.status.ucs_icon_visible = (icon & 1) != 0;
  vp.status.ucs_icon_at_origin = (icon & 2) != 0;
  vp.status.snap = v[15].int16_value() != 0;
  vp.status.grid = v[16].int16_value() != 0;
  vp.status.isometric_snap = v[17].int16_value() != 0;
  // One value drives both flags: 1 sets top, 2 sets right, and anything else clears both.
  vp.status.iso_pair_top = v[18].int16_value() == 1;
  vp.status.iso_pair_right = v[18].int16_value() == 2;
  vp.snap_angle = v[19].real_value() * kDegrees;
  vp.snap_base = Vector3{v[20].real_value(), v[21].real_value(), 0.0};
  vp.snap_spacing = Vector3{v[22].real_value(), v[23].real_value(), 0.0};
  vp.grid_spacing = Vector3{v[24].real_value(), v[25].real_value(), 0.0};
  vp.status.hide_plot = v[26].int16_value() != 0;
  // Starts just past the brace at v[27], so the first closing brace met ends the layer list.
  vp.frozen_layers = collect_mview_layer_handles(v.subspan(28), layers);
}

}  // namespace

void apply_legacy_viewport_settings(entities::Viewport& vp, const VxMap& vx,
                                    const tables::SymbolTable<tables::Layer>& layers) {
  for (const auto& record : vp.common.xdata().records) {
    if (record.application_name.size() != 4 || !eq_ignore_ascii_case(record.application_name, "ACAD")) continue;
    const std::vector<XDataValue>& values = record.values;
    if (const auto group = find_mview_group(values)) apply_mview_group(vp, values, group->first, group->second, layers);
    // Only the first "ACAD" record counts, even when it holds no usable group.
    break;
  }
  // Runs after the group, whose status assignment would otherwise overwrite the on flag. It
  // applies even when no group was found; a viewport missing from the map keeps its number.
  if (const auto it = vx.find(vp.common.handle); it != vx.end()) {
    vp.id = it->second.first;
    vp.status.always_enabled = it->second.second;
  }
}

}  // namespace drevanto::io::dwg
