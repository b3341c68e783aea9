/*
 * Gives one way to read token values, whether a token was built from SAT text or still holds raw
 * SAB bytes. The accessors choose by kind first and, for raw tokens, by tag and payload size; an
 * empty optional means the token has no such value. display is built on these accessors, and the
 * functions at the end classify type names and sense words.
 */
#include "entities/acis/types.hpp"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "types/utf8.hpp"

namespace drevanto::entities::acis {

namespace {

// 2 to the power 63, one above the largest int64. That largest value has no exact double, so the
// limit is tested against this one.
constexpr double kTwo63 = 9223372036854775808.0;

// Accepts whole, finite numbers only: 2.5 gives nothing. Exactly 2^63 is clamped to the int64
// maximum and anything larger gives nothing. The clamp must come before the cast, which is
// undefined for values out of range.
std::optional<std::int64_t> integral(double v) {
  if (!std::isfinite(v) || std::trunc(v) != v || std::fabs(v) > kTwo63) return std::nullopt;
  if (v >= kTwo63) return std::numeric_limits<std::int64_t>::max();
  if (v <= -kTwo63) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(v);
}

// Reads n bytes, least significant first: 2C 01 gives 300. The caller must make sure that the n
// bytes exist and that n is at most 8.
std::uint64_t le(std::span<const std::uint8_t> d, std::size_t at, std::size_t n) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(d[at + i]) << (8 * i);
  return v;
}

double le_double(std::span<const std::uint8_t> d, std::size_t at) { return std::bit_cast<double>(le(d, at, 8)); }

// Number of length bytes in front of the text for a tag; 0 means that the tag carries no text.
std::size_t text_prefix(std::uint8_t tag) {
  switch (tag) {
    case 7: case 13: case 14: return 1;
    case 8: return 2;
    case 9: case 18: return 4;
    default: return 0;
  }
}

}  // namespace

std::optional<std::int64_t> SatToken::as_integer() const {
  switch (kind) {
    case SatTokenKind::Integer: return integer();
    case SatTokenKind::Float: return integral(real());
    case SatTokenKind::RawSab: {
      // Each numeric tag has a fixed width, and a payload of another size gives no value. The
      // casts go through signed types, so the single byte FF under tag 2 reads as -1.
      const std::size_t n = sab_payload().size();
      switch (sab_tag) {
        case 2: if (n == 1) return static_cast<std::int8_t>(sab_payload()[0]); break;
        case 3: if (n == 2) return static_cast<std::int16_t>(le(sab_payload(), 0, 2)); break;
        case 4: case 21: if (n == 4) return static_cast<std::int32_t>(le(sab_payload(), 0, 4)); break;
        case 23: if (n == 8) return static_cast<std::int64_t>(le(sab_payload(), 0, 8)); break;
        case 5:
          if (n == 4) {
            const float f = std::bit_cast<float>(static_cast<std::uint32_t>(le(sab_payload(), 0, 4)));
            if (std::isfinite(f) && std::fabs(f) > static_cast<float>(kTwo63)) return std::nullopt;
            return integral(static_cast<double>(f));
          }
          break;
        case 6: if (n == 8) return integral(le_double(sab_payload(), 0)); break;
        default: break;
      }
      return std::nullopt;
    }
    default: return std::nullopt;
  }
}

// Reads the same tags as as_integer but also accepts fractions, infinities and NaN. Large 64-bit
// integers may lose low digits in the conversion.
std::optional<double> SatToken::as_float() const {
  switch (kind) {
    case SatTokenKind::Integer: return static_cast<double>(integer());
    case SatTokenKind::Float: return real();
    case SatTokenKind::RawSab: {
      const std::size_t n = sab_payload().size();
      switch (sab_tag) {
        case 2: if (n == 1) return static_cast<double>(static_cast<std::int8_t>(sab_payload()[0])); break;
        case 3: if (n == 2) return static_cast<double>(static_cast<std::int16_t>(le(sab_payload(), 0, 2))); break;
        case 4: case 21:
          if (n == 4) return static_cast<double>(static_cast<std::int32_t>(le(sab_payload(), 0, 4)));
          break;
        case 23: if (n == 8) return static_cast<double>(static_cast<std::int64_t>(le(sab_payload(), 0, 8))); break;
        case 5:
          if (n == 4) return static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(le(sab_payload(), 0, 4))));
          break;
        case 6: if (n == 8) return le_double(sab_payload(), 0); break;
        default: break;
      }
      return std::nullopt;
    }
    default: return std::nullopt;
  }
}

