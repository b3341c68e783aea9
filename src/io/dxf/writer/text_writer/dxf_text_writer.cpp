#include "io/dxf/writer/text_writer/dxf_text_writer.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstring>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "io/dxf/code_page/text_escapes.hpp"
#include "io/dxf/writer/text_writer/number_format.hpp"
#include "parallel/pool.hpp"
#include "types/handle_table.hpp"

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

// True when every byte is printable ASCII other than the caret: the text needs no escape in
// either form and reads the same in every output code page but DOS 864. Most texts of a drawing
// are such names and numbers, so they are tested eight bytes at a time.
bool is_plain_ascii(std::string_view text) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  // Each term has its high bit set in some byte exactly when some byte of `w` is below 0x20, is a
  // caret or is DEL (bytes from 0x80 are caught by `w` itself).
  const auto special = [](std::uint64_t w) {
    const std::uint64_t caret = w ^ (kOnes * '^');
    const std::uint64_t del = w ^ (kOnes * 0x7F);
    return (w | ((w - kOnes * 0x20) & ~w) | ((caret - kOnes) & ~caret) | ((del - kOnes) & ~del)) & kHigh;
  };
  const char* p = text.data();
  std::size_t n = text.size();
  for (; n >= 8; p += 8, n -= 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    if (special(w) != 0) return false;
  }
  for (; n > 0; ++p, --n) {
    const auto u = static_cast<unsigned char>(*p);
    if (u < 0x20 || u >= 0x7F || u == '^') return false;
  }
  return true;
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

// Replaces out[from, to) by `with` for each edit (sorted, disjoint). In place while the text
// written never runs ahead of the text still to read; otherwise through one copy.
template <typename Edits>
void apply_edits(std::string& out, const Edits& edits) {
  std::ptrdiff_t slack = 0;  // bytes removed so far, less bytes added
  bool in_place = true;
  for (const auto& e : edits) {
    slack += static_cast<std::ptrdiff_t>(e.to - e.from) - static_cast<std::ptrdiff_t>(e.with_size);
    if (slack < 0) in_place = false;
  }
  if (!in_place) {
    std::string mended;
    mended.reserve(static_cast<std::size_t>(static_cast<std::ptrdiff_t>(out.size()) - slack));
    std::size_t read = 0;
    for (const auto& e : edits) {
      mended.append(out, read, e.from - read);
      mended.append(e.with, e.with_size);
      read = e.to;
    }
    mended.append(out, read, std::string::npos);
    out = std::move(mended);
    return;
  }
  char* const base = out.data();
  std::size_t write = edits.front().from;
  std::size_t read = write;
  for (const auto& e : edits) {
    if (e.from > read) {
      std::memmove(base + write, base + read, e.from - read);
      write += e.from - read;
    }
    std::memcpy(base + write, e.with, e.with_size);
    write += e.with_size;
    read = e.to;
  }
  std::memmove(base + write, base + read, out.size() - read);
  write += out.size() - read;
  out.resize(write);
}

}  // namespace

WriteResult DxfTextWriter::size_limit_error() const {
  return Unexpected(DxfError::custom("DXF output exceeds " + std::to_string(size_limit_) + " bytes"));
}

void DxfTextWriter::put_code_line(std::int32_t code) {
  put_in_place(kNumberScratch, [&](char* p) { return put_crlf(format_code(p, code)); });
}

namespace {

// Most texts are names and subclass markers of a few bytes: copied with two fixed-size moves that
// overlap, not a library call. Reads stay inside the text; the destination has room.
void copy_text(char* to, std::string_view text) {
  const char* from = text.data();
  const std::size_t n = text.size();
  if (n > 16) {
    std::memcpy(to, from, n);
  } else if (n >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + n - 8, from + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + n - 4, from + n - 4, 4);
  } else {
    for (std::size_t i = 0; i < n; ++i) to[i] = from[i];  // an empty view may hold no pointer
  }
}

}  // namespace

void DxfTextWriter::put_plain_pair(std::int32_t code, std::string_view text) {
  put_in_place(kNumberScratch + text.size() + 2, [&](char* p) {
    p = put_crlf(format_code(p, code));
    copy_text(p, text);
    return put_crlf(p + text.size());
  });
}

void DxfTextWriter::append_escaped(std::string_view text, bool caret_form) {
  escape_scratch_.clear();
  escape_into(escape_scratch_, text, caret_form);
}

