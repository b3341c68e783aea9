#include "entities/acis/dxf_text.hpp"

namespace drevanto::entities::acis {

namespace {

char map_ascii(unsigned char c) {
  if (c == 9 || c == 10 || c == 13 || c == 32) return static_cast<char>(c);
  if (c >= 0x40 && c <= 0x5F) return static_cast<char>(159 - c);
  return static_cast<char>(c ^ 0x5F);
}

std::string transform(std::string_view text, bool caret_space, std::size_t extra) {
  std::string out;
  out.reserve(text.size() + extra);
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    // Bytes of multi-byte characters are all 0x80 or above, so byte-wise mapping keeps them.
    if (c >= 0x80) {
      out.push_back(ch);
      continue;
    }
    out.push_back(map_ascii(c));
    if (caret_space && c == 'A') out.push_back(' ');
  }
  return out;
}

}  // namespace

std::string decode_dxf_acis_text(std::string_view text) { return transform(text, false, 0); }

std::string encode_dxf_acis_text(std::string_view text, bool caret_space) { return transform(text, caret_space, 16); }

}  // namespace drevanto::entities::acis
