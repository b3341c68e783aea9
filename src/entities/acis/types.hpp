#pragma once
// The in-memory ACIS model shared by the SAT and SAB codecs: a header plus records of tokens that
// stay close to the file form, so data of any ACIS class passes through unchanged.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace drevanto::entities::acis {

// A record number that `Pointer` tokens and attribute slots refer to; -1 means none.
using SatPointer = std::int32_t;
inline constexpr SatPointer kNoSatPointer = -1;

enum class SatTokenKind : std::uint8_t {
  Word = 0,
  Pointer = 1,
  Integer = 2,
  Float = 3,
  CountedString = 4,
  Position = 5,
  True = 6,
  False = 7,
  Terminator = 8,
  EnumWord = 9,
  RawSab = 10,
};

// One token of a record. Only the members of the token's kind are meaningful.
struct SatToken {
  SatTokenKind kind = SatTokenKind::Word;
  // Word, CountedString, EnumWord.
  std::string text;
  // Integer; Pointer keeps its record number here too.
  std::int64_t integer = 0;
  // Float.
  double real = 0.0;
  // Position.
  std::array<double, 3> position{};
  // RawSab: the tag byte and the payload exactly as it follows the tag (length prefixes included).
  std::uint8_t sab_tag = 0;
  std::vector<std::uint8_t> sab_payload;

  static SatToken pointer(SatPointer p) {
    SatToken t;
    t.kind = SatTokenKind::Pointer;
    t.integer = p;
    return t;
  }
  static SatToken boolean(bool v) {
    SatToken t;
    t.kind = v ? SatTokenKind::True : SatTokenKind::False;
    return t;
  }
  static SatToken raw_sab(std::uint8_t tag, std::vector<std::uint8_t> payload) {
    SatToken t;
    t.kind = SatTokenKind::RawSab;
    t.sab_tag = tag;
    t.sab_payload = std::move(payload);
    return t;
  }
  static SatToken word(std::string text) { return with_text(SatTokenKind::Word, std::move(text)); }
  static SatToken enum_word(std::string text) { return with_text(SatTokenKind::EnumWord, std::move(text)); }
  static SatToken counted(std::string text) { return with_text(SatTokenKind::CountedString, std::move(text)); }
  static SatToken integer_value(std::int64_t v) {
    SatToken t;
    t.kind = SatTokenKind::Integer;
    t.integer = v;
    return t;
  }
  static SatToken real_value(double v) {
    SatToken t;
    t.kind = SatTokenKind::Float;
    t.real = v;
    return t;
  }
  static SatToken terminator() {
    SatToken t;
    t.kind = SatTokenKind::Terminator;
    return t;
  }

  // Integral numbers only: reals must be whole and within 64 bits; SAB numbers at their exact size.
  [[nodiscard]] std::optional<std::int64_t> as_integer() const;
  [[nodiscard]] std::optional<double> as_float() const;
  // The text of a string-carrying SAB token (tags 7, 8, 9, 13, 14, 18) when it is UTF-8.
  [[nodiscard]] std::optional<std::string_view> sab_payload_text() const;
  // Words, enumeration words and SAB texts; "{" and "}" for SAB subtype braces.
  [[nodiscard]] std::optional<std::string_view> text_value() const;
  // Two or three little-endian doubles of a SAB vector token (tags 19, 20 with 24 bytes, 22 with 16).
  [[nodiscard]] std::size_t sab_vector(std::array<double, 3>& out) const;
  [[nodiscard]] std::string display() const;

  friend bool operator==(const SatToken&, const SatToken&) = default;

 private:
  static SatToken with_text(SatTokenKind k, std::string text) {
    SatToken t;
    t.kind = k;
    t.text = std::move(text);
    return t;
  }
};

// The last non-empty "-" component of a type name (plane-surface gives surface).
std::string_view base_type_name(std::string_view entity_type);
// body, lump, shell, subshell, face, loop, coedge, edge, vertex, wire, point, curve, pcurve,
// surface and transform.
bool is_topology_base_name(std::string_view base);
// True, False, or a token reading in, out, single, double, forward or reversed.
bool is_logical_token(const SatToken& t);
std::optional<std::size_t> find_logical_token(const std::vector<SatToken>& tokens);

// The shortest digits that read back to the same double, never with an exponent.
std::string shortest_plain(double v);
void append_shortest_plain(std::string& out, double v);

struct SatHeader {
  std::uint32_t major_version = 7;
  std::uint32_t minor_version = 0;
  std::uint32_t point_version = 0;
  std::uint64_t record_count = 0;
  std::uint64_t body_count = 0;
  bool has_history = false;
  std::string product_id = "drevanto";
  std::string acis_version = "ACIS 7.0";
  std::string date = "Thu Jan 01 00:00:00 2023";
  double unit_scale = 10.0;
  double resabs = 1e-6;
  std::optional<double> resnor = 1e-10;
  friend bool operator==(const SatHeader&, const SatHeader&) = default;
};

struct SatRecord {
  std::string entity_type;
  std::vector<SatToken> tokens;
  // The SAB name before its first "-", when the name has one.
  std::optional<std::string> type_prefix;
  // The record as SAT text, kept for reference only.
  std::optional<std::string> source_text;
  std::int32_t index = 0;
  SatPointer attribute = kNoSatPointer;
  std::int32_t history = -1;
  friend bool operator==(const SatRecord&, const SatRecord&) = default;
};

// Rotation rows, translation and scale of a body's placement.
struct SatPlacement {
  std::array<double, 9> matrix{1, 0, 0, 0, 1, 0, 0, 0, 1};
  std::array<double, 3> translation{};
  double scale = 1.0;
};

struct SatDocument {
  SatHeader header;
  std::vector<SatRecord> records;

  // Pointer values name record positions throughout (the readers number records by position).
  [[nodiscard]] SatPlacement placement() const;
  void set_placement(const std::array<double, 9>& matrix, const std::array<double, 3>& translation, double scale);
  // Keeps topology, geometry and transform records, renumbered.
  void strip_for_sab();
  // An ACIS 7 copy with the record tails that layout needs and bodies first; none when nothing
  // would change.
  [[nodiscard]] std::optional<SatDocument> completed_for_restore() const;
  void bodies_first();
  friend bool operator==(const SatDocument&, const SatDocument&) = default;
};

}  // namespace drevanto::entities::acis
