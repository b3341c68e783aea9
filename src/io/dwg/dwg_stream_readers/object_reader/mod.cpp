/*
 * Turns a byte offset in the object stream into positioned bit streams for one record, then
 * decodes the fields that records share. The constructor prepares a handle lookup, and `offset_of`
 * yields an offset for `record_head_at`, which only peeks, or `frame_record`, which checks the
 * size prefixes and places the main, text and handle cursors. The common-data readers must run
 * next on those streams, straight after framing, because they continue from where the type code
 * ended. Framing failures come back as errors, while decoding failures stay recorded in the
 * streams. The decoding methods keep no state in the object reader, so calls do not affect one
 * another.
 */
#include "io/dwg/dwg_stream_readers/object_reader/mod.hpp"

#include <algorithm>
#include <charconv>

#include "io/dwg/dwg_stream_readers/object_reader/fields.hpp"

namespace drevanto::io::dwg {

namespace {

// 24 characters hold the longest value, since 2^64 - 1 has 20 digits, so the conversion cannot run
// out of room and its error code is not looked at.
void append_number(std::string& out, std::uint64_t v) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

// Joins units from the least significant up until one has its top bit clear. With one-byte units,
// 0x85 0x01 gives 5 + (1 << 7) = 133 and `end` two bytes past `offset`. A run that stops before
// its last unit is an error, not a shorter value.
Result<ModularValue> read_modular(std::span<const std::uint8_t> bytes, std::size_t offset, unsigned unit_bytes) {
  const unsigned value_bits = unit_bytes == 2 ? 15 : 7;
  const std::uint32_t more_bit = unit_bytes == 2 ? 0x8000u : 0x80u;
  std::uint64_t value = 0;
  unsigned shift = 0;
  std::size_t pos = offset;
  while (true) {
    // The first test must come first: with `pos` past the end, the unsigned subtraction would wrap
    // to a huge length and let the read through.
    if (pos > bytes.size() || bytes.size() - pos < unit_bytes) {
      return std::unexpected(DxfError::parse(std::string(framing_messages::kFramingTruncated)));
    }
    std::uint32_t unit = bytes[pos];
    if (unit_bytes == 2) unit |= std::uint32_t{bytes[pos + 1]} << 8;
    pos += unit_bytes;
    const std::uint64_t part = unit & (more_bit - 1);
    // A unit starting at bit 64 or beyond, or whose bits spill over bit 63, cannot be held.
    if (part != 0 && (shift >= 64 || (shift + value_bits > 64 && (part >> (64 - shift)) != 0))) {
      return std::unexpected(DxfError::parse(std::string(framing_messages::kFramingOverflow)));
    }
    // A unit of zero value bits can get here with `shift` at 64 or more, where the shift itself
    // would be undefined.
    if (shift < 64) value |= part << shift;
    if ((unit & more_bit) == 0) break;
    shift += value_bits;
    // With byte units the tenth starts at bit 63 and may add one bit. An eleventh, at 70, is
    // accepted if its value bits are zero; if it asks for yet another, `shift` becomes 77 and the
    // run is refused, so zero padding cannot go on without end.
    if (shift >= 64 + value_bits) {
      // Further units could only carry bits beyond 63.
      return std::unexpected(DxfError::parse(std::string(framing_messages::kFramingOverflow)));
    }
  }
  return ModularValue{value, pos};
}

// The two-bit-prefixed type code from the start of a record's data (OT from R2010, BS before).
std::uint16_t decode_type_window(std::span<const std::uint8_t> window, bool object_type_rule) {
  // The prefix is the top two bits of the first byte, so the payload starts at bit 2 and is not
  // byte-aligned.
  const unsigned code = window.empty() ? 0u : (window[0] >> 6) & 3u;
  std::uint64_t cursor = 2;
  if (object_type_rule) {
    // Code 1 shifts the byte range up: a payload byte of 5 means type 0x1F5 here, but plain 5
    // under the other rule. Codes 2 and 3 both carry a full 16-bit value.
    switch (code) {
      case 0: return read_unaligned_byte(window, cursor);
      case 1: return static_cast<std::uint16_t>(read_unaligned_byte(window, cursor) + 0x1F0);
      default: {
        const std::uint16_t lo = read_unaligned_byte(window, cursor);
        const std::uint16_t hi = read_unaligned_byte(window, cursor);
        return static_cast<std::uint16_t>(lo | (hi << 8));
      }
    }
  }
  // Here codes 2 and 3 have no payload and stand for 0 and 256. The low byte comes before the high
  // one, and each is read in its own statement because the cursor moves between them.
  switch (code) {
    case 0: {
      const std::uint16_t lo = read_unaligned_byte(window, cursor);
      const std::uint16_t hi = read_unaligned_byte(window, cursor);
      return static_cast<std::uint16_t>(lo | (hi << 8));
    }
    case 1: return read_unaligned_byte(window, cursor);
    case 2: return 0;
    default: return 256;
  }
}

// An H stored inline in the main stream, resolved against 0.
Handle read_absolute_handle(DwgBitReader& main) { return main.read_handle_reference(0).handle; }

}  // namespace

namespace framing_messages {
std::string offset_out_of_range(std::uint64_t offset, std::uint64_t length) {
  std::string s = "Object offset ";
  append_number(s, offset);
  s += " out of range (data len ";
  append_number(s, length);
  s += ')';
  return s;
}
std::string no_type_prefix(std::uint64_t offset) {
  std::string s = "Object record at ";
  append_number(s, offset);
  s += " has no type prefix";
  return s;
}
std::string extends_past_data(std::uint64_t offset, std::uint64_t size, std::uint64_t length) {
  std::string s = "Object record extends past data: offset=";
  append_number(s, offset);
  s += ", size=";
  append_number(s, size);
  s += ", data_len=";
  append_number(s, length);
  return s;
}
}  // namespace framing_messages

Result<ModularValue> read_modular_short(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return read_modular(bytes, offset, 2);
}
Result<ModularValue> read_modular_char(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return read_modular(bytes, offset, 1);
}

DwgObjectReader::DwgObjectReader(SharedBytes object_bytes, std::vector<std::pair<Handle, std::uint64_t>> handle_map,
                                 DxfVersion dxf_version, TextEncoding encoding)
    : DwgObjectReader(object_bytes ? std::span<const std::uint8_t>(*object_bytes) : std::span<const std::uint8_t>(),
                      std::move(handle_map), dxf_version, std::move(encoding)) {
  // Taken over last, since the delegated constructor builds `view_` through the parameter. The
  // move passes on the holder and leaves the bytes where `view_` points. A null holder gives an
  // empty view, so any offset is then out of range.
  bytes_ = std::move(object_bytes);
}

DwgObjectReader::DwgObjectReader(std::span<const std::uint8_t> borrowed,
                                 std::vector<std::pair<Handle, std::uint64_t>> handle_map, DxfVersion dxf_version,
                                 TextEncoding encoding)
    : view_(borrowed),
      handle_map_(std::move(handle_map)),
      dwg_version_(family_or(dxf_version, DwgVersion::AC15)),
      dxf_version_(dxf_version),
      encoding_(std::move(encoding)) {
  // The map comes sorted from the handle section; only a map given in another order needs an index.
  const auto by_handle = [](const auto& a, const auto& b) { return a.first < b.first; };
  // Returning here leaves `sorted_index_` empty, which is how `offset_of` knows it can search the
  // map directly.
  if (std::is_sorted(handle_map_.begin(), handle_map_.end(), by_handle)) return;
  sorted_index_.resize(handle_map_.size());
  for (std::size_t i = 0; i < sorted_index_.size(); ++i) sorted_index_[i] = i;
  // Stability keeps repeated handles in map order, so a lookup finds the first of them, as it does
  // in a sorted map. For handles 5, 2, 5 the index is 1, 0, 2, and a search for 5 gives entry 0.
  std::stable_sort(sorted_index_.begin(), sorted_index_.end(),
                   [&](std::size_t a, std::size_t b) { return handle_map_[a].first < handle_map_[b].first; });
}

std::span<const std::uint8_t> DwgObjectReader::object_bytes() const { return view_; }

std::vector<Handle> DwgObjectReader::handles() const {
  std::vector<Handle> out;
  out.reserve(handle_map_.size());
  for (const auto& [h, off] : handle_map_) out.push_back(h);
  return out;
}

std::optional<std::uint64_t> DwgObjectReader::offset_of(Handle handle) const {
  // Sizes differ when the map was already sorted and no index was built. For an empty map both are
  // 0 and the index branch runs, finding nothing.
  if (sorted_index_.size() != handle_map_.size()) {
    const auto it = std::lower_bound(handle_map_.begin(), handle_map_.end(), handle,
                                     [](const auto& entry, Handle h) { return entry.first < h; });
    // The search stops at the first handle not below the wanted one, which may be a larger handle,
    // so equality still has to be tested.
    if (it == handle_map_.end() || it->first != handle) return std::nullopt;
    return it->second;
  }
  const auto it = std::lower_bound(sorted_index_.begin(), sorted_index_.end(), handle,
                                   [&](std::size_t i, Handle h) { return handle_map_[i].first < h; });
  if (it == sorted_index_.end() || handle_map_[*it].first != handle) return std::nullopt;
  return handle_map_[*it].second;
}

Result<std::uint16_t> DwgObjectReader::type_code_at(std::uint64_t offset) const {
  auto head = record_head_at(offset);
  if (!head) return std::unexpected(std::move(head).error());
  return head->type_code;
}

Result<DwgObjectReader::RecordHead> DwgObjectReader::record_head_at(std::uint64_t offset) const {
  const auto data = object_bytes();
  if (offset >= data.size()) {
    return std::unexpected(DxfError::parse(framing_messages::offset_out_of_range(offset, data.size())));
  }
  auto size = read_modular_short(data, static_cast<std::size_t>(offset));
  if (!size) return std::unexpected(size.error());
  std::size_t start = size->end;
  // From AC24 the handle stream's size sits between the record size and the data. Its value is not
  // needed for a peek, but it must be stepped over to reach the type code.
  if (dwg_version_ >= DwgVersion::AC24) {
    auto hs = read_modular_char(data, start);
    if (!hs) return std::unexpected(hs.error());
    start = hs->end;
  }
  // A record of size 0 has no byte to peek at. Testing `start` before subtracting keeps the
  // difference from wrapping, and comparing against the difference avoids a sum that could
  // overflow.
  if (size->value == 0 || start >= data.size() || size->value > data.size() - start) {
    return std::unexpected(DxfError::parse(framing_messages::no_type_prefix(offset)));
  }
  // The longest type code takes 18 bits, two of prefix and 16 of payload, so the window bounds the
  // peek without cutting a code short.
  const std::size_t window = static_cast<std::size_t>(std::min<std::uint64_t>(size->value, 32));
  return RecordHead{decode_type_window(data.subspan(start, window), dxf_version_ >= DxfVersion::AC1024), size->value};
}

Result<std::pair<std::uint16_t, DwgMergedReader>> DwgObjectReader::read_record_at(std::uint64_t offset) const {
  std::optional<DwgMergedReader> streams;
  auto type = frame_record(offset, streams);
  if (!type) return std::unexpected(std::move(type).error());
  return std::pair<std::uint16_t, DwgMergedReader>{*type, std::move(*streams)};
}

Result<std::uint16_t> DwgObjectReader::frame_record(std::uint64_t offset, std::optional<DwgMergedReader>& out) const {
  // Clears what an earlier record left in the slot, so that a failure in the prefixes below does
  // not leave old streams behind.
  out.reset();
  const auto data = object_bytes();
  if (offset >= data.size()) {
    return std::unexpected(DxfError::parse(framing_messages::offset_out_of_range(offset, data.size())));
  }
  auto size_prefix = read_modular_short(data, static_cast<std::size_t>(offset));
  if (!size_prefix) return std::unexpected(size_prefix.error());
  std::size_t start = size_prefix->end;
  std::uint64_t handle_stream_size = 0;
  if (dwg_version_ >= DwgVersion::AC24) {
    auto hs = read_modular_char(data, start);
    if (!hs) return std::unexpected(hs.error());
    handle_stream_size = hs->value;
    start = hs->end;
  }
  const std::uint64_t size = size_prefix->value;
  if (start > data.size() || size > data.size() - start) {
    return std::unexpected(DxfError::parse(framing_messages::extends_past_data(offset, size, data.size())));
  }
  // The record's readers borrow the object bytes, which this reader holds for as long as it lives.
  // A record of more than 2^60 bytes cannot be in memory; this keeps 8 x size in range.
  const std::span<const std::uint8_t> record = data.subspan(start, static_cast<std::size_t>(size));
  const std::int64_t record_bits = static_cast<std::int64_t>(size) * 8;
  const DwgVersion family = dwg_version_;
  const auto boundary_error = [&out] {
    out.reset();
    return std::unexpected(DxfError::parse(std::string(framing_messages::kHandleStreamBoundary)));
  };
  // A record reader is a few hundred bytes: built in the caller's slot, it is never moved.
  const DwgMergedReader::RecordStreams streams{record, family, dxf_version_, encoding_, family >= DwgVersion::AC21};

  if (family < DwgVersion::AC21) {
    // Up to AC12 this stays 0 for now. The common-data readers later find the position in the
    // record itself and move the handle reader with `reposition_handle_reader`, before the first
    // handle is read.
    std::int64_t s = 0;
    // The handle stream follows the main data, so from R2000 it starts past the type code and
    // the size itself; an earlier start would read the prefix as handles and leave the main data
    // unbounded.
    std::int64_t least = 0;
    if (family >= DwgVersion::AC15) {
      // Read on a scratch stream: an error there must not stay in the record's main stream.
      DwgBitReader scratch = DwgBitReader::borrowing(record, family, dxf_version_);
      (void)scratch.read_object_type();
      s = scratch.read_raw_long();
      // The lowest position allowed is just past the two fields: a type in its 10-bit form plus
      // the 32-bit size makes 42, so 41 is refused. Equality with `record_bits` passes and means
      // an empty handle stream.
      least = scratch.position_in_bits();
    }
    if (s < least || s > record_bits) return boundary_error();
    DwgMergedReader& merged = out.emplace(streams);
    merged.handle_reader()->set_position_in_bits(s);
    merged.set_handle_start_bit(s);
    merged.set_declared_handle_bits(static_cast<std::int64_t>(handle_stream_size));
    merged.set_main_data_end(s);
    // The scratch reads did not move the main stream, so it now stands on the raw long after the
    // type code; `read_common_data` skips that for AC15 and AC18.
    return merged.main().read_object_type();
  }

  DwgMergedReader& merged = out.emplace(streams);
  DwgBitReader& main = merged.main();
  const std::uint16_t type = main.read_object_type();
  std::int64_t s = 0;
  if (family == DwgVersion::AC21) {
    s = main.read_raw_long();
  } else {
    // From AC24 the handles fill the record's tail: 96 handle bits in a record of 800 start at bit
    // 704. The unsigned comparison comes before the cast, and -1 sends an oversized value to the
    // boundary error below.
    s = handle_stream_size > static_cast<std::uint64_t>(record_bits)
            ? -1
            : record_bits - static_cast<std::int64_t>(handle_stream_size);
  }
  const std::int64_t p = main.position_in_bits();
  // `p >= s` is refused because the text flag is the bit just before the handles, and it must lie
  // beyond the prefix already read.
  if (s < 0 || s > record_bits || p >= s) return boundary_error();
  DwgBitReader& text = *merged.text_reader();
  const std::int64_t t = text.set_position_by_flag(s - 1);
  if (text.has_error()) {
    // The message is copied before the reset, which destroys the stream that holds it.
    auto error = std::unexpected(DxfError::parse(std::string(text.error_message())));
    out.reset();
    return error;
  }
  if (t < p) {
    out.reset();
    return std::unexpected(DxfError::parse(std::string(framing_messages::kTextOverlapsPrefix)));
  }
  merged.handle_reader()->set_position_in_bits(s);
  merged.set_handle_start_bit(s);
  merged.set_declared_handle_bits(static_cast<std::int64_t>(handle_stream_size));
  merged.set_main_data_end(t);
  return type;
}

DwgCommonData DwgObjectReader::read_common_data(DwgMergedReader& reader, std::uint16_t type_code) const {
  DwgCommonData out;
  out.type_code = type_code;
  DwgBitReader& main = reader.main();
  // AC21 is left out because `frame_record` has already read this field from the main stream
  // itself.
  if (dwg_version_ == DwgVersion::AC15 || dwg_version_ == DwgVersion::AC18) (void)main.read_raw_long();
  out.handle = read_absolute_handle(main);
  reader.set_record_handle(out.handle);
  // Each chunk is a bit-short length, the application's handle, then that many bytes. A zero
  // length ends the list in whichever form it is written. On an error the chunks already complete
  // are kept and the one in progress is dropped.
  while (!main.has_error()) {
    std::uint64_t size = 0;
    const unsigned code = main.read_2bits();
    if (code == 2) break;
    if (code == 3) {
      size = 256;
    } else if (code == 1) {
      size = main.read_byte();
    } else {
      const std::uint8_t lo = main.read_byte();
      const std::uint8_t hi = main.read_byte();
      if (hi & 0x80) {
        main.record_error(framing_messages::kNegativeEedLength);
        break;
      }
      size = lo | (std::uint64_t{hi} << 8);
    }
    if (size == 0) break;
    EedChunk chunk;
    chunk.application_handle = read_absolute_handle(main);
    chunk.data = main.read_bytes(size);
    if (main.has_error()) break;
    out.extended_data.push_back(std::move(chunk));
  }
  return out;
}

DwgEntityCommonData DwgObjectReader::read_common_entity_data(DwgMergedReader& reader,
                                                             std::uint16_t type_code) const {
  DwgEntityCommonData out;
  out.common = read_common_data(reader, type_code);
  DwgBitReader& main = reader.main();
  const DwgVersion v = dwg_version_;
  const bool r13_14 = v <= DwgVersion::AC12;
  const bool r2004_plus = v >= DwgVersion::AC18;
  const bool r2007_plus = v >= DwgVersion::AC21;
  const bool r2010_plus = v >= DwgVersion::AC24;
  const bool r2013_plus = dxf_version_ >= DxfVersion::AC1027;

  if (main.read_bit()) {
    // Going through 32 unsigned bits keeps a size with its top bit set positive: 0xFFFFFFFF
    // becomes 4294967295, not -1. A 64-bit size too large for the signed type becomes -1 below and
    // yields no graphics. A size of 0 gives a present but empty vector.
    const std::uint64_t raw = r2010_plus ? main.read_bit_long_long() : static_cast<std::uint32_t>(main.read_raw_long());
    const std::int64_t size = raw > static_cast<std::uint64_t>(INT64_MAX) ? -1 : static_cast<std::int64_t>(raw);
    const std::int64_t checked = reader.validate_item_count(size, 8);
    if (checked == size && size >= 0 && !main.has_error()) out.graphics = main.read_bytes(static_cast<std::uint64_t>(size));
  }
  // Must come before the owner handle, the first field here taken through `read_handle`.
  if (r13_14) reader.reposition_handle_reader(main.read_raw_long());

  out.entity_mode = main.read_2bits();
  // Handles lie one after another with no labels, so each conditional read here must match its
  // flag exactly; one too many or too few shifts all handles after it.
  if (out.entity_mode == 0) out.owner_handle = reader.read_handle();
  // With 80 bits left in the handle stream, 10 reactors pass at 8 bits each; a count of 11 becomes
  // 0 and records an error.
  const std::int64_t reactor_count =
      validate_list_count(reader, static_cast<std::int64_t>(main.read_bit_long()), {.handle = fields::least::kH});
  reserve_list(reader, out.reactors, reactor_count);
  reader.read_handles_into(out.reactors, reactor_count);
  bool xdict_missing = false;
  if (r2004_plus) xdict_missing = main.read_bit();
  // Before AC18 the handle is present even without a dictionary, and 0 means none. From AC18 a set
  // flag means no handle is stored at all.
  if (!r2004_plus) {
    const Handle x = reader.read_handle();
    if (x != 0) out.xdictionary_handle = x;
  } else if (!xdict_missing) {
    out.xdictionary_handle = reader.read_handle();
  }
  if (r2013_plus) out.has_ds_data = main.read_bit();

  if (r13_14) {
    const bool linetype_by_layer = main.read_bit();
    // The single bit is mapped onto the two-bit flags of later versions, where 3 likewise means
    // that a linetype handle follows.
    out.linetype_flags = linetype_by_layer ? 0 : 3;
    out.layer_handle = reader.read_handle();
    if (!linetype_by_layer) out.linetype_handle = reader.read_handle();
  }
  if (!r2004_plus) {
    const bool no_links = main.read_bit();
    if (!no_links) {
      out.previous_entity_handle = reader.read_handle();
      out.next_entity_handle = reader.read_handle();
    }
  }
  if (r13_14) {
    out.color = main.read_cm_color();
  } else {
    const EnColor enc = main.read_en_color();
    out.color = enc.color;
    out.transparency = enc.transparency;
    if (r2004_plus && enc.is_book_color) out.book_color_handle = reader.read_handle();
  }
  out.linetype_scale = main.read_bit_double();
  // Visibility is the last field of this layout. The layer was read above, and the material, plot
  // style and line weight fields keep their defaults.
  if (r13_14) {
    out.invisible = main.read_bit_short() != 0;
    return out;
  }
  out.layer_handle = reader.read_handle();
  out.linetype_flags = main.read_2bits();
  if (out.linetype_flags == 3) out.linetype_handle = reader.read_handle();
  if (r2007_plus) {
    out.material_flags = main.read_2bits();
    if (out.material_flags == 3) out.material_handle = reader.read_handle();
    out.shadow_flags = main.read_byte();
  }
  out.plot_style_flags = main.read_2bits();
  if (out.plot_style_flags == 3) out.plot_style_handle = reader.read_handle();
  if (r2010_plus) {
    if (main.read_bit()) out.full_visual_style_handle = reader.read_handle();
    if (main.read_bit()) out.face_visual_style_handle = reader.read_handle();
    if (main.read_bit()) out.edge_visual_style_handle = reader.read_handle();
  }
  out.invisible = main.read_bit_short() != 0;
  out.line_weight = main.read_byte();
  return out;
}

DwgObjectCommonData DwgObjectReader::read_common_non_entity_data(DwgMergedReader& reader,
                                                                 std::uint16_t type_code) const {
  DwgObjectCommonData out;
  out.common = read_common_data(reader, type_code);
  DwgBitReader& main = reader.main();
  if (dwg_version_ <= DwgVersion::AC12) reader.reposition_handle_reader(main.read_raw_long());
  std::int64_t reactor_count = reader.validate_array_count(static_cast<std::int64_t>(main.read_bit_long()));
  bool xdict_missing = false;
  if (dwg_version_ >= DwgVersion::AC18) xdict_missing = main.read_bit();
  if (dxf_version_ >= DxfVersion::AC1027) out.has_ds_data = main.read_bit();
  out.owner_handle = reader.read_handle();
  // Checked again because the owner handle has since used up handle bits. A count already rejected
  // arrives as 0 and passes without a second error.
  reactor_count = validate_list_count(reader, reactor_count, {.handle = fields::least::kH});
  reserve_list(reader, out.reactors, reactor_count);
  reader.read_handles_into(out.reactors, reactor_count);
  if (dwg_version_ < DwgVersion::AC18) {
    const Handle x = reader.read_handle();
    if (x != 0) out.xdictionary_handle = x;
  } else if (!xdict_missing) {
    out.xdictionary_handle = reader.read_handle();
  }
  return out;
}

}  // namespace drevanto::io::dwg
