#pragma once
// Building blocks that read mappings out of ICU converters once, so that the per-string codecs run
// on plain tables without touching ICU.
#include <cstdint>
#include <optional>
#include <string_view>

struct UConverter;

namespace drevanto::io::dxf::detail {

// An ICU converter opened for strict table reads (conversion stops at the first unmapped or
// malformed byte). Closes itself.
class IcuConverter {
 public:
  explicit IcuConverter(const char* name);
  ~IcuConverter();
  IcuConverter(const IcuConverter&) = delete;
  IcuConverter& operator=(const IcuConverter&) = delete;

  bool ok() const { return conv_ != nullptr; }
  // The one character that exactly these bytes decode to, or none (unmapped, malformed, or not
  // exactly one character).
  std::optional<char32_t> decode_one(std::string_view bytes);

 private:
  UConverter* conv_ = nullptr;
};

}  // namespace drevanto::io::dxf::detail
