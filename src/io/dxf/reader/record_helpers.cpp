/*
 * Turns the text of DXF pairs into numbers, handles and bytes, and gathers the pair runs that many
 * kinds of record share: extended data and the brace groups of code 102. The group readers work on
 * one stream, and a pair that belongs to what follows is pushed back or handed over in `ending`,
 * so it is not lost. Extended data recorded during a record is replayed by pushing its pairs back
 * and running read_xdata over them. A stream error is passed up, while an unreadable single value
 * is mostly just left out.
 */
#include <algorithm>
#include <limits>

#include "io/dxf/reader/section_reader.hpp"

namespace drevanto::io::dxf::reader {

using xdata::XDataKind;
using xdata::XDataValue;

std::optional<std::int32_t> parse_i32(std::string_view text) {
  const auto v = parse_decimal_i64(trim_unicode(text));
  // The bounds are tested on the wide value, before the cast could cut bits off.
  if (!v || *v < std::numeric_limits<std::int32_t>::min() || *v > std::numeric_limits<std::uint32_t>::max())
    return std::nullopt;
  // Values above 2^31-1 wrap to negative: "4294967295" gives -1, while "4294967296" was refused
  // above.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(*v));
}

// An unreadable text and a written "0" give the same result, so a caller that must tell them apart
// cannot use this.
Handle parse_handle(std::string_view text) { return parse_hex_u64(trim_unicode(text)).value_or(0); }

namespace {

// One 1004 chunk of one or two characters, an optional leading plus allowed.
std::optional<std::uint8_t> xdata_hex_chunk(std::string_view chunk) {
  // "+A" gives 10, and a "+" with nothing behind it gives no byte.
  if (!chunk.empty() && chunk.front() == '+') chunk.remove_prefix(1);
  if (chunk.empty()) return std::nullopt;
  int v = 0;
  for (const char c : chunk) {
    const int d = hex_digit_value(c);
    if (d < 0) return std::nullopt;
    v = v * 16 + d;
  }
  // Two hex digits reach 255 at most, so the cast loses nothing as long as chunks stay within two
  // characters.
  return static_cast<std::uint8_t>(v);
}

}  // namespace

void append_hex_bytes(std::vector<std::uint8_t>& out, std::string_view text) {
  const std::string_view t = trim_unicode(text);
  // The step is two even after a bad pair, so the following pairs keep their alignment: "0AZZ1F"
  // gives 0A and 1F.
  for (std::size_t i = 0; i + 1 < t.size(); i += 2) {
    const int hi = hex_digit_value(t[i]);
    const int lo = hex_digit_value(t[i + 1]);
    if (hi >= 0 && lo >= 0) out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
  }
}

ProxyPayloads split_proxy_payloads(std::span<const std::uint8_t> run, std::uint32_t data_bits,
                                   const std::optional<std::vector<std::uint8_t>>& string_run,
                                   std::uint32_t string_bits) {
  if (string_run)
    return {objects::ProxyPayload::from_bytes(run, data_bits, true),
            objects::ProxyPayload::from_bytes(*string_run, string_bits, true)};
  // The string bits are rounded up to whole bytes: 12 bits take (12 + 7) / 8 = 2, so a run of 10
  // bytes splits into 8 of data and 2 of strings. The sum is done in 64 bits so that adding 7
  // cannot wrap, and the minimum keeps first() and last() within the run when more bits are stated
  // than it holds.
  const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(run.size(), (std::uint64_t{string_bits} + 7) / 8));
  return {objects::ProxyPayload::from_bytes(run.first(run.size() - n), data_bits, true),
          objects::ProxyPayload::from_bytes(run.last(n), string_bits, true)};
}