// Returns a view into the token's own payload behind the length bytes, so it is valid only while
// that payload lives unchanged. Text that is not UTF-8 gives nothing.
std::optional<std::string_view> SatToken::sab_payload_text() const {
  if (kind != SatTokenKind::RawSab) return std::nullopt;
  const std::size_t prefix = text_prefix(sab_tag);
  if (prefix == 0 || sab_payload().size() < prefix) return std::nullopt;
  const std::string_view s(reinterpret_cast<const char*>(sab_payload().data()) + prefix, sab_payload().size() - prefix);
  if (!utf8::is_valid(s)) return std::nullopt;
  return s;
}

// Raw brace tags read as "{" and "}", so callers can follow nesting in both forms. Counted strings
// give nothing here; callers that want them ask text().
std::optional<std::string_view> SatToken::text_value() const {
  switch (kind) {
    case SatTokenKind::Word: case SatTokenKind::EnumWord: return text();
    case SatTokenKind::RawSab:
      if (sab_tag == 15) return std::string_view("{");
      if (sab_tag == 16) return std::string_view("}");
      return sab_payload_text();
    default: return std::nullopt;
  }
}

// Returns how many components were stored: 3, 2, or 0 if the token is no vector. Entries of out
// beyond that count are left as they were.
std::size_t SatToken::sab_vector(std::array<double, 3>& out) const {
  if (kind != SatTokenKind::RawSab) return 0;
  std::size_t n = 0;
  if ((sab_tag == 19 || sab_tag == 20) && sab_payload().size() == 24) n = 3;
  else if (sab_tag == 22 && sab_payload().size() == 16) n = 2;
  for (std::size_t i = 0; i < n; ++i) out[i] = le_double(sab_payload(), 8 * i);
  return n;
}

// NaN and infinities are written by hand to fix their spelling.
void append_shortest_plain(std::string& out, double v) {
  if (std::isnan(v)) {
    out += "NaN";
    return;
  }
  if (std::isinf(v)) {
    out += v < 0 ? "-inf" : "inf";
    return;
  }
  // Fixed notation has no exponent, so very small values need over 320 characters. The buffer
  // leaves room for these and for the 309 digits of the largest double.
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  out.append(buf, r.ptr);
}

std::string shortest_plain(double v) {
  std::string s;
  append_shortest_plain(s, v);
  return s;
}

std::string SatToken::display() const {
  std::string out;
  switch (kind) {
    case SatTokenKind::Word: case SatTokenKind::EnumWord: return std::string(text());
    case SatTokenKind::Pointer: case SatTokenKind::Integer: {
      if (kind == SatTokenKind::Pointer) out.push_back('$');
      out += std::to_string(integer());
      return out;
    }
    case SatTokenKind::Float:
      append_shortest_plain(out, real());
      // Keeps a whole real apart from an integer: 3 is shown as "3.0". Infinities are left without
      // the suffix.
      if (std::isfinite(real()) && std::trunc(real()) == real()) out += ".0";
      return out;
    case SatTokenKind::CountedString:
      // The number is the length in bytes: "abc" is shown as "@3 abc".
      out = "@" + std::to_string(text().size()) + " " + std::string(text());
      return out;
    case SatTokenKind::Position:
      for (std::size_t i = 0; i < 3; ++i) {
        if (i) out.push_back(' ');
        append_shortest_plain(out, position()[i]);
      }
      return out;
    case SatTokenKind::True: return "TRUE";
    case SatTokenKind::False: return "FALSE";
    case SatTokenKind::Terminator: return "#";
    case SatTokenKind::RawSab: break;
  }
  // Raw tokens are tried as vector, integer, real, text and brace in turn. The real is reached
  // only for values as_integer refuses, such as 2.5.
  std::array<double, 3> v{};
  if (const std::size_t n = sab_vector(v); n != 0) {
    for (std::size_t i = 0; i < n; ++i) {
      if (i) out.push_back(' ');
      append_shortest_plain(out, v[i]);
    }
    return out;
  }
  if (const auto i = as_integer()) return std::to_string(*i);
  if (const auto f = as_float()) return shortest_plain(*f);
  if (const auto t = sab_payload_text()) {
    if (sab_tag == 13 || sab_tag == 14) return std::string(*t);
    return "@" + std::to_string(t->size()) + " " + std::string(*t);
  }
  if (sab_tag == 15) return "{";
  if (sab_tag == 16) return "}";
  static constexpr char kHex[] = "0123456789abcdef";
  // Last resort with the tag in hex and the payload size: tag 22 with 5 bytes gives "<sab:16:5>".
  out = "<sab:";
  out.push_back(kHex[sab_tag >> 4]);
  out.push_back(kHex[sab_tag & 15]);
  out += ":" + std::to_string(sab_payload().size()) + ">";
  return out;
}

