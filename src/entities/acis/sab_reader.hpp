#pragma once
// Reader of SAB, the binary form of ACIS model data. It parses one blob into a `SatDocument` and
// reports how many bytes the blob occupied, so that callers can find data stored behind it.
//
// Booleans and enumeration numbers are then rewritten into the keywords SAT text uses (forward,
// single, full, open ...), so that the document writes as SAT text and back as the same SAB.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>

#include "entities/acis/types.hpp"

namespace drevanto::entities::acis {

enum class SabErrorKind : std::uint8_t {
  Signature,      // not SAB data
  UnexpectedEnd,  // a field reaches past the end of the input
  UnexpectedTag,  // `tag` at `position`; tag 0 when the input ended where a tag was expected
  InvalidUtf8,    // a header text or a class-name part is not UTF-8
};

struct SabError {
  SabErrorKind kind = SabErrorKind::Signature;
  std::uint8_t tag = 0;
  std::size_t position = 0;
  friend bool operator==(const SabError&, const SabError&) = default;
};

struct SabReadResult {
  SatDocument document;
  // From the start of the signature through the end of the terminator's name; the whole input
  // when no terminator record was found. Never more than the input's size.
  std::size_t consumed = 0;
};

// The keyword passes the reader runs on every record: boolean words, subtype enumerations, spline
// senses.
void apply_sab_keyword_passes(SatRecord& record);

class SabReader {
 public:
  [[nodiscard]] static std::expected<SabReadResult, SabError> read_with_consumed(std::span<const std::uint8_t> bytes);
  // The same checks and the same consumed count, without keeping the records: for callers that
  // only need to know where a valid blob ends.
  [[nodiscard]] static std::expected<std::size_t, SabError> measure(std::span<const std::uint8_t> bytes);
};

}  // namespace drevanto::entities::acis
