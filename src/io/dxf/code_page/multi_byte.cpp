// Shift_JIS, GBK (with the gb18030 decoder), Big5 and EUC-KR as the Encoding Standard defines their
// decoders and encoders. The two-byte indexes are read once from ICU converters; four-byte gb18030
// sequences go through a per-thread ICU converter.
#include <array>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "io/dxf/code_page/code_page_tables.hpp"
#include "io/dxf/code_page/icu_table.hpp"
#include "types/utf8.hpp"

namespace drevanto::io::dxf::detail {

namespace {

bool is_private_use(char32_t c) { return c >= 0xE000 && c <= 0xF8FF; }

// One two-byte index: pointer -> character (0 = none) and character -> first encodable pointer + 1.
struct Index {
  std::vector<char32_t> forward;
  std::vector<std::uint16_t> reverse_bmp;                    // 65536 entries, pointer + 1, 0 = none
  std::unordered_map<char32_t, std::uint16_t> reverse_astral;  // pointer + 1
};

struct Layout {
  const char* icu_name;
  std::uint32_t pointers;
  // Pointer to its two bytes.
  void (*bytes)(std::uint32_t pointer, char out[2]);
  bool drop_private_use;  // the Standard's index holds no private-use characters here
};

// Each lead byte covers 188 trails. Leads jump from 0x9F to 0xE0 and trails from 0x7E to 0x80.
// Pointer 283 is 1 * 188 + 95 and gives 0x82 0xA0. The formula in decode_shift_jis must stay the
// inverse of this.
void sjis_bytes(std::uint32_t p, char out[2]) {
  const std::uint32_t lead = p / 188, trail = p % 188;
  out[0] = static_cast<char>(lead + (lead < 0x1F ? 0x81 : 0xC1));
  out[1] = static_cast<char>(trail + (trail < 0x3F ? 0x40 : 0x41));
}
// There are 190 trails per lead, 0x40..0x7E and 0x80..0xFE: pointer 63 gives 0x81 0x80.
void gb_bytes(std::uint32_t p, char out[2]) {
  const std::uint32_t trail = p % 190;
  out[0] = static_cast<char>(p / 190 + 0x81);
  out[1] = static_cast<char>(trail + (trail < 0x3F ? 0x40 : 0x41));
}
// There are 157 trails per lead, 0x40..0x7E and 0xA1..0xFE: pointer 63 gives 0x81 0xA1.
void big5_bytes(std::uint32_t p, char out[2]) {
  const std::uint32_t trail = p % 157;
  out[0] = static_cast<char>(p / 157 + 0x81);
  out[1] = static_cast<char>(trail + (trail < 0x3F ? 0x40 : 0x62));
}
// Trails run without a gap from 0x41 to 0xFE, so one offset is enough.
void euc_kr_bytes(std::uint32_t p, char out[2]) {
  out[0] = static_cast<char>(p / 190 + 0x81);
  out[1] = static_cast<char>(p % 190 + 0x41);
}

// Shift_JIS user-defined area: decoded algorithmically, never encoded.
constexpr std::uint32_t kSjisPuaFirst = 8836, kSjisPuaLast = 10715;
// NEC-selected IBM extensions: decoded, but the encoder takes the IBM extension instead.
constexpr std::uint32_t kSjisEncodeSkipFirst = 8272, kSjisEncodeSkipLast = 8835;
// Big5 pointers below this (the HKSCS extension rows) are decoded but never encoded.
constexpr std::uint32_t kBig5EncodeFirst = (0xA1 - 0x81) * 157;

// Place of the encoding in the arrays of index_of. Whatever is not listed shares slot 3 with
// EUC-KR, as in layout_of, so callers must pass a multi-byte encoding.
constexpr std::size_t slot(StandardEncoding e) {
  switch (e) {
    case StandardEncoding::ShiftJis: return 0;
    case StandardEncoding::Gbk: return 1;
    case StandardEncoding::Big5: return 2;
    default: return 3;
  }
}

Layout layout_of(StandardEncoding e) {
  switch (e) {
    case StandardEncoding::ShiftJis: return {"Shift_JIS", 60 * 188, sjis_bytes, true};
    // GBK is read through the gb18030 converter, and its private-use characters are kept.
    case StandardEncoding::Gbk: return {"gb18030", 126 * 190, gb_bytes, false};
    case StandardEncoding::Big5: return {"Big5-HKSCS", 126 * 157, big5_bytes, true};
    default: return {"windows-949", 126 * 190, euc_kr_bytes, true};
  }
}

// Characters that occur at more than one Big5 pointer and are encoded with the last one, not the
// first.
bool big5_prefers_last(char32_t c) {
  return c == 0x2550 || c == 0x255E || c == 0x2561 || c == 0x256A || c == 0x5341 || c == 0x5345;
}

// Asks ICU about the pointers first and builds the reverse maps from the finished forward table,
// so both directions rest on the same characters. If the converter cannot be opened, decode_one
// finds nothing and every entry stays at none.
std::unique_ptr<Index> build_index(StandardEncoding e) {
  const Layout l = layout_of(e);
  auto idx = std::make_unique<Index>();
  idx->forward.assign(l.pointers, 0);
  idx->reverse_bmp.assign(0x10000, 0);
  IcuConverter conv(l.icu_name);
  for (std::uint32_t p = 0; p < l.pointers; ++p) {
    // decode_shift_jis computes this range itself and the encoder must not find it, so it stays
    // out of the index.
    if (e == StandardEncoding::ShiftJis && p >= kSjisPuaFirst && p <= kSjisPuaLast) continue;
    char b[2];
    l.bytes(p, b);
    const auto c = conv.decode_one(std::string_view(b, 2));
    // ASCII is handled as single bytes before any lookup, and 0 has to keep meaning none.
    if (!c || *c < 0x80) continue;
    if (l.drop_private_use && is_private_use(*c)) continue;
    idx->forward[p] = *c;
  }
  for (std::uint32_t p = 0; p < l.pointers; ++p) {
    const char32_t c = idx->forward[p];
    if (c == 0) continue;
    if (e == StandardEncoding::ShiftJis && p >= kSjisEncodeSkipFirst && p <= kSjisEncodeSkipLast) continue;
    if (e == StandardEncoding::Big5 && p < kBig5EncodeFirst) continue;
    const bool last = e == StandardEncoding::Big5 && big5_prefers_last(c);
    // The largest table has 23940 pointers, so pointer + 1 fits in 16 bits.
    const auto value = static_cast<std::uint16_t>(p + 1);
    if (c < 0x10000) {
      std::uint16_t& r = idx->reverse_bmp[c];
      // Pointers rise, so the first one stays unless the character prefers the last.
      if (r == 0 || last) r = value;
    } else {
      auto [it, inserted] = idx->reverse_astral.emplace(c, value);
      if (!inserted && last) it->second = value;
    }
  }
  return idx;
}

const Index& index_of(StandardEncoding e) {
  static std::array<std::once_flag, 4> once;
  static std::array<std::unique_ptr<Index>, 4> indexes;
  const std::size_t i = slot(e);
  // Each index is built once, by the first thread that needs it, while others wait. It is not
  // changed afterwards, so it can be read without a lock.
  std::call_once(once[i], [&] { indexes[i] = build_index(e); });
  return *indexes[i];
}

char32_t lookup(const Index& idx, std::uint32_t pointer) {
  return pointer < idx.forward.size() ? idx.forward[pointer] : 0;
}

std::optional<std::uint32_t> reverse(const Index& idx, char32_t c) {
  if (c < 0x10000) {
    const std::uint16_t r = idx.reverse_bmp[c];
    if (r != 0) return r - 1u;
    return std::nullopt;
  }
  const auto it = idx.reverse_astral.find(c);
  if (it == idx.reverse_astral.end()) return std::nullopt;
  return it->second - 1u;
}

void emit_error(std::string& out, bool& errors) {
  errors = true;
  utf8::append(out, utf8::kReplacement);
}

bool decode_shift_jis(std::string_view in, std::string& out) {
  const Index& idx = index_of(StandardEncoding::ShiftJis);
  bool errors = false;
  std::size_t i = 0;
  while (i < in.size()) {
    const auto b = static_cast<unsigned char>(in[i++]);
    if (b <= 0x80) {
      utf8::append(out, b);
    } else if (b >= 0xA1 && b <= 0xDF) {
      // Half-width katakana take one byte: 0xB1 gives U+FF71.
      utf8::append(out, 0xFF61 - 0xA1 + b);
    } else if ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) {
      if (i >= in.size()) {
        emit_error(out, errors);
        break;
      }
      const auto t = static_cast<unsigned char>(in[i++]);
      char32_t c = 0;
      if ((t >= 0x40 && t <= 0x7E) || (t >= 0x80 && t <= 0xFC)) {
        const std::uint32_t p = (b - (b < 0xA0 ? 0x81u : 0xC1u)) * 188 + t - (t < 0x7F ? 0x40u : 0x41u);
        // Pointer 8836, the bytes 0xF0 0x40, gives U+E000, and 10715 gives U+E757.
        c = (p >= kSjisPuaFirst && p <= kSjisPuaLast) ? 0xE000 - kSjisPuaFirst + p : lookup(idx, p);
      }
      if (c != 0) {
        utf8::append(out, c);
      } else {
        // The bytes 0x81 0x20 give U+FFFD and a space. A trail from 0x80 up is consumed with its
        // lead, so both become one U+FFFD.
        if (t < 0x80) --i;  // an ASCII trail byte is read again
        emit_error(out, errors);
      }
    } else {
      emit_error(out, errors);
    }
  }
  return errors;
}

bool encode_shift_jis(std::string_view text, std::string& out) {
  const Index& idx = index_of(StandardEncoding::ShiftJis);
  bool errors = false;
  std::size_t pos = 0;
  while (pos < text.size()) {
    char32_t c = utf8::next(text, pos);
    if (c <= 0x80) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    // The yen sign here and the overline below go one way only: bytes 0x5C and 0x7E decode to the
    // backslash and the tilde.
    if (c == 0xA5) {
      out.push_back('\x5C');
      continue;
    }
    if (c == 0x203E) {
      out.push_back('\x7E');
      continue;
    }
    if (c >= 0xFF61 && c <= 0xFF9F) {
      out.push_back(static_cast<char>(c - 0xFF61 + 0xA1));
      continue;
    }
    // The minus sign is encoded as U+FF0D and reads back as that.
    if (c == 0x2212) c = 0xFF0D;
    const auto p = reverse(idx, c);
    if (!p) {
      errors = true;
      // A character without bytes survives as a numeric reference: U+1F600 is written with the
      // number 128512.
      append_ncr(out, c);
      continue;
    }
    char b[2];
    sjis_bytes(*p, b);
    out.append(b, 2);
  }
  return errors;
}

// Four-byte gb18030 sequences through ICU; the converter is cached per thread.
char32_t gb18030_four_byte(const char* bytes, std::uint32_t pointer) {
  // Outside the Standard's ranges table there is no character.
  if ((pointer > 39419 && pointer < 189000) || pointer > 1237575) return 0;
  // Answered here without asking ICU: the bytes 0x81 0x35 0xF4 0x37, whose pointer is ((0 * 10 +
  // 5) * 126 + 115) * 10 + 7.
  if (pointer == 7457) return 0xE7C7;
  // A converter keeps state while it works, so threads must not share one; caching saves opening
  // it for each sequence.
  thread_local IcuConverter conv("gb18030");
  const auto c = conv.decode_one(std::string_view(bytes, 4));
  return c ? *c : 0;
}

// Decodes one-, two- and four-byte sequences. After a lead byte the second byte decides:
// 0x30..0x39 starts the four-byte form, anything else is tried as a two-byte trail.
bool decode_gb18030(std::string_view in, std::string& out) {
  const Index& idx = index_of(StandardEncoding::Gbk);
  bool errors = false;
  std::size_t i = 0;
  const auto at = [&](std::size_t k) { return static_cast<unsigned char>(in[k]); };
  while (i < in.size()) {
    // The four-byte form needs the position of its first byte after i has moved on.
    const std::size_t start = i;
    const unsigned char b = at(i++);
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
      continue;
    }
    if (b == 0x80) {
      utf8::append(out, 0x20AC);
      continue;
    }
    if (b == 0xFF) {
      emit_error(out, errors);
      continue;
    }
    // b is a first byte 0x81..0xFE.
    if (i >= in.size()) {
      emit_error(out, errors);
      break;
    }
    const unsigned char b2 = at(i++);
    if (b2 >= 0x30 && b2 <= 0x39) {
      if (i >= in.size()) {
        emit_error(out, errors);
        break;
      }
      const unsigned char b3 = at(i++);
      if (b3 < 0x81 || b3 > 0xFE) {
        // Back to the byte after the lead: 0x81 0x30 0x41 gives U+FFFD and then the text 0A.
        i -= 2;  // second and third are read again
        emit_error(out, errors);
        continue;
      }
      if (i >= in.size()) {
        emit_error(out, errors);
        break;
      }
      const unsigned char b4 = at(i++);
      if (b4 < 0x30 || b4 > 0x39) {
        // Again only the lead is dropped: 0x81 0x30 0x81 0x41 goes on with the digit 0 and then
        // the pair 0x81 0x41.
        i -= 3;
        emit_error(out, errors);
        continue;
      }
      const std::uint32_t pointer = (((b - 0x81u) * 10 + (b2 - 0x30u)) * 126 + (b3 - 0x81u)) * 10 + (b4 - 0x30u);
      const char32_t c = gb18030_four_byte(in.data() + start, pointer);
      if (c != 0)
        utf8::append(out, c);
      else
        emit_error(out, errors);
      continue;
    }
    char32_t c = 0;
    if ((b2 >= 0x40 && b2 <= 0x7E) || (b2 >= 0x80 && b2 <= 0xFE))
      c = lookup(idx, (b - 0x81u) * 190 + b2 - (b2 < 0x7F ? 0x40u : 0x41u));
    if (c != 0) {
      utf8::append(out, c);
    } else {
      if (b2 < 0x80) --i;
      emit_error(out, errors);
    }
  }
  return errors;
}