// Kinds are compared first, so Integer 1 and Float 1.0 differ. Reals use the ordinary comparison:
// NaN is unequal to itself, and 0.0 equals -0.0. Kinds without a payload are equal once kind and
// tag agree.
bool operator==(const SatToken& a, const SatToken& b) {
  if (a.kind != b.kind || a.sab_tag != b.sab_tag) return false;
  switch (a.kind) {
    case SatTokenKind::Word: case SatTokenKind::EnumWord: case SatTokenKind::CountedString: case SatTokenKind::RawSab:
      return a.bytes() == b.bytes();
    case SatTokenKind::Pointer: case SatTokenKind::Integer: return a.integer() == b.integer();
    case SatTokenKind::Float: return a.real() == b.real();
    case SatTokenKind::Position: return a.position() == b.position();
    default: return true;
  }
}

// Returns the last part that is not empty: "plane-surface" gives "surface" and "face-" gives
// "face". If there is no such part, as in "-", the input comes back whole. The result is a view
// into the argument.
std::string_view base_type_name(std::string_view entity_type) {
  std::string_view last;
  std::size_t pos = 0;
  while (pos <= entity_type.size()) {
    const std::size_t dash = entity_type.find('-', pos);
    const std::size_t end = dash == std::string_view::npos ? entity_type.size() : dash;
    if (end > pos) last = entity_type.substr(pos, end - pos);
    if (dash == std::string_view::npos) break;
    pos = dash + 1;
  }
  return last.empty() ? entity_type : last;
}

// Expects a base name. A full name such as "plane-surface" is not found, so pass it through
// base_type_name first.
bool is_topology_base_name(std::string_view b) {
  static constexpr std::string_view kNames[] = {"body", "lump", "shell", "subshell", "face",
                                                "loop", "coedge", "edge", "vertex", "wire",
                                                "point", "curve", "pcurve", "surface", "transform"};
  for (auto n : kNames)
    if (n == b) return true;
  return false;
}

// Counted strings never count as logical, even if they hold one of these words. Raw text tokens
// do.
bool is_logical_token(const SatToken& t) {
  if (t.kind == SatTokenKind::True || t.kind == SatTokenKind::False) return true;
  std::optional<std::string_view> s;
  if (t.kind == SatTokenKind::Word || t.kind == SatTokenKind::EnumWord) s = t.text();
  else if (t.kind == SatTokenKind::RawSab) s = t.sab_payload_text();
  if (!s) return false;
  return *s == "in" || *s == "out" || *s == "single" || *s == "double" || *s == "forward" || *s == "reversed";
}

// Index of the first logical token, or nothing if there is none.
std::optional<std::size_t> find_logical_token(const std::vector<SatToken>& tokens) {
  for (std::size_t i = 0; i < tokens.size(); ++i)
    if (is_logical_token(tokens[i])) return i;
  return std::nullopt;
}

}  // namespace drevanto::entities::acis
