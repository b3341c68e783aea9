/*
 * Turns a buffer of text DXF into code/value pairs, two lines to a pair. next_line cuts the raw
 * lines; read_next_pair checks the code, decodes the value's bytes and then its escapes, and notes
 * the place in context_. read_pair and peek_code share the one-pair slot pushed_, which is served
 * before new lines are read. The context changes when lines are read, so after a peek it already
 * describes the waiting pair, and handing that pair out later leaves it alone.
 */
#include <cstring>

#include "io/dxf/code_page/text_escapes.hpp"
#include "io/dxf/reader/reader_messages.hpp"
#include "io/dxf/reader/stream_reader.hpp"

namespace drevanto::io::dxf::reader {

namespace {

bool is_valid_utf8(std::string_view s) {
  std::size_t i = 0;
  const std::size_t n = s.size();
  while (i < n) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    std::size_t len;
    char32_t min;
    // The lead byte fixes the length, and `min` is the smallest code point that needs that length,
    // so an overlong form such as C0 80 (value 0, below 0x80) is refused further down.
    if ((b & 0xE0) == 0xC0) len = 2, min = 0x80;
    else if ((b & 0xF0) == 0xE0) len = 3, min = 0x800;
    else if ((b & 0xF8) == 0xF0) len = 4, min = 0x10000;
    else return false;
    if (len > n - i) return false;
    // The shift leaves the payload bits of the lead byte: masks 0x1F, 0x0F and 0x07 for lengths 2,
    // 3 and 4.
    char32_t c = b & (0x7F >> len);
    for (std::size_t k = 1; k < len; ++k) {
      const auto t = static_cast<unsigned char>(s[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      c = (c << 6) | (t & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    i += len;
  }
  return true;
}

void append_latin1(std::string& out, std::string_view bytes) {
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    if (b < 0x80) {
      out.push_back(ch);
    } else {
      // From 0x80 up the byte value is the code point and needs two UTF-8 bytes: E9 becomes C3 A9.
      out.push_back(static_cast<char>(0xC0 | (b >> 6)));
      out.push_back(static_cast<char>(0x80 | (b & 0x3F)));
    }
  }
}

void append_replacing_invalid(std::string& out, std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    // The shortest valid prefix of one to four bytes is exactly one character. If none is valid, a
    // single byte gives way to U+FFFD and the scan resumes at the next one, so E2 82 41 yields two
    // replacement characters and then "A".
    std::size_t j = i + 1;
    while (j <= s.size() && j - i <= 4 && !is_valid_utf8(s.substr(i, j - i))) ++j;
    if (j <= s.size() && j - i <= 4) {
      out.append(s.substr(i, j - i));
      i = j;
    } else {
      out.append("\xEF\xBF\xBD");
      ++i;
    }
  }
}

void replace_all(std::string& s, std::string_view from, std::string_view to) {
  std::size_t at = 0;
  while ((at = s.find(from, at)) != std::string::npos) {
    s.replace(at, from.size(), to);
    // Resuming after the inserted text keeps it from being matched again.
    at += to.size();
  }
}

// The other control characters in caret form, as our writers put them ("^@" for NUL, "^?" for
// DEL, the character XOR 0x40 otherwise), decoded in place before "^ " gives back a caret, so
// that a caret written as "^ " never pairs with the character after it.
void decode_control_carets(std::string& s) {
  // `out` never gets ahead of `i`, so writing into the same string cannot overwrite characters
  // still to be read.
  std::size_t out = 0;
  const std::size_t n = s.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char c = s[i];
    if (c == '^' && i + 1 < n) {
      const auto next = static_cast<unsigned char>(s[i + 1]);
      if ((next >= 0x40 && next <= 0x5F) || next == '?') {
        s[out++] = static_cast<char>(next ^ 0x40);
        ++i;
        continue;
      }
    }
    s[out++] = c;
  }
  s.resize(out);
}

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

}  // namespace

std::string decode_value_bytes(std::string_view bytes, const std::optional<LegacyEncoding>& encoding,
                               bool replace_invalid) {
  // No mark is sniffed inside a value: its bytes are characters of the code page (or UTF-8).
  if (encoding) return encoding->decode(bytes).text;
  // Without a known encoding the choice is made value by value: valid UTF-8 is kept as it is, and
  // other bytes are replaced or read as Latin-1, so this step cannot fail.
  if (is_valid_utf8(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  if (replace_invalid) append_replacing_invalid(out, bytes);
  else append_latin1(out, bytes);
  return out;
}

DxfTextReader::DxfTextReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {
  // A stream-level UTF-8 mark before the first code line is skipped; it is counted as read.
  const std::string_view all(reinterpret_cast<const char*>(bytes_.data()), bytes_.size());
  if (all.starts_with(kUtf8Bom)) pos_ = kUtf8Bom.size();
}

std::optional<std::string_view> DxfTextReader::next_line() {
  if (pos_ >= bytes_.size()) return std::nullopt;
  const char* base = reinterpret_cast<const char*>(bytes_.data());
  const std::size_t left = bytes_.size() - pos_;
  const void* lf = std::memchr(base + pos_, '\n', left);
  std::size_t len = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - (base + pos_)) : left;
  std::string_view line(base + pos_, len);
  // The last line may lack its line feed, while a final line feed does not produce an extra empty
  // line. The returned view points into the buffer.
  pos_ += lf ? len + 1 : len;
  ++lines_read_;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

Result<std::optional<DxfCodePair>> DxfTextReader::read_next_pair() {
  const std::uint64_t offset = pos_;
  const std::uint64_t code_line = lines_read_ + 1;
  const auto code_text = next_line();
  // The end of the stream is a normal result here, before a code; after a code has been read it is
  // an error.
  if (!code_text) return std::optional<DxfCodePair>{};
  if (!is_valid_utf8(*code_text)) return Unexpected(DxfError::parse(msg::invalid_utf8_code(code_line)));
  const auto code64 = parse_decimal_i64(trim_unicode(*code_text));
  if (!code64 || *code64 < INT32_MIN || *code64 > INT32_MAX)
    return Unexpected(DxfError::parse(msg::invalid_code(code_line, *code_text)));
  const auto code = static_cast<std::int32_t>(*code64);
  const auto value_bytes = next_line();
  if (!value_bytes) return Unexpected(DxfError::parse(msg::eof_after_code(code, code_line)));

  // Escapes are looked for in the decoded text, not the raw bytes, because a double-byte code page
  // may use the byte of a backslash or caret as half of a character.
  std::string text = decode_value_bytes(*value_bytes, encoding_, false);
  if (text.find("\\U+") != std::string::npos || text.find("\\M+") != std::string::npos)
    text = decode_cif_escapes(decode_mif_escapes(text));
  if (text.find('^') != std::string::npos) {
    replace_all(text, "^J", "\n");
    replace_all(text, "^M", "\r");
    replace_all(text, "^I", "\t");
    decode_control_carets(text);
    replace_all(text, "^ ", "^");
  }
  DxfCodePair pair = DxfCodePair::make(code, std::move(text));
  context_.byte_offset = offset;
  context_.line = code_line;
  update_stream_context(context_, pair);
  return std::optional<DxfCodePair>(std::move(pair));
}

Result<std::optional<DxfCodePair>> DxfTextReader::read_pair() {
  if (pushed_) {
    std::optional<DxfCodePair> p = std::move(pushed_);
    // A moved-from optional still holds a value, so without the reset the same slot would be
    // served again.
    pushed_.reset();
    return p;
  }
  return read_next_pair();
}

Result<std::optional<std::int32_t>> DxfTextReader::peek_code() {
  if (pushed_) return std::optional<std::int32_t>(pushed_->code);
  auto next = read_next_pair();
  if (!next) return Unexpected(next.error());
  if (!*next) return std::optional<std::int32_t>{};
  const std::int32_t code = (*next)->code;
  pushed_ = std::move(**next);
  return std::optional<std::int32_t>(code);
}

// encoding_ is left as it is, so a second pass decodes with whatever encoding is set by then.
Result<void> DxfTextReader::reset() {
  const std::string_view all(reinterpret_cast<const char*>(bytes_.data()), bytes_.size());
  pos_ = all.starts_with(kUtf8Bom) ? kUtf8Bom.size() : 0;
  pushed_.reset();
  context_ = {};
  lines_read_ = 0;
  return {};
}

void update_stream_context(DxfStreamContext& context, const DxfCodePair& pair) {
  if (pair.code == 0) {
    context.record_type = pair.value;
    // The previous record's handle must not carry over to a record that has not given its own yet.
    context.handle.reset();
  } else if (pair.code == 105 || (pair.code == 5 && context.record_type != "DIMSTYLE")) {
    context.handle = pair.as_handle();
  }
}

}  // namespace drevanto::io::dxf::reader
