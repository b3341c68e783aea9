#pragma once
// Builds SAB byte strings field by field for the reader tests.
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace drevanto::entities::acis::test {

class SabBuilder {
 public:
  SabBuilder& raw(std::string_view s) {
    out_.insert(out_.end(), s.begin(), s.end());
    return *this;
  }
  SabBuilder& byte(std::uint8_t b) {
    out_.push_back(b);
    return *this;
  }
  SabBuilder& le(std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i) out_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return *this;
  }
  SabBuilder& u32(std::uint32_t v) { return le(v, 4); }
  SabBuilder& real(double d) { return le(std::bit_cast<std::uint64_t>(d), 8); }
  // Tag 7: one-byte length.
  SabBuilder& text(std::string_view s) {
    byte(7).byte(static_cast<std::uint8_t>(s.size()));
    return raw(s);
  }
  SabBuilder& number(double d) { return byte(6).real(d); }
  // Signature, version, counts, flags, the three texts and two or three numbers.
  SabBuilder& header(std::uint32_t version = 700, std::uint32_t flags = 0, bool third_number = true) {
    raw("ACIS BinaryFile").u32(version).u32(2).u32(1).u32(flags);
    text("unit test").text("ACIS 7.0 NT").text("Tue Dec 15 10:00:00 2026");
    number(1.0).number(1e-6);
    if (third_number) number(1e-10);
    return *this;
  }
  // A class name of one or more parts: tag 14 for all but the last, tag 13 for the last.
  SabBuilder& name(std::initializer_list<std::string_view> parts) {
    std::size_t i = 0;
    for (const auto p : parts) {
      byte(++i == parts.size() ? 13 : 14).byte(static_cast<std::uint8_t>(p.size()));
      raw(p);
    }
    return *this;
  }
  SabBuilder& terminator() { return name({"End", "of", "ACIS", "data"}); }
  std::size_t size() const { return out_.size(); }
  const std::vector<std::uint8_t>& bytes() const { return out_; }

 private:
  std::vector<std::uint8_t> out_;
};

}  // namespace drevanto::entities::acis::test
