#pragma once
// The in-memory ACIS model shared by the SAT and SAB codecs: a header plus records of tokens that
// stay close to the file form, so data of any ACIS class passes through unchanged.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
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
};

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
};

struct SatDocument {
  SatHeader header;
  std::vector<SatRecord> records;
};

}  // namespace drevanto::entities::acis
