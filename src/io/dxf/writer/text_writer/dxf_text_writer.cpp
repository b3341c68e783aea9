#include "io/dxf/writer/text_writer/dxf_text_writer.hpp"

#include <unordered_set>

#include <algorithm>

#include "io/dxf/code_page/text_escapes.hpp"
#include "io/dxf/writer/text_writer/number_format.hpp"

namespace drevanto::io::dxf::writer {
namespace {

inline char* put_crlf(char* p) {
  p[0] = '\r';
  p[1] = '\n';
  return p + 2;
}

// A control character other than tab, CR and LF, which no DXF value may hold as it is.
constexpr bool is_other_control(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u < 0x20 && c != '\t' && c != '\r' && c != '\n') || u == 0x7F;
}

// The text needs escaping when it holds a caret, CR, LF or another control character (the caret
// form also tab).
bool needs_escape(std::string_view text, bool caret_form) {
  for (const char c : text)
    if (c == '^' || c == '\r' || c == '\n' || is_other_control(c) || (caret_form && c == '\t')) return true;
  return false;
}

void escape_into(std::string& dst, std::string_view s, bool caret_form) {
  const std::size_t n = s.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char c = s[i];
    if (c == '^') {
      dst.push_back('^');
      // The plain form leaves an existing "^ " alone; the caret form always adds the space.
      if (caret_form || i + 1 == n || s[i + 1] != ' ') dst.push_back(' ');
    } else if (c == '\r' || c == '\n') {
      const bool pair = c == '\r' && i + 1 < n && s[i + 1] == '\n';
      if (caret_form) {
        dst.append(pair ? "^M^J" : (c == '\r' ? "^M" : "^J"));
      } else {
        dst.append("\\P");
      }
      if (pair) ++i;
    } else if (caret_form && c == '\t') {
      dst.append("^I");
    } else if (is_other_control(c)) {
      // Text from a damaged record can hold any byte: a raw control character would make the
      // file unreadable, so it goes out in caret form (NUL as "^@", DEL as "^?").
      dst.push_back('^');
      dst.push_back(static_cast<char>(static_cast<unsigned char>(c) ^ 0x40));
    } else {
      dst.push_back(c);
    }
  }
}

// C1 control characters (U+0080 to U+009F, UTF-8 C2 80 to C2 9F) have no character in the
// Windows code pages, though a converter may pass them through as raw bytes that readers then
// reject; they go out as "\U+00XX" escapes, as unmappable characters do.
bool has_c1_control(std::string_view text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i)
    if (static_cast<unsigned char>(text[i]) == 0xC2 && (static_cast<unsigned char>(text[i + 1]) & 0xE0) == 0x80)
      return true;
  return false;
}