namespace {

bool ascii_passes_unchanged(const LegacyEncoding& e, std::string_view text) {
  if (!e.keeps_ascii()) return false;
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

}  // namespace

WriteResult DxfTextWriter::write_string(std::int32_t code, std::string_view text) {
  return write_text(code, text, false);
}

WriteResult DxfTextWriter::write_string_caret(std::int32_t code, std::string_view text) {
  return write_text(code, text, true);
}

WriteResult DxfTextWriter::write_text(std::int32_t code, std::string_view text, bool caret_form) {
  if (code == 0 && out_.size() >= piece_bytes_) [[unlikely]] {
    cut_piece();
  } else if (const std::size_t most = kNumberScratch + text.size() + 2; out_.size() + most > out_.capacity()) [[unlikely]] {
    make_room(most);
  }
  if (tracking_) note_string(code, text);
  if (is_plain_ascii(text) && (!encoding_ || encoding_->keeps_ascii())) {
    put_plain_pair(code, text);
  } else if (put_code_line(code); !needs_escape(text, caret_form)) {
    put_encoded_line(text);
  } else {
    append_escaped(text, caret_form);
    put_encoded_line(escape_scratch_);
  }
  if (closing_group_) note_string_written();
  return grown();
}

WriteResult DxfTextWriter::write_encoded_line(std::string_view text) {
  put_encoded_line(text);
  return grown();
}

void DxfTextWriter::put_encoded_line(std::string_view text) {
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
}

// A number pair, formatted straight into the buffer; `formatter` writes the value at `p`.
#define DXF_NUMBER_GROUP(formatter)              \
  put_in_place(2 * kNumberScratch, [&](char* p) { \
    p = put_crlf(format_code(p, code));          \
    return put_crlf(formatter);                   \
  });                                             \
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
  // The six-column field of 0 or 1, copied whole.
  DXF_NUMBER_GROUP((std::memcpy(p, value ? "     1" : "     0", 6), p + 6));
}

WriteResult DxfTextWriter::write_handle(std::int32_t code, Handle value) {
  if (ahead_ != nullptr && tracking_ && code != 5 && code != 105 && notes_handle_code(code) &&
      (value != 0 ? !ahead_->contains(value) : open_group_ != kNone)) [[unlikely]]
    return write_mended_ahead(code, value);
  mended_ahead_end_ = SIZE_MAX;
  return put_handle(code, value);
}

WriteResult DxfTextWriter::write_mended_ahead(std::int32_t code, Handle value) {
  mended_ahead_end_ = SIZE_MAX;
  if (is_owner_reference(code)) return put_handle(code, value);
  mended_ahead_.push_back(value);
  if (open_group_ != kNone) {
    // The pair is left out; so is the group, at its end, when nothing else is left in it.
    ++group_mended_ahead_;
    return grown();
  }
  DXF_TRY(put_handle(code, 0));
  mended_ahead_end_ = size();
  return {};
}

WriteResult DxfTextWriter::put_handle(std::int32_t code, Handle value) {
  const std::size_t pair_start = size();
  std::size_t value_length = 0;
  put_in_place(2 * kNumberScratch, [&](char* p) {
    char* const value_start = put_crlf(format_code(p, code));
    char* const value_end = format_handle(value_start, value);
    value_length = static_cast<std::size_t>(value_end - value_start);
    return put_crlf(value_end);
  });
  if (tracking_) note_handle(code, value, pair_start, value_length);
  return grown();
}

WriteResult DxfTextWriter::write_double(std::int32_t code, double value) {
  DXF_NUMBER_GROUP(format_double(p, value));
}

#undef DXF_NUMBER_GROUP

namespace {

// The two upper-case hexadecimal digits of every byte.
constexpr auto kHexPairs = [] {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::array<char, 512> t{};
  for (std::size_t b = 0; b < 256; ++b) {
    t[2 * b] = kDigits[b >> 4];
    t[2 * b + 1] = kDigits[b & 0xF];
  }
  return t;
}();

// Two hexadecimal digits for each byte of `bytes` at `p`; returns the end.
char* put_hex(char* p, std::span<const std::uint8_t> bytes) {
  std::size_t i = 0;
#if defined(__SSE2__)
  // Sixteen bytes at a time (block previews and proxy graphics run to kilobytes): each nibble
  // becomes '0' + n, and 7 more past 9.
  const __m128i low_nibbles = _mm_set1_epi8(0x0F);
  const __m128i nine = _mm_set1_epi8(9);
  const __m128i zero_digit = _mm_set1_epi8('0');
  const __m128i letter_step = _mm_set1_epi8('A' - '0' - 10);
  const auto digits = [&](__m128i n) {
    return _mm_add_epi8(_mm_add_epi8(n, zero_digit), _mm_and_si128(_mm_cmpgt_epi8(n, nine), letter_step));
  };
  for (; i + 16 <= bytes.size(); i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + i));
    const __m128i high = digits(_mm_and_si128(_mm_srli_epi16(v, 4), low_nibbles));
    const __m128i low = digits(_mm_and_si128(v, low_nibbles));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_unpacklo_epi8(high, low));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16), _mm_unpackhi_epi8(high, low));
    p += 32;
  }
