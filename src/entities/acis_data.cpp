/*
 * Works on stored ACIS models, either SAB bytes or SAT text, and converts a revision to and from
 * GUID text. The geometry queries and the transform share one parse step, which picks the form by
 * `is_sab` and gives none for empty or unreadable data. Queries work on that temporary document,
 * while a transform changes its placement and writes it back in the same form. Saving rewrites
 * only SAB data that carries the library's own product id.
 */
#include "entities/acis_data.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "entities/acis/parser.hpp"
#include "entities/acis/sab_reader.hpp"
#include "entities/acis/sab_writer.hpp"
#include "entities/acis/writer.hpp"
#include "types/numbers.hpp"

namespace drevanto::entities {

namespace {

// The product id of the library's own SAT header.
constexpr std::string_view kOwnProductId = "drevanto";
// SAB fixed header size; the first header string starts here.
constexpr std::size_t kSabFixedHeader = 31;
constexpr std::uint8_t kSabShortStringTag = 7;

// Expects the tag at byte 31, the length at 32 and the text from 33. The first size check
// guarantees the two leading bytes, so the later subtraction cannot wrap.
bool is_own_sab(const std::vector<std::uint8_t>& d) {
  if (d.size() < kSabFixedHeader + 2) return false;
  if (d[kSabFixedHeader] != kSabShortStringTag) return false;
  const std::size_t len = d[kSabFixedHeader + 1];
  if (len != kOwnProductId.size() || d.size() - (kSabFixedHeader + 2) < len) return false;
  for (std::size_t i = 0; i < len; ++i)
    if (d[kSabFixedHeader + 2 + i] != static_cast<std::uint8_t>(kOwnProductId[i])) return false;
  return true;
}

}  // namespace

// Own data is read and written afresh; if either step fails, the stored bytes are returned as they
// are.
std::vector<std::uint8_t> AcisData::sab_for_save() const {
  if (!is_own_sab(sab_data)) return sab_data;
  const auto read = acis::SabReader::read_with_consumed(sab_data);
  if (!read) return sab_data;
  auto written = acis::SabWriter::write(read->document);
  return written ? std::move(*written) : sab_data;
}

namespace {

std::optional<acis::SatDocument> parse_model(const AcisData& a) {
  if (a.is_sab) {
    if (a.sab_data.empty()) return std::nullopt;
    auto r = acis::SabReader::read_with_consumed(a.sab_data);
    if (!r) return std::nullopt;
    return std::move(r->document);
  }
  if (a.sat_text.empty()) return std::nullopt;
  auto d = acis::SatParser::parse(a.sat_text);
  if (!d) return std::nullopt;
  return std::move(*d);
}

Vector3 row(const std::array<double, 9>& m, std::size_t r) { return {m[r * 3], m[r * 3 + 1], m[r * 3 + 2]}; }

// The candidate position of a point record: its last three-coordinate token, else its last three
// numbers.
std::optional<Vector3> point_position(const acis::SatRecord& r) {
  std::optional<Vector3> p;
  for (const auto& t : r.tokens) {
    std::array<double, 3> v{};
    if (t.kind == acis::SatTokenKind::Position) {
      const auto q = t.position();
      p = Vector3{q[0], q[1], q[2]};
    } else if (t.kind == acis::SatTokenKind::RawSab && (t.sab_tag == 19 || t.sab_tag == 20) && t.sab_vector(v) == 3)
      p = Vector3{v[0], v[1], v[2]};
  }
  // The loop above does not stop at a match, so the last point token wins; loose numbers count
  // only when there is none.
  if (p) return p;
  std::array<double, 3> last{};
  std::size_t n = 0;
  for (const auto& t : r.tokens) {
    if (const auto f = t.as_float()) {
      // A sliding window of three: the numbers 7, 1, 2, 3 leave 1, 2, 3.
      last[0] = last[1];
      last[1] = last[2];
      last[2] = *f;
      ++n;
    }
  }
  if (n < 3) return std::nullopt;
  return Vector3{last[0], last[1], last[2]};
}

// NaN means no value yet, so the first coordinate replaces it. A NaN coordinate arriving later
// compares false and is ignored.
void keep_min(double& lo, double v) {
  if (std::isnan(lo) || v < lo) lo = v;
}
void keep_max(double& hi, double v) {
  if (std::isnan(hi) || v > hi) hi = v;
}

}  // namespace

// Middle of the box around the placed points, not their mean: x values 0, 1 and 10 give 5. Curves
// and surfaces reaching beyond the points do not count.
std::optional<Vector3> AcisData::geometry_centre() const {
  const auto doc = parse_model(*this);
  if (!doc) return std::nullopt;
  const acis::SatPlacement pl = doc->placement();
  const Vector3 a = row(pl.matrix, 0), b = row(pl.matrix, 1), c = row(pl.matrix, 2);
  const Vector3 t{pl.translation[0], pl.translation[1], pl.translation[2]};
  const double nan = std::numeric_limits<double>::quiet_NaN();
  Vector3 lo{nan, nan, nan}, hi{nan, nan, nan};
  bool any = false;
  for (const auto& r : doc->records) {
    if (r.entity_type != "point") continue;
    const auto p = point_position(r);
    if (!p) continue;
    // Matrix rows are the images of the axes; scale applies before translation. With identity
    // rows, scale 2 and translation (10, 0, 0), point (1, 2, 3) lands at (12, 4, 6).
    const Vector3 q = t + (a * p->x + b * p->y + c * p->z) * pl.scale;
    keep_min(lo.x, q.x), keep_min(lo.y, q.y), keep_min(lo.z, q.z);
    keep_max(hi.x, q.x), keep_max(hi.y, q.y), keep_max(hi.z, q.z);
    any = true;
  }
  if (!any) return std::nullopt;
  return Vector3{(lo.x + hi.x) * 0.5, (lo.y + hi.y) * 0.5, (lo.z + hi.z) * 0.5};
}

std::optional<Vector3> AcisData::placement_origin() const {
  const auto doc = parse_model(*this);
  if (!doc) return std::nullopt;
  if (std::none_of(doc->records.begin(), doc->records.end(), [](const acis::SatRecord& r) { return r.entity_type == "transform"; }))
    return std::nullopt;
  const auto t = doc->placement().translation;
  return Vector3{t[0], t[1], t[2]};
}

// The old scale is folded into the rows, so the new placement has scale 1: row (1, 0, 0) at scale
// 2 enters as (2, 0, 0). If parsing or SAB writing fails, the stored data stays unchanged.
void AcisData::apply_transform(const Matrix4& m) {
  if (is_sab ? sab_data.empty() : sat_text.empty()) return;
  auto doc = parse_model(*this);
  if (!doc) return;
  const acis::SatPlacement pl = doc->placement();
  const double s = pl.scale;
  const Vector3 x = m.transform_direction(row(pl.matrix, 0) * s);
  const Vector3 y = m.transform_direction(row(pl.matrix, 1) * s);
  const Vector3 z = m.transform_direction(row(pl.matrix, 2) * s);
  const Vector3 o{pl.translation[0], pl.translation[1], pl.translation[2]};
  const Vector3 no = m.transform_direction(o) + Vector3{m.m[0][3], m.m[1][3], m.m[2][3]};
  doc->set_placement({x.x, x.y, x.z, y.x, y.y, y.z, z.x, z.y, z.z}, {no.x, no.y, no.z}, 1.0);
  if (is_sab) {
    auto bytes = acis::SabWriter::write(*doc);
    if (!bytes) return;
    sab_data = std::move(*bytes);
    // Any text kept beside the SAB bytes would still describe the model before the transform.
    sat_text.clear();
  } else {
    // The writer ends its text with the end marker, which is not stored.
    sat_text = strip_sat_terminator(acis::SatWriter::write(*doc));
  }
}

// Stops at the first end marker and drops what follows. Each kept line ends in a bare LF, even a
// last one that had none: "a\r\nb" becomes "a\nb\n".
std::string AcisData::strip_sat_terminator(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 1);
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t lf = text.find('\n', pos);
    std::string_view line = text.substr(pos, lf == std::string_view::npos ? std::string_view::npos : lf - pos);
    pos = lf == std::string_view::npos ? text.size() : lf + 1;
    if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.starts_with("End-of-ACIS-data") || line.starts_with("End-of-ASM-data")) break;
    out.append(line);
    out.push_back('\n');
  }
  return out;
}

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