// Writes one or two bytes for a character, never the four-byte form that decode_gb18030 accepts;
// characters found only there become numeric references.
bool encode_gbk(std::string_view text, std::string& out) {
  const Index& idx = index_of(StandardEncoding::Gbk);
  bool errors = false;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char32_t c = utf8::next(text, pos);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    // The euro sign takes the single byte 0x80, which the decoder reads back, before the index can
    // offer a pair.
    if (c == 0x20AC) {
      out.push_back('\x80');
      continue;
    }
    const auto p = c == 0xE5E5 ? std::nullopt : reverse(idx, c);
    if (!p) {
      errors = true;
      append_ncr(out, c);
      continue;
    }
    char b[2];
    gb_bytes(*p, b);
    out.append(b, 2);
  }
  return errors;
}

// Pointers of Big5 that stand for a letter with a combining mark.
bool big5_pair(std::uint32_t pointer, std::string& out) {
  // These cells give two characters, which one char32_t in the index cannot hold. Pointer 1133 is
  // 7 * 157 + 34, the bytes 0x88 0x62.
  switch (pointer) {
    case 1133: out += "\xC3\x8A\xCC\x84"; return true;  // U+00CA U+0304
    case 1135: out += "\xC3\x8A\xCC\x8C"; return true;  // U+00CA U+030C
    case 1164: out += "\xC3\xAA\xCC\x84"; return true;  // U+00EA U+0304
    case 1166: out += "\xC3\xAA\xCC\x8C"; return true;  // U+00EA U+030C
    default: return false;
  }
}