#endif
  for (; i < bytes.size(); ++i) {
    std::memcpy(p, kHexPairs.data() + 2 * bytes[i], 2);
    p += 2;
  }
  return p;
}

}  // namespace

WriteResult DxfTextWriter::write_binary(std::int32_t code, std::span<const std::uint8_t> bytes) {
  put_in_place(kNumberScratch + 2 * bytes.size() + 2, [&](char* p) {
    p = put_crlf(format_code(p, code));
    return put_crlf(put_hex(p, bytes));
  });
  return grown();
}

// The coordinates of a point in one placement: a point is most of a drawing's numbers.
WriteResult DxfTextWriter::write_point2(std::int32_t code, double x, double y) {
  put_in_place(4 * kNumberScratch, [&](char* p) {
    p = put_crlf(format_double(put_crlf(format_code(p, code)), x));
    return put_crlf(format_double(put_crlf(format_code(p, code + 10)), y));
  });
  return grown();
}

WriteResult DxfTextWriter::write_point3(std::int32_t code, double x, double y, double z) {
  put_in_place(6 * kNumberScratch, [&](char* p) {
    p = put_crlf(format_double(put_crlf(format_code(p, code)), x));
    p = put_crlf(format_double(put_crlf(format_code(p, code + 10)), y));
    return put_crlf(format_double(put_crlf(format_code(p, code + 20)), z));
  });
  return grown();
}

// One bit per handle below a bound, set by any thread: most bits are set by their first
// reference, so a set bit is only read.
class DxfTextWriter::MarkedHandles {
 public:
  explicit MarkedHandles(Handle bound)
      : words_(static_cast<std::size_t>(bound / 64)), bits_(new std::atomic<std::uint64_t>[words_]()) {}
  Handle bound() const { return static_cast<Handle>(words_) * 64; }
  void mark(Handle h) {
    std::atomic<std::uint64_t>& word = bits_[static_cast<std::size_t>(h / 64)];
    const std::uint64_t bit = std::uint64_t{1} << (h % 64);
    if ((word.load(std::memory_order_relaxed) & bit) == 0) word.fetch_or(bit, std::memory_order_relaxed);
  }
  // Whether `keep` holds every marked handle.
  template <typename Keep>
  bool all_kept(Keep&& keep) const {
    for (std::size_t w = 0; w < words_; ++w) {
      for (std::uint64_t bits = bits_[w].load(std::memory_order_relaxed); bits != 0; bits &= bits - 1)
        if (!keep(static_cast<Handle>(w) * 64 + static_cast<Handle>(std::countr_zero(bits)))) return false;
    }
    return true;
  }
  // Marks every handle `other` marked.
  void mark_all_of(const MarkedHandles& other) {
    for (std::size_t w = 0; w < std::min(words_, other.words_); ++w)
      bits_[w].fetch_or(other.bits_[w].load(std::memory_order_relaxed), std::memory_order_relaxed);
  }

 private:
  std::size_t words_;
  std::unique_ptr<std::atomic<std::uint64_t>[]> bits_;
};

void DxfTextWriter::mend_ahead(std::shared_ptr<const HandleSet> held) {
  marked_ = held != nullptr ? std::make_shared<MarkedHandles>(held->dense_bound()) : nullptr;
  ahead_ = std::move(held);
}

void DxfTextWriter::note_string(std::int32_t code, std::string_view text) {
  if (code == 0) {
    // Sections and their ends hold no handle of their own; every other record's first 5 or
    // 105 is its own handle.
    awaiting_definition_ = text != "SECTION" && text != "ENDSEC" && text != "EOF";
    open_group_ = kNone;
    closing_group_ = false;
    group_mended_ahead_ = 0;
    group_marked_ = false;
    records_.push_back({.offset = size()});
  } else if (code == 102) {
    closing_group_ = false;
    if (text == "{ACAD_REACTORS" || text == "{ACAD_XDICTIONARY") {
      open_group_ = static_cast<std::uint32_t>(groups_.size());
      group_mended_ahead_ = 0;
      group_marked_ = false;
      groups_.push_back({size(), size(), static_cast<std::uint32_t>(references_.size()), 0});
    } else if (text == "}" && open_group_ != kNone) {
      closing_group_ = true;
    } else {
      // Other groups hold more than handles: their references are plain ones.
      open_group_ = kNone;
    }
  }
}

void DxfTextWriter::note_string_written() {
  closing_group_ = false;
  if (open_group_ != kNone) {
    GroupMark& group = groups_[open_group_];
    group.end = size();
    // No cut falls inside an open group, so the buffer holds it whole.
    if (group_mended_ahead_ != 0 && group.references == 0 && !group_marked_ && group.begin >= kept_size_ &&
        open_group_ + 1 == groups_.size()) {
      out_.resize(group.begin - kept_size_);
      groups_.shrink_to(groups_.size() - 1);
    }
  }
  open_group_ = kNone;
  group_mended_ahead_ = 0;
  group_marked_ = false;
}

