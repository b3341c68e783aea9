#pragma once
// Every pair of one object record filed under the subclass marker it stood under, in file order,
// for readers that take values by (subclass, code) and may read one value any number of times.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "types/geometry.hpp"
#include "types/handle.hpp"

namespace drevanto::io::dxf::reader {

class SubclassPairLists {
 public:
  struct Entry {
    std::int32_t code = 0;
    std::uint32_t offset = 0;  // into the store's one text buffer
    std::uint32_t length = 0;
  };

  // Files the pair under `subclass` (the empty text before the record's first 100 pair).
  void add(std::string_view subclass, std::int32_t code, std::string_view value);

  // The entries of a subclass in file order; empty when the record has no such subclass.
  [[nodiscard]] const std::vector<Entry>& entries(std::string_view subclass) const;
  // The text of an entry exactly as stored.
  [[nodiscard]] std::string_view text(const Entry& e) const {
    return std::string_view(text_).substr(e.offset, e.length);
  }

  // Every value of (subclass, code) in file order; trimmed unless the code is a text or unknown.
  [[nodiscard]] std::vector<std::string_view> values(std::string_view subclass, std::int32_t code) const;
  [[nodiscard]] std::string last_string(std::string_view subclass, std::int32_t code) const;
  [[nodiscard]] double last_f64(std::string_view subclass, std::int32_t code) const;
  [[nodiscard]] std::int32_t last_i32(std::string_view subclass, std::int32_t code) const;
  [[nodiscard]] Handle last_handle(std::string_view subclass, std::int32_t code) const;
  // (c, c + 10, c + 20).
  [[nodiscard]] Vector3 last_point3(std::string_view subclass, std::int32_t code) const;
  // (140, 141, 142), taking 150 for an absent 141 and 160 for an absent 142.
  [[nodiscard]] Vector3 last_vec3_with_fallback(std::string_view subclass) const;
  [[nodiscard]] bool has(std::string_view subclass, std::int32_t code) const;

 private:
  [[nodiscard]] std::string_view last_value(std::string_view subclass, std::int32_t code) const;

  struct MarkerHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, std::vector<Entry>, MarkerHash, std::equal_to<>> lists_;
  std::string text_;
};

// Text parsers of the pair store's readers; each gives nothing for text it does not accept.
// Signed 32-bit decimal: optional sign, digits only, in range (the text is trimmed first).
std::optional<std::int32_t> pair_text_i32(std::string_view text);
// Signed 16-bit decimal under the same rules.
std::optional<std::int16_t> pair_text_i16(std::string_view text);
// Unsigned decimal count: optional plus sign, digits only, at most 64 bits.
std::optional<std::uint64_t> pair_text_count(std::string_view text);
// Decimal real, or inf, infinity and nan in any letter case.
std::optional<double> pair_text_f64(std::string_view text);

}  // namespace drevanto::io::dxf::reader