// Big5 and EUC-KR share the shape: one lead byte 0x81..0xFE, then a trail byte.
bool decode_big5_or_euc_kr(StandardEncoding e, std::string_view in, std::string& out) {
  const Index& idx = index_of(e);
  const bool big5 = e == StandardEncoding::Big5;
  bool errors = false;
  std::size_t i = 0;
  while (i < in.size()) {
    const auto b = static_cast<unsigned char>(in[i++]);
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
      continue;
    }
    if (b == 0x80 || b == 0xFF) {
      emit_error(out, errors);
      continue;
    }
    if (i >= in.size()) {
      emit_error(out, errors);
      break;
    }
    const auto t = static_cast<unsigned char>(in[i++]);
    char32_t c = 0;
    if (big5) {
      if ((t >= 0x40 && t <= 0x7E) || (t >= 0xA1 && t <= 0xFE)) {
        const std::uint32_t p = (b - 0x81u) * 157 + t - (t < 0x7F ? 0x40u : 0x62u);
        // Must come before the lookup, which has no single character for these pointers and would
        // lead to an error.
        if (big5_pair(p, out)) continue;
        c = lookup(idx, p);
      }
    } else if (t >= 0x41 && t <= 0xFE) {
      c = lookup(idx, (b - 0x81u) * 190 + (t - 0x41u));
    }
    if (c != 0) {
      utf8::append(out, c);
    } else {
      if (t < 0x80) --i;
      emit_error(out, errors);
    }
  }
  return errors;
}