void DxfTextWriter::note_handle(std::int32_t code, Handle value, std::size_t pair_start, std::size_t value_length) {
  if (code == 5 || code == 105) {
    if (awaiting_definition_ && !records_.empty()) {
      records_.back().handle = value;
      records_.back().defines = true;
    }
    awaiting_definition_ = false;
    return;
  }
  if (!notes_handle_code(code)) return;
  const bool grouped = open_group_ != kNone;
  RecordMark* record = records_.empty() ? nullptr : &records_.back();
  const bool owner = is_owner_reference(code);
  if (owner) record->owner_seen = true;
  // A 0 outside a group is a written "none"; inside one it names nothing and goes.
  if (value == 0 && !grouped) return;
  // Mending ahead, only held handles and owners reach here: write_handle mends the others.
  if (marked_ != nullptr && !owner && value != 0) {
    if (value < marked_->bound()) {
      marked_->mark(value);
    } else {
      marked_past_.push_back(value);
    }
    if (grouped) group_marked_ = true;
    return;
  }
  ReferenceMark r;
  r.offset = size() - 2 - value_length;
  r.length = static_cast<std::uint32_t>(value_length) & 31u;
  r.value = value;
  if (grouped) {
    r.group = open_group_;
    r.droppable = 1;
    r.drop_back = static_cast<std::uint32_t>(r.offset - pair_start) & kMostDropBack;  // the pair's code line, a few bytes
    ++groups_[open_group_].references;
  }
  if (owner) record->owner_reference = static_cast<std::uint32_t>(references_.size());
  references_.push_back(r);
}

void DxfTextWriter::set_owner_rule(const Mark& at, OwnerRule rule, Handle replacement) {
  if (at.records >= records_.size()) return;
  records_[at.records].rule = rule;
  records_[at.records].replacement = replacement;
}

void DxfTextWriter::drop_with_last_reference(std::size_t start) {
  if (mended_ahead_end_ == size()) {
    // Its handle was mended ahead as 0: the entry goes now, or with the mend when a cut lies in it.
    mended_ahead_end_ = SIZE_MAX;
    if (start >= kept_size_ && start <= size()) {
      out_.resize(start - kept_size_);
      return;
    }
    ReferenceMark r;
    r.offset = size() - 3;  // the "0" of its value line
    r.length = 1;
    r.value = mended_ahead_.back();
    if (r.offset < start || r.offset - start > kMostDropBack) return;
    r.droppable = 1;
    r.drop_back = static_cast<std::uint32_t>(r.offset - start);
    references_.push_back(r);
    return;
  }
  if (references_.empty()) return;
  ReferenceMark& r = references_.back();
  // What goes with it lies right before it; past 64 MB it stays, written as 0 when it names nothing.
  if (r.offset < start || r.offset - start > kMostDropBack || r.group != kNone) return;
  r.droppable = 1;
  r.drop_back = static_cast<std::uint32_t>(r.offset - start);
}

void DxfTextWriter::append_part(DxfTextWriter& part) {
  const std::size_t at = size();
  for (const std::string& piece : part.kept_) out_.append(piece);
  out_.append(part.out_);
  take_part_notes(part, at);
}

void DxfTextWriter::keep_piece(std::string piece) {
  kept_size_ += piece.size();
  kept_.push_back(std::move(piece));
  send_kept();
}

void DxfTextWriter::send_kept() {
  // Only text that follows all text sent so far goes to the sink: after a change in what was
  // sent, the rest is no longer what the sink holds.
  if (sink_ == nullptr || changed_from_ != SIZE_MAX || kept_size_ < send_floor_) return;
  for (; sent_pieces_ < kept_.size(); ++sent_pieces_) {
    sink_->take(kept_[sent_pieces_]);
    sent_size_ += kept_[sent_pieces_].size();
  }
}

void DxfTextWriter::keep_apart(DxfTextWriter& part) {
  if (!out_.empty()) {
    // The text written since the last part, copied: the buffer keeps its room (and its pages)
    // for what follows.
    keep_piece(out_);
    out_.clear();
  }
  for (std::string& piece : part.kept_) keep_piece(std::move(piece));
  if (!part.out_.empty()) keep_piece(std::move(part.out_));
  release_held();
}

void DxfTextWriter::cut_piece() {
  // Moved, not copied: the pieces the sink has written are freed, and their room serves the
  // buffers that follow.
  keep_piece(std::move(out_));
  out_.clear();
  // Room for a whole piece from the start: the first buffer grew by doubling, which a small
  // drawing's text never takes far.
  out_.reserve(piece_room_);
  release_held();
}