// Collects records until a code outside 1000 to 1071 or the end of the stream. The pair that
// stopped it is not pushed back here but returned in `ending`, which stays empty at the end of the
// stream.
Result<XDataRead> SectionReader::read_xdata() {
  XDataRead out;
  std::optional<xdata::ExtendedDataRecord> open;
  // The pending point: its kind (last digit of the X code) and the coordinates taken so far.
  std::int32_t point_kind = -1;  // none
  std::optional<double> px, py, pz;
  auto close = [&] {
    if (open) out.data.add_record(std::move(*open));
    // Moving out of an optional leaves it engaged; without the reset the next close would add the
    // emptied record again.
    open.reset();
  };
  for (;;) {
    auto next = stream.read_pair();
    if (!next) return Unexpected(next.error());
    if (!*next) {
      close();
      return out;
    }
    DxfCodePair& p = **next;
    const std::int32_t c = p.code;
    if (c == 1001) {
      close();
      open = xdata::ExtendedDataRecord{std::move(p.value), {}};
      continue;
    }
    if (c < 1000 || c > 1071) {
      close();
      out.ending = std::move(p);
      return out;
    }
    // Values ahead of the first 1001 have no application to belong to and are skipped.
    if (!open) continue;
    auto& values = open->values;
    switch (c) {
      case 1000: values.push_back(XDataValue::string(std::move(p.value))); break;
      case 1002: values.push_back(XDataValue::control(std::move(p.value))); break;
      case 1003: values.push_back(XDataValue::layer_name(std::move(p.value))); break;
      case 1004: {
        std::vector<std::uint8_t> bytes;
        bytes.reserve(p.value.size() / 2 + 1);
        // The text is cut untrimmed into twos, and a single last digit counts as a byte: "ABC"
        // gives AB and 0C, where append_hex_bytes would drop the C.
        for (std::size_t i = 0; i < p.value.size(); i += 2)
          if (const auto b = xdata_hex_chunk(std::string_view(p.value).substr(i, 2))) bytes.push_back(*b);
        values.push_back(XDataValue::binary(std::move(bytes)));
        break;
      }
      case 1005:
        if (const auto h = p.as_handle()) values.push_back(XDataValue::handle(*h));
        break;
      case 1040: case 1041: case 1042:
        if (p.is_real())
          values.push_back(XDataValue::real(
              p.real, c == 1040 ? XDataKind::Real : c == 1041 ? XDataKind::Distance : XDataKind::ScaleFactor));
        break;
      case 1070:
        // A value that does not fit is dropped, not truncated: 40000 under 1070 leaves no value.
        if (p.is_integer() && p.integer >= INT16_MIN && p.integer <= INT16_MAX)
          values.push_back(XDataValue::int16(static_cast<std::int16_t>(p.integer)));
        break;
      case 1071:
        if (p.is_integer() && p.integer >= INT32_MIN && p.integer <= INT32_MAX)
          values.push_back(XDataValue::int32(static_cast<std::int32_t>(p.integer)));
        break;
      default: {
        const auto axis = point_axis_of_code(c);
        if (!axis) break;
        // An X coordinate starts a new point and discards an unfinished one. The kind is the
        // offset from 1010, so 1011 gives 1, a WorldPosition; it indexes kKinds and must stay
        // within 0 to 3.
        if (*axis == PointAxis::X) {
          point_kind = c - 1010;
          px = py = pz = std::nullopt;
        }
        // A Y or Z without a started point, or of another kind than the pending X, is ignored and
        // leaves the pending point as it was.
        if (point_kind < 0 || point_index_of_code(c) != point_index_of_code(1010 + point_kind)) break;
        if (*axis == PointAxis::X && p.is_real()) px = p.real;
        if (*axis == PointAxis::Y && p.is_real()) py = p.real;
        // Z completes the point. If its value is not a real it counts as 0.0, but without both X
        // and Y no value is stored.
        if (*axis == PointAxis::Z) {
          if (p.is_real()) pz = p.real;
          if (px && py) {
            static constexpr XDataKind kKinds[] = {XDataKind::Point, XDataKind::WorldPosition,
                                                   XDataKind::WorldDisplacement, XDataKind::WorldDirection};
            values.push_back(XDataValue::point({*px, *py, pz.value_or(0.0)}, kKinds[point_kind]));
          }
          point_kind = -1;
          px = py = pz = std::nullopt;
        }
        break;
      }
    }
  }
}