// Looks at one character at a time, so the pairs from big5_pair do not go back to their two bytes.
bool encode_big5_or_euc_kr(StandardEncoding e, std::string_view text, std::string& out) {
  const Index& idx = index_of(e);
  bool errors = false;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char32_t c = utf8::next(text, pos);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    const auto p = reverse(idx, c);
    if (!p) {
      errors = true;
      append_ncr(out, c);
      continue;
    }
    char b[2];
    (e == StandardEncoding::Big5 ? big5_bytes : euc_kr_bytes)(*p, b);
    out.append(b, 2);
  }
  return errors;
}

}  // namespace

bool is_multi_byte(StandardEncoding e) {
  return e == StandardEncoding::ShiftJis || e == StandardEncoding::Gbk || e == StandardEncoding::Big5 ||
         e == StandardEncoding::EucKr;
}

// The encoding must be one for which is_multi_byte holds; any other would be read as EUC-KR.
bool decode_multi_byte(StandardEncoding e, std::string_view bytes, std::string& out) {
  switch (e) {
    case StandardEncoding::ShiftJis: return decode_shift_jis(bytes, out);
    case StandardEncoding::Gbk: return decode_gb18030(bytes, out);
    default: return decode_big5_or_euc_kr(e, bytes, out);
  }
}