void DxfTextWriter::make_room(std::size_t most) {
  if (!keep_parts_apart_) return;
  const std::size_t size = out_.size();
  // Never inside a reactor group when mending ahead: the group may yet go whole.
  if (ahead_ != nullptr && open_group_ != kNone) return;
  if (size >= piece_bytes_ || (size != 0 && most <= piece_room_ && size + most > piece_room_)) {
    cut_piece();
  } else if (size + most <= piece_room_) {
    // A fresh string, not reserve: that doubles a room it grows, past the piece's.
    std::string room;
    room.reserve(piece_room_);
    room.append(out_);
    out_.swap(room);
  }
}

void DxfTextWriter::release_held() {
  if (sink_ == nullptr) return;
  // A sink that falls behind holds the writer up, rather than the text piling up here.
  if (sent_size_ > released_size_ + kMostUnheld) sink_->wait_until_held(sent_size_ - kMostUnheld);
  // Only text that stands as sent: what changed after it was sent is written again from here.
  const std::uint64_t held = std::min<std::uint64_t>(sink_->held_for_good(), sent_and_unchanged());
  while (released_sizes_.size() < kept_.size()) {
    std::string& piece = kept_[released_sizes_.size()];
    if (released_size_ + piece.size() > held) break;
    released_size_ += piece.size();
    released_sizes_.push_back(piece.size());
    // Its pages go back to the heap for the parts still to be formatted.
    std::string().swap(piece);
  }
}

void DxfTextWriter::restore_released(std::size_t from) {
  if (released_size_ <= from) return;
  settle_sink();
  // The freed pieces stay a run from the start: those that end at `from` or before stay freed.
  // Some piece ends past `from`, so the run stops within the list.
  std::size_t first = 0;
  std::uint64_t at = 0;
  while (at + released_sizes_[first] <= from) at += released_sizes_[first++];
  const std::size_t still_freed = at;
  for (std::size_t i = first; i < released_sizes_.size(); ++i) {
    const std::size_t n = released_sizes_[i];
    bool read = false;
    kept_[i].resize_and_overwrite(n, [&](char* data, std::size_t) {
      read = sink_->read_back(at, std::span<char>(data, n));
      return n;
    });
    if (!read) lost_ = true;
    at += n;
  }
  released_sizes_.resize(first);
  released_size_ = still_freed;
}

std::vector<std::string> DxfTextWriter::take_text() {
  settle_sink();
  std::vector<std::string> text;
  text.reserve(kept_.size() - released_sizes_.size() + 1);
  for (std::size_t i = released_sizes_.size(); i < kept_.size(); ++i) text.push_back(std::move(kept_[i]));
  kept_.clear();
  kept_size_ = 0;
  sent_pieces_ = 0;
  released_sizes_.clear();
  released_size_ = 0;
  text.push_back(std::move(out_));
  out_.clear();
  return text;
}

void DxfTextWriter::gather() {
  if (kept_.empty()) return;
  restore_released();
  settle_sink();
  std::string whole;
  whole.reserve(size());
  for (const std::string& piece : kept_) whole.append(piece);
  whole.append(out_);
  out_ = std::move(whole);
  kept_.clear();
  kept_size_ = 0;
  sent_pieces_ = 0;
  // Only empty pieces can have stayed freed.
  released_sizes_.clear();
}

void DxfTextWriter::join_part(DxfTextWriter& part) {
  if (!keep_parts_apart_ || part.size() == 0) {
    append_part(part);
    return;
  }
  const std::size_t at = size();
  keep_apart(part);
  take_part_notes(part, at);
}

void DxfTextWriter::take_part_notes(DxfTextWriter& part, std::size_t at) {
  const auto refs = static_cast<std::uint32_t>(references_.size());
  const auto groups = static_cast<std::uint32_t>(groups_.size());
  mended_ahead_.append_from(part.mended_ahead_, [](Handle&) {});
  part.mended_ahead_.clear();
  // A part given a set of its own brings its marks along; the program's parts share the whole's.
  if (part.marked_ != nullptr && part.marked_ != marked_) {
    if (marked_ == nullptr) marked_ = std::make_shared<MarkedHandles>(part.marked_->bound());
    marked_->mark_all_of(*part.marked_);
    part.marked_->all_kept([&](Handle h) {
      if (h >= marked_->bound()) marked_past_.push_back(h);
      return true;
    });
  }
  marked_past_.append_from(part.marked_past_, [](Handle&) {});
  part.marked_past_.clear();
  references_.append_from(part.references_, [&](ReferenceMark& r) {
    r.offset += at;
    if (r.group != kNone) r.group += groups;
  });
  records_.append_from(part.records_, [&](RecordMark& m) {
    m.offset += at;
    if (m.owner_reference != kNone) m.owner_reference += refs;
  });
  groups_.append_from(part.groups_, [&](GroupMark& g) {
    g.begin += at;
    g.end += at;
    g.first_reference += refs;
  });
  awaiting_definition_ = part.awaiting_definition_;
  closing_group_ = part.closing_group_;
  open_group_ = part.open_group_ == kNone ? kNone : part.open_group_ + groups;
  group_marked_ = part.group_marked_;
  part.out_.clear();
  part.kept_.clear();
  part.kept_size_ = 0;
  part.references_.clear();
  part.records_.clear();
  part.groups_.clear();
}