void put_hex(std::string& out, std::uint64_t v, int digits) {
  for (int i = digits - 1; i >= 0; --i) out += kHexDigits[(v >> (4 * i)) & 0xF];
}

}  // namespace

std::string AcisRevision::guid_text() const {
  std::string out;
  out.reserve(38);
  out += '{';
  put_hex(out, static_cast<std::uint32_t>(major), 8);
  out += '-';
  put_hex(out, minor1, 4);
  out += '-';
  put_hex(out, minor2, 4);
  out += '-';
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Splits the eight bytes into the last two groups, of 4 and 12 digits.
    if (i == 2) out += '-';
    put_hex(out, bytes[i], 2);
  }
  out += '}';
  return out;
}

// Digits collect in a local array and the members are set only at the end, so rejected text leaves
// the revision untouched.
bool AcisRevision::set_guid_text(std::string_view text) {
  // Hex digit runs between the braces and dashes: 8, 4, 4, 4, 12.
  if (text.size() != 38 || text.front() != '{' || text.back() != '}') return false;
  std::array<std::uint8_t, 16> v{};
  std::size_t n = 0;
  for (std::size_t i = 1; i + 1 < text.size(); ++i) {
    if (i == 9 || i == 14 || i == 19 || i == 24) {
      if (text[i] != '-') return false;
      continue;
    }
    const int d = hex_digit_value(text[i]);
    if (d < 0) return false;
    // Two digits share a byte, high half first: "A3" gives 0x0A, then 0xA3.
    v[n / 2] = static_cast<std::uint8_t>(v[n / 2] << 4 | d);
    ++n;
  }
  // Widening to unsigned first keeps the shift by 24 defined; a first byte of 0x80 or more gives a
  // negative `major`, which `guid_text` prints back as the same digits.
  major = static_cast<std::int32_t>(std::uint32_t{v[0]} << 24 | std::uint32_t{v[1]} << 16 | std::uint32_t{v[2]} << 8 | v[3]);
  minor1 = static_cast<std::uint16_t>(v[4] << 8 | v[5]);
  minor2 = static_cast<std::uint16_t>(v[6] << 8 | v[7]);
  std::copy(v.begin() + 8, v.end(), bytes.begin());
  return true;
}

}  // namespace drevanto::entities