bool encode_multi_byte(StandardEncoding e, std::string_view text, std::string& out) {
  switch (e) {
    case StandardEncoding::ShiftJis: return encode_shift_jis(text, out);
    case StandardEncoding::Gbk: return encode_gbk(text, out);
    default: return encode_big5_or_euc_kr(e, text, out);
  }
}

std::optional<std::uint16_t> euc_kr_encode_char(char32_t c) {
  if (c < 0x80) return std::nullopt;
  const auto p = reverse(index_of(StandardEncoding::EucKr), c);
  if (!p) return std::nullopt;
  char b[2];
  euc_kr_bytes(*p, b);
  // char may be signed, so without the casts a trail such as 0xA1 would be widened with ones and
  // overwrite the lead.
  return static_cast<std::uint16_t>((static_cast<unsigned char>(b[0]) << 8) | static_cast<unsigned char>(b[1]));
}

std::optional<char32_t> euc_kr_decode_pair(std::uint8_t lead, std::uint8_t trail) {
  // The range check also guards the arithmetic: lead 0x82 with trail 0x40 would otherwise give
  // pointer 189, a cell of the row before.
  if (lead < 0x81 || lead > 0xFE || trail < 0x41 || trail > 0xFE) return std::nullopt;
  const char32_t c = lookup(index_of(StandardEncoding::EucKr), (lead - 0x81u) * 190 + (trail - 0x41u));
  if (c == 0) return std::nullopt;
  return c;
}

}  // namespace drevanto::io::dxf::detail