void DxfTextWriter::rewind(const Mark& m) {
  note_change(m.size);
  if (m.size < kept_size_) {
    // The pieces go by their sizes, and the one the mark falls in is read: the freed ones that
    // end after the mark first come back.
    if (m.size < released_size_) restore_released(m.size);
    settle_sink();
    // Back into the pieces kept apart: those that begin at the mark or after it go, with the
    // buffer, and the one the mark falls in becomes the buffer again, cut there. The pieces
    // still freed all end at the mark or before it, and stay.
    while (kept_.size() > released_sizes_.size() && kept_size_ - kept_.back().size() >= m.size) {
      kept_size_ -= kept_.back().size();
      kept_.pop_back();
    }
    out_.clear();
    if (kept_size_ > m.size) {
      kept_size_ -= kept_.back().size();
      out_.assign(kept_.back(), 0, m.size - kept_size_);
      kept_.pop_back();
    }
    // Pieces taken back were sent only when the mark lies in what was sent: nothing more is then.
    sent_pieces_ = std::min(sent_pieces_, kept_.size());
  }
  if (m.size < size()) out_.resize(m.size - kept_size_);
  references_.shrink_to(m.references);
  records_.shrink_to(m.records);
  groups_.shrink_to(m.groups);
  mended_ahead_.shrink_to(m.mended_ahead);
  mended_ahead_end_ = SIZE_MAX;
  group_mended_ahead_ = 0;
  group_marked_ = false;
  awaiting_definition_ = false;
  closing_group_ = false;
  open_group_ = kNone;
  // Marks stay: a handle the rewound text named, marked, costs at most a second writing.
}

namespace {

// Records or references looked up in one piece on the pool when the text is mended.
constexpr std::size_t kMendGrain = 8192;

// The handles the records of a text define. Which record defines one first is only asked for
// records left out, which few drawings have: that index is built when first asked.
class DefinedHandles {
 public:
  template <typename Records>
  explicit DefinedHandles(const Records& records) {
    set_.keep_dense_for(records.size());
    // The table holds the handles past the bits, sized once for them: a drawing whose handles
    // run far above its count of records (tika_testDWG2017: 81,000 records up to 0x5058CFA)
    // grew it a dozen times.
    std::size_t sparse = 0;
    for (std::size_t i = 0; i < records.size(); ++i)
      sparse += records[i].defines && records[i].handle >= set_.dense_bound() ? 1 : 0;
    set_.reserve(sparse);
    for (std::size_t i = 0; i < records.size(); ++i)
      if (records[i].defines && records[i].handle != 0) set_.insert(records[i].handle);
  }
  bool contains(Handle h) const { return set_.contains(h); }
  void erase(Handle h) { set_.erase(h); }
  // The first record that defines `h`, none when no record does.
  template <typename Records>
  std::optional<std::uint32_t> first_record(const Records& records, Handle h) {
    if (!first_.has_value()) {
      first_.emplace();
      first_->reserve(records.size());
      for (std::size_t i = 0; i < records.size(); ++i)
        if (records[i].defines && records[i].handle != 0) first_->emplace(records[i].handle, static_cast<std::uint32_t>(i));
    }
    const auto it = first_->find(h);
    if (it == first_->end()) return std::nullopt;
    return it->second;
  }

 private:
  HandleSet set_;
  std::optional<HandleTable<std::uint32_t>> first_;
};

}  // namespace

