/*
 * Turns lists of group code and value pairs into DXF input held in memory, as text or as binary,
 * and splits DXF text back into such pairs. The binary form takes its value types and parsing from
 * the reader's own code, while the splitter uses no reader code and so gives an independent view
 * of a text.
 */
#pragma once
// Small DXF inputs built by hand: text pairs, and the same pairs as binary DXF.
#include <bit>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "io/dxf/reader/code_pair.hpp"
#include "io/dxf/reader/stream_reader.hpp"

namespace drevanto::testing {

using TextPairs = std::vector<std::pair<int, std::string>>;

// "code\nvalue\n" per pair.
inline std::string dxf_text(const TextPairs& pairs, std::string_view eol = "\n") {
  std::string s;
  for (const auto& [c, v] : pairs) s += std::to_string(c) + std::string(eol) + v + std::string(eol);
  return s;
}

// The span borrows the string's storage, so the string must outlive it; a temporary lasts only to
// the end of the full expression.
inline std::span<const std::uint8_t> as_bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// The binary DXF of text pairs, two-byte codes; values are laid out by the code's value type from
// their text.
inline std::string dxf_binary(const TextPairs& pairs) {
  using io::dxf::reader::GroupCodeValueType;
  std::string out(io::dxf::reader::kBinarySentinel);
  auto put = [&](const void* p, std::size_t n) { out.append(static_cast<const char*>(p), n); };
  for (const auto& [code, text] : pairs) {
    // Codes go out as two bytes in host order: on a little-endian machine 310 (0x136) becomes 36
    // 01.
    const auto c16 = static_cast<std::int16_t>(code);
    put(&c16, 2);
    const auto pair = io::dxf::reader::DxfCodePair::make(code, text);
    switch (io::dxf::reader::value_type_of_code(code)) {
      case GroupCodeValueType::Bool: {
        const char b = pair.is_bool() && pair.boolean ? 1 : 0;
        put(&b, 1);
        break;
      }
      case GroupCodeValueType::Byte:
      case GroupCodeValueType::Int16: {
        const auto v = static_cast<std::int16_t>(pair.integer);
        put(&v, 2);
        break;
      }
      case GroupCodeValueType::Int32: {
        const auto v = static_cast<std::int32_t>(pair.integer);
        put(&v, 4);
        break;
      }
      case GroupCodeValueType::Int64: {
        const std::int64_t v = pair.integer;
        put(&v, 8);
        break;
      }
      case GroupCodeValueType::Double: {
        const double v = pair.real;
        put(&v, 8);
        break;
      }
      case GroupCodeValueType::BinaryChunk: {
        std::vector<std::uint8_t> bytes;
        // Two hex digits make one byte, so "AB01" is written as the count 2, then AB 01; an odd
        // last digit is dropped.
        for (std::size_t i = 0; i + 1 < text.size(); i += 2) bytes.push_back(std::stoi(text.substr(i, 2), nullptr, 16));
        const auto n = static_cast<std::uint8_t>(bytes.size());
        put(&n, 1);
        put(bytes.data(), n);
        break;
      }
      default:
        // Values of the remaining types are stored as their text, and the zero byte marks where
        // they end.
        out += text;
        out.push_back('\0');
        break;
    }
  }
  return out;
}

// Pairs of a text DXF, read with the test's own plain split (code line, value line).
inline TextPairs split_text_pairs(std::string_view text) {
  TextPairs out;
  std::size_t pos = 0;
  auto line = [&]() -> std::optional<std::string> {
    if (pos >= text.size()) return std::nullopt;
    std::size_t e = text.find('\n', pos);
    // A last line without a line end still counts, while a final line end adds no empty line,
    // since pos then equals the size.
    if (e == std::string_view::npos) e = text.size();
    std::string l(text.substr(pos, e - pos));
    pos = e + 1;
    if (!l.empty() && l.back() == '\r') l.pop_back();
    return l;
  };
  for (;;) {
    const auto c = line();
    const auto v = line();
    // A code with no value line after it is dropped.
    if (!c || !v) break;
    // std::stoi skips the blanks that pad a code, and throws if the line holds no number.
    out.emplace_back(std::stoi(*c), *v);
  }
  return out;
}

}  // namespace drevanto::testing