std::string escape_c1_controls(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    if (b == 0xC2 && (next & 0xE0) == 0x80) {
      out.append("\\U+00");
      out.push_back(kHex[next >> 4]);
      out.push_back(kHex[next & 0xF]);
      ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

}  // namespace

WriteResult DxfTextWriter::grown() const {
  if (out_.size() <= size_limit_) [[likely]]
    return {};
  return Unexpected(DxfError::custom("DXF output exceeds " + std::to_string(size_limit_) + " bytes"));
}

void DxfTextWriter::put_code_line(std::int32_t code) {
  char buf[kNumberScratch];
  char* p = put_crlf(format_code(buf, code));
  out_.append(buf, static_cast<std::size_t>(p - buf));
}

void DxfTextWriter::append_escaped(std::string_view text, bool caret_form) {
  escape_scratch_.clear();
  escape_into(escape_scratch_, text, caret_form);
}

WriteResult DxfTextWriter::write_string(std::int32_t code, std::string_view text) {
  if (tracking_) note_string(code, text);
  put_code_line(code);
  if (!needs_escape(text, false)) return write_encoded_line(text);
  append_escaped(text, false);
  return write_encoded_line(escape_scratch_);
}

WriteResult DxfTextWriter::write_string_caret(std::int32_t code, std::string_view text) {
  if (tracking_) note_string(code, text);
  put_code_line(code);
  if (!needs_escape(text, true)) return write_encoded_line(text);
  append_escaped(text, true);
  return write_encoded_line(escape_scratch_);
}

namespace {

// ASCII text is the same in every output code page except DOS 864, which cannot hold "%".
bool ascii_passes_unchanged(const LegacyEncoding& e, std::string_view text) {
  if (e.kind() == LegacyEncoding::Kind::Oem && e.oem_code_page() == 864) return false;
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

}  // namespace

WriteResult DxfTextWriter::write_encoded_line(std::string_view text) {
  if (encoding_ && !ascii_passes_unchanged(*encoding_, text)) {
    if (has_c1_control(text)) {
      out_.append(encode_with_cif_escapes(*encoding_, escape_c1_controls(text)));
    } else {
      out_.append(encode_with_cif_escapes(*encoding_, text));
    }
  } else {
    out_.append(text);
  }
  out_.append("\r\n", 2);
  return grown();
}

#define DXF_NUMBER_GROUP(formatter)                               \
  char buf[2 * kNumberScratch];                                   \
  char* p = put_crlf(format_code(buf, code));                     \
  p = put_crlf(formatter);                                        \
  out_.append(buf, static_cast<std::size_t>(p - buf));            \
  return grown()

WriteResult DxfTextWriter::write_i16(std::int32_t code, std::int16_t value) {
  DXF_NUMBER_GROUP(format_int_aligned(p, value));
}

WriteResult DxfTextWriter::write_i32(std::int32_t code, std::int32_t value) {
  DXF_NUMBER_GROUP(format_int_aligned(p, value));
}

WriteResult DxfTextWriter::write_i64(std::int32_t code, std::int64_t value) {
  DXF_NUMBER_GROUP(format_int(p, value));
}

WriteResult DxfTextWriter::write_byte(std::int32_t code, std::uint8_t value) {
  DXF_NUMBER_GROUP(format_int(p, value));
}

WriteResult DxfTextWriter::write_bool(std::int32_t code, bool value) {
  DXF_NUMBER_GROUP(format_int_aligned(p, value ? 1 : 0));
}

WriteResult DxfTextWriter::write_handle(std::int32_t code, Handle value) {
  char buf[2 * kNumberScratch];
  char* p = put_crlf(format_code(buf, code));
  char* const value_start = p;
  char* const value_end = format_handle(p, value);
  p = put_crlf(value_end);
  out_.append(buf, static_cast<std::size_t>(p - buf));
  if (tracking_) note_handle(code, value, static_cast<std::size_t>(value_end - value_start));
  return grown();
}

WriteResult DxfTextWriter::write_double(std::int32_t code, double value) {
  DXF_NUMBER_GROUP(format_double(p, value));
}

#undef DXF_NUMBER_GROUP

WriteResult DxfTextWriter::write_binary(std::int32_t code, std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  put_code_line(code);
  char buf[kNumberScratch];
  while (!bytes.empty()) {
    const std::size_t n = std::min<std::size_t>(bytes.size(), 32);
    for (std::size_t i = 0; i < n; ++i) {
      buf[2 * i] = kDigits[bytes[i] >> 4];
      buf[2 * i + 1] = kDigits[bytes[i] & 0xF];
    }
    out_.append(buf, 2 * n);
    bytes = bytes.subspan(n);
  }
  out_.append("\r\n", 2);
  return grown();
}

WriteResult DxfTextWriter::write_point2(std::int32_t code, double x, double y) {
  DXF_TRY(write_double(code, x));
  return write_double(code + 10, y);
}

WriteResult DxfTextWriter::write_point3(std::int32_t code, double x, double y, double z) {
  DXF_TRY(write_double(code, x));
  DXF_TRY(write_double(code + 10, y));
  return write_double(code + 20, z);
}

void DxfTextWriter::note_string(std::int32_t code, std::string_view text) {
  if (code == 0) {
    // Sections and their ends hold no handle of their own; every other record's first 5 or
    // 105 is its own handle.
    awaiting_definition_ = text != "SECTION" && text != "ENDSEC" && text != "EOF";
    in_reactors_ = false;
  } else if (code == 102) {
    in_reactors_ = text == "{ACAD_REACTORS";
  }
}

void DxfTextWriter::note_handle(std::int32_t code, Handle value, std::size_t value_length) {
  if (code == 5 || code == 105) {
    if (awaiting_definition_) defined_.push_back(value);
    awaiting_definition_ = false;
    return;
  }
  const bool reference = (code >= 320 && code <= 369) || (code >= 390 && code <= 399) || code == 480 || code == 481;
  if (!reference || value == 0 || in_reactors_) return;
  const std::size_t offset = out_.size() - 2 - value_length;
  references_.push_back({offset, static_cast<std::uint32_t>(value_length), value});
}

void DxfTextWriter::rewind(const Mark& m) {
  if (m.size < out_.size()) out_.resize(m.size);
  if (m.references < references_.size()) references_.resize(m.references);
  if (m.definitions < defined_.size()) defined_.resize(m.definitions);
  awaiting_definition_ = false;
  in_reactors_ = false;
}

std::size_t DxfTextWriter::clear_dangling_references() {
  const std::unordered_set<Handle> defined(defined_.begin(), defined_.end());
  std::size_t cleared = 0;
  std::string mended;
  std::size_t copied = 0;
  for (const ReferenceMark& r : references_) {
    if (defined.contains(r.value)) continue;
    if (cleared == 0) mended.reserve(out_.size());
    mended.append(out_, copied, r.offset - copied);
    mended.push_back('0');
    copied = r.offset + r.length;
    ++cleared;
  }
  references_.clear();
  if (cleared == 0) return 0;
  mended.append(out_, copied, std::string::npos);
  out_ = std::move(mended);
  return cleared;
}

}  // namespace drevanto::io::dxf::writer