std::size_t DxfTextWriter::clear_dangling_references() {
  const ChunkedList<RecordMark>& records = records_;
  DefinedHandles defined(records);
  ahead_wrong_ = false;
  const auto owner_of = [&](const RecordMark& m) {
    return m.owner_reference == kNone ? Handle{0} : references_[m.owner_reference].value;
  };

  // Records left out for their owner, then those they own in turn: one pass over an index
  // by owner, so a chain costs its length.
  std::vector<std::uint8_t> dropped(records_.size(), 0);
  std::vector<std::uint32_t> work;
  const auto dropped_with_owner = [&](const RecordMark& m) {
    return m.rule == OwnerRule::Drop && m.owner_reference != kNone;
  };
  // The lookups of every record's owner and every reference, on the pool: the set is only read
  // until the walks below, which then read one byte each.
  parallel::parallel_for(0, records_.size(), kMendGrain, [&](std::size_t first, std::size_t last) {
    for (std::size_t i = first; i < last; ++i) {
      const RecordMark& m = records_[i];
      dropped[i] = dropped_with_owner(m) && !defined.contains(owner_of(m)) ? 1 : 0;
    }
  });
  for (std::size_t i = 0; i < records_.size(); ++i)
    if (dropped[i] != 0) work.push_back(static_cast<std::uint32_t>(i));
  // The index by owner is only needed to follow a record left out to those it owns; most
  // drawings leave none out, and a sort of every owned record would cost more than the rest.
  std::vector<std::pair<Handle, std::uint32_t>> by_owner;
  if (!work.empty()) {
    for (std::size_t i = 0; i < records_.size(); ++i)
      if (dropped_with_owner(records_[i])) by_owner.emplace_back(owner_of(records_[i]), static_cast<std::uint32_t>(i));
    std::sort(by_owner.begin(), by_owner.end());
  }
  while (!work.empty()) {
    const RecordMark& m = records_[work.back()];
    const std::uint32_t index = work.back();
    work.pop_back();
    if (!m.defines) continue;
    if (defined.first_record(records, m.handle) != index) continue;
    defined.erase(m.handle);
    const auto first = std::lower_bound(by_owner.begin(), by_owner.end(), std::pair<Handle, std::uint32_t>{m.handle, 0});
    for (auto c = first; c != by_owner.end() && c->first == m.handle; ++c) {
      if (dropped[c->second]) continue;
      dropped[c->second] = 1;
      work.push_back(c->second);
    }
  }
  const auto held = [&](Handle h) { return h != 0 && defined.contains(h); };
  // A handle mended ahead names nothing once the records left out for their owners are gone; one
  // that still names a record has the text written again.
  for (std::size_t i = 0; i < mended_ahead_.size() && !ahead_wrong_; ++i) ahead_wrong_ = held(mended_ahead_[i]);
  mended_ahead_.clear();
  if (ahead_wrong_) return 0;
  // A marked reference was not noted, so it cannot be mended here: should its handle name no
  // record after all, the text is written again with every reference noted.
  if (marked_ != nullptr) {
    bool all_held = marked_->all_kept(held);
    for (std::size_t i = 0; i < marked_past_.size() && all_held; ++i) all_held = held(marked_past_[i]);
    marked_past_.clear();
    if (!all_held) {
      ahead_wrong_ = true;
      return 0;
    }
  }
  // The references to mend, in text order: few or none in most drawings.
  const std::vector<std::uint32_t> unheld = parallel::gather_in_pieces<std::uint32_t>(
      references_.size(), kMendGrain, [&](std::size_t first, std::size_t last, std::vector<std::uint32_t>& out) {
        for (std::size_t k = first; k < last; ++k)
          if (!held(references_[k].value)) out.push_back(static_cast<std::uint32_t>(k));
      });

  // A group goes whole when none of its handles is left.
  std::vector<std::uint8_t> group_gone(groups_.size(), 0);
  for (std::size_t g = 0; g < groups_.size(); ++g) {
    const GroupMark& group = groups_[g];
    if (group.references == 0 || group.end <= group.begin) continue;
    bool any_held = false;
    for (std::uint32_t k = 0; k < group.references && !any_held; ++k)
      any_held = held(references_[group.first_reference + k].value);
    group_gone[g] = any_held ? 0 : 1;
  }

  // The edits are gathered first, in buffer order, then applied in one pass: in place when no
  // edit lengthens the text before it (the usual case: cuts and "0"), so the whole file is
  // never copied into a second buffer.
  struct Edit {
    std::size_t from = 0;
    std::size_t to = 0;
    char with[kNumberScratch];
    std::uint8_t with_size = 0;
  };
  std::vector<Edit> edits;
  std::size_t mended_count = 0;
  std::size_t copied = 0;
  const auto cut = [&](std::size_t from, std::size_t to, std::string_view with) {
    if (from < copied) return;
    Edit e;
    e.from = from;
    e.to = to;
    e.with_size = static_cast<std::uint8_t>(std::min<std::size_t>(with.size(), sizeof e.with));
    if (e.with_size != 0) std::memcpy(e.with, with.data(), e.with_size);
    edits.push_back(e);
    copied = to;
  };
  std::size_t next_record = 0;
  const auto record_end = [&](std::size_t i) { return i + 1 < records_.size() ? records_[i + 1].offset : size(); };
  // Past the records that begin at `limit` or before, cutting those left out; with none left
  // out, the records are not walked but searched.
  const bool any_dropped = std::find(dropped.begin(), dropped.end(), 1) != dropped.end();
  const auto drop_records_before = [&](std::size_t limit) {
    if (!any_dropped) {
      std::size_t low = next_record, high = records_.size();
      while (low < high) {
        const std::size_t mid = low + (high - low) / 2;
        if (records_[mid].offset <= limit) low = mid + 1;
        else high = mid;
      }
      next_record = low;
      return;
    }
    for (; next_record < records_.size() && records_[next_record].offset <= limit; ++next_record) {
      if (!dropped[next_record] || records_[next_record].offset < copied) continue;
      cut(records_[next_record].offset, record_end(next_record), {});
    }
  };
  for (const std::uint32_t k : unheld) {
    const ReferenceMark& r = references_[k];
    drop_records_before(r.offset);
    if (r.offset < copied) continue;
    ++mended_count;
    const std::size_t value_end = r.offset + r.length;
    if (r.group != kNone && group_gone[r.group]) {
      cut(groups_[r.group].begin, groups_[r.group].end, {});
    } else if (r.droppable) {
      cut(r.offset - r.drop_back, value_end + 2, {});
    } else {
      // The owner of a record with a replacement rule, else a plain 0.
      const RecordMark* owner_of_record = nullptr;
      if (next_record > 0 && records_[next_record - 1].owner_reference == k) owner_of_record = &records_[next_record - 1];
      if (owner_of_record != nullptr && owner_of_record->rule == OwnerRule::Replace && held(owner_of_record->replacement)) {
        char buf[kNumberScratch];
        const char* end = format_handle(buf, owner_of_record->replacement);
        cut(r.offset, value_end, std::string_view(buf, static_cast<std::size_t>(end - buf)));
      } else {
        cut(r.offset, value_end, "0");
      }
    }
  }
  drop_records_before(size());
  if (!edits.empty()) {
    note_change(edits.front().from);
    // Edits and the records left out lie from the first edit on; the text from there is
    // written again, so it must all be here.
    if (edits.front().from < released_size_) restore_released(edits.front().from);
    settle_sink();
  }

  // A cut may span pieces (a record or a group the buffer was cut in) and is cut piece by piece;
  // a value is rewritten within its pair, which one piece holds. One that would not be is applied
  // to the text gathered into one string.
  std::vector<std::size_t> starts;  // of the pieces kept apart, then of the buffer
  const auto piece_of = [&](std::size_t at) {
    return static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), at) - starts.begin()) - 1;
  };
  const auto piece_text = [&](std::size_t i) -> std::string& { return i < kept_.size() ? kept_[i] : out_; };
  const auto index_pieces = [&] {
    starts.clear();
    std::size_t at = 0;
    for (std::size_t i = 0; i < kept_.size(); ++i) {
      starts.push_back(at);
      at += i < released_sizes_.size() ? released_sizes_[i] : kept_[i].size();
    }
    starts.push_back(at);
  };
  index_pieces();
  for (const Edit& e : edits) {
    const std::size_t i = piece_of(e.from);
    if (e.with_size != 0 && e.to > starts[i] + piece_text(i).size()) {
      gather();
      index_pieces();
      break;
    }
  }

  left_out_.clear();
  for (std::size_t i = 0; i < records_.size(); ++i) {
    if (!dropped[i]) continue;
    // The name is the value line after the 0 code line, in the record's piece.
    const std::size_t piece = piece_of(records_[i].offset);
    const std::string& text = piece_text(piece);
    const std::size_t offset = records_[i].offset - starts[piece];
    const std::size_t name_start = text.find('\n', offset);
    const std::size_t name_end = name_start == std::string::npos ? name_start : text.find('\r', name_start + 1);
    LeftOutRecord left{records_[i].handle, {}, owner_of(records_[i])};
    if (name_end != std::string::npos) left.name = text.substr(name_start + 1, name_end - name_start - 1);
    left_out_.push_back(std::move(left));
  }
  references_.clear();
  records_.clear();
  groups_.clear();
  // Each piece takes its own edits, and its share of a cut that spans it; the sizes of the pieces
  // kept apart change with them. A piece's edits are applied once all of them are known, so the
  // sizes read before then are those the starts were taken from.
  std::vector<Edit> local;
  std::size_t piece = 0;
  const auto apply_local = [&] {
    if (local.empty()) return;
    std::string& text = piece_text(piece);
    const std::size_t before = text.size();
    apply_edits(text, local);
    if (piece < kept_.size()) kept_size_ = kept_size_ - before + text.size();
    local.clear();
  };
  for (Edit e : edits) {
    for (;;) {
      const std::size_t i = piece_of(e.from);
      if (i != piece) {
        apply_local();
        piece = i;
      }
      const std::size_t end = starts[i] + piece_text(i).size();
      Edit share = e;
      share.from -= starts[i];
      share.to = std::min(e.to, end) - starts[i];
      local.push_back(share);
      if (e.to <= end || i == kept_.size()) break;
      e.from = end;
    }
  }
  apply_local();
  return mended_count;
}

}  // namespace drevanto::io::dxf::writer
