#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "entities/entity.hpp"
#include "entity_test_support.hpp"
#include "io/dxf/writer/section_writer/entities/entity_body.hpp"

namespace drevanto::io::dxf::writer::testing {

// "code=value code=value ..." as pairs; values hold no spaces.
inline Pairs groups(std::string_view spec) {
  Pairs out;
  std::size_t pos = 0;
  while (pos < spec.size()) {
    while (pos < spec.size() && spec[pos] == ' ') ++pos;
    if (pos >= spec.size()) break;
    std::size_t end = spec.find(' ', pos);
    if (end == std::string_view::npos) end = spec.size();
    const std::string_view item = spec.substr(pos, end - pos);
    const std::size_t eq = item.find('=');
    out.emplace_back(std::string(item.substr(0, eq)), eq == std::string_view::npos ? "" : std::string(item.substr(eq + 1)));
    pos = end;
  }
  return out;
}

inline Pairs trimmed_pairs(const std::string& text) {
  Pairs p = pairs_of(text);
  for (auto& [c, v] : p) v.erase(0, v.find_first_not_of(' '));
  return p;
}

// The whole record of one entity written by write_entity_body into a fresh writer.
inline Pairs record_of(const entities::Entity& e, DxfVersion v = DxfVersion::AC1032) {
  WriterHarness h(v);
  const auto r = write_entity_body(h.s, e, 0x1F);
  EXPECT_TRUE(r) << (r ? "" : r.error().message());
  return trimmed_pairs(h.out);
}

// The groups from the first 100 `marker` on (empty when the marker is missing).
inline Pairs from_marker(const Pairs& p, std::string_view marker) {
  for (std::size_t i = 0; i < p.size(); ++i) {
    if (p[i].first == "100" && p[i].second == marker) return Pairs(p.begin() + static_cast<std::ptrdiff_t>(i), p.end());
  }
  return {};
}

inline std::size_t count_code(const Pairs& p, std::string_view code) {
  std::size_t n = 0;
  for (const auto& [c, v] : p) n += c == code ? 1 : 0;
  return n;
}

// The value of the first group `code`, or "<none>".
inline std::string value_of(const Pairs& p, std::string_view code) {
  for (const auto& [c, v] : p)
    if (c == code) return v;
  return "<none>";
}

}  // namespace drevanto::io::dxf::writer::testing