Result<void> SectionReader::read_table_record_xdata(document::CadDocument& doc, Handle read_handle,
                                                    const void* table, std::string_view name) {
  if (read_handle != 0) return read_record_xdata(doc, read_handle);
  RecordedPairs rec = stream.take_recorded_pairs();
  // Recording is switched off before the pairs are replayed through the same stream.
  stream.record_xdata(false);
  if (rec.pairs.empty()) return {};
  // The pairs go back last first, so they are read again in their original order.
  for (auto it = rec.pairs.rbegin(); it != rec.pairs.rend(); ++it) stream.push_back(std::move(*it));
  auto read = read_xdata();
  if (!read) return Unexpected(read.error());
  if (read->ending) stream.push_back(std::move(*read->ending));
  if (read->data.records.empty()) return {};
  // The record just stored is the last of that name.
  const std::size_t index = doc.table_index(table);
  std::optional<std::pair<std::string, Handle>> stored;
  std::size_t i = 0;
  // Tables are counted as they are visited to find the one at `index`, so visit_tables and
  // table_index must keep the same order.
  doc.visit_tables([&](const auto& t) {
    if (i++ != index) return;
    for (const auto& [k, r] : t)
      if (r.name == name) stored.emplace(k, r.handle);
  });
  // The loss is only notified; reading goes on with success.
  if (!stored) {
    doc.notifications.push(NotificationKind::Error, "Extended data of table record '" + std::string(name) +
                                                        "' is dropped: the record was not kept");
    return {};
  }
  if (stored->second != 0) {
    doc.extended_data.insert_or_assign(stored->second, std::move(read->data));
    return {};
  }
  // A pending entry for the same table and key is overwritten, which keeps one entry per record.
  for (auto& pending : doc.unhandled_record_xdata)
    if (pending.table == index && pending.key == stored->first) {
      pending.data = std::move(read->data);
      return {};
    }
  doc.unhandled_record_xdata.push_back({index, std::move(stored->first), std::move(read->data)});
  return {};
}

Result<void> SectionReader::read_record_xdata(document::CadDocument& doc, Handle handle) {
  RecordedPairs rec = stream.take_recorded_pairs();
  stream.record_xdata(false);
  // The recorded pairs have been taken by now, so leaving here discards them.
  if (!rec.handle_text || rec.pairs.empty()) return {};
  // Objects that keep their own extended data are read by the object readers, which do not run
  // yet; table records never do.
  for (auto it = rec.pairs.rbegin(); it != rec.pairs.rend(); ++it) stream.push_back(std::move(*it));
  auto read = read_xdata();
  if (!read) return Unexpected(read.error());
  if (read->ending) stream.push_back(std::move(*read->ending));
  // A block without records does not erase data filed earlier under this handle.
  if (!read->data.records.empty()) doc.extended_data.insert_or_assign(handle, std::move(read->data));
  return {};
}

Result<void> SectionReader::skip_brace_group() {
  for (;;) {
    auto next = stream.read_pair();
    if (!next) return Unexpected(next.error());
    if (!*next) return {};
    // An unclosed group ends before the next record.
    if ((*next)->code == 0) {
      stream.push_back(std::move(**next));
      return {};
    }
    // Groups do not nest: the first "}" ends the skipping, and a 102 pair with other text is
    // passed over.
    if ((*next)->code == 102 && trim_unicode((*next)->value) == "}") return {};
  }
}

Result<std::vector<Handle>> SectionReader::read_reactors_group() {
  std::vector<Handle> out;
  for (;;) {
    auto next = stream.read_pair();
    if (!next) return Unexpected(next.error());
    // Whatever its text, a 102 pair ends the group and is consumed, whereas a code 0 pair below is
    // given back for the next record.
    if (!*next || (*next)->code == 102) return out;
    if ((*next)->code == 0) {
      stream.push_back(std::move(**next));
      return out;
    }
    if ((*next)->code == 330)
      if (const auto h = (*next)->as_handle()) out.push_back(*h);
  }
}

Result<std::optional<Handle>> SectionReader::read_xdictionary_group() {
  std::optional<Handle> out;
  for (;;) {
    auto next = stream.read_pair();
    if (!next) return Unexpected(next.error());
    if (!*next || (*next)->code == 102) return out;
    if ((*next)->code == 0) {
      stream.push_back(std::move(**next));
      return out;
    }
    // With several readable 360 pairs the last one wins.
    if ((*next)->code == 360)
      if (const auto h = (*next)->as_handle()) out = *h;
  }
}

Result<bool> SectionReader::read_annotative_xdata(DxfCodePair first) {
  // read_xdata expects to read the 1001 pair itself, so the one the caller has already taken goes
  // back first.
  stream.push_back(std::move(first));
  auto read = read_xdata();
  if (!read) return Unexpected(read.error());
  if (read->ending) stream.push_back(std::move(*read->ending));
  for (const auto& r : read->data.records) {
    if (r.application_name != "AcadAnnotative") continue;
    std::optional<std::int16_t> last;
    for (const auto& v : r.values)
      if (v.kind() == XDataKind::Int16) last = v.int16_value();
    // Only the first record of this application decides, by its last 16-bit integer: 1 then 0
    // gives false, 1 then 1 gives true, and none gives false.
    return last.has_value() && *last != 0;
  }
  return false;
}

}  // namespace drevanto::io::dxf::reader
