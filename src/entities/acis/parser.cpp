#include "entities/acis/parser.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "types/utf8.hpp"

namespace drevanto::entities::acis {

namespace {

using u8 = unsigned char;

// Byte length of the Unicode White_Space character at `pos`, 0 when there is none.
std::size_t ws_len(std::string_view s, std::size_t pos) {
  if (pos >= s.size()) return 0;
  const u8 c = static_cast<u8>(s[pos]);
  if ((c >= 9 && c <= 13) || c == 32) return 1;
  const std::size_t left = s.size() - pos;
  if (c == 0xC2 && left >= 2) {
    const u8 d = static_cast<u8>(s[pos + 1]);
    return d == 0x85 || d == 0xA0 ? 2 : 0;
  }
  if (left < 3) return 0;
  const u8 d = static_cast<u8>(s[pos + 1]);
  const u8 e = static_cast<u8>(s[pos + 2]);
  if (c == 0xE1 && d == 0x9A && e == 0x80) return 3;
  if (c == 0xE2 && d == 0x80 && ((e >= 0x80 && e <= 0x8A) || e == 0xA8 || e == 0xA9 || e == 0xAF)) return 3;
  if (c == 0xE2 && d == 0x81 && e == 0x9F) return 3;
  if (c == 0xE3 && d == 0x80 && e == 0x80) return 3;
  return 0;
}

std::size_t ws_len_before(std::string_view s, std::size_t end) {
  for (std::size_t n = 1; n <= 3 && n <= end; ++n)
    if (ws_len(s, end - n) == n) return n;
  return 0;
}

std::string_view trim_start(std::string_view s) {
  std::size_t i = 0;
  while (std::size_t n = ws_len(s, i)) i += n;
  return s.substr(i);
}

std::string_view trim(std::string_view s) {
  s = trim_start(s);
  std::size_t end = s.size();
  while (std::size_t n = ws_len_before(s, end)) end -= n;
  return s.substr(0, end);
}

std::vector<std::string_view> unicode_words(std::string_view s, std::size_t max_words = std::numeric_limits<std::size_t>::max()) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < s.size() && out.size() < max_words) {
    while (std::size_t n = ws_len(s, i)) i += n;
    if (i >= s.size()) break;
    const std::size_t start = i;
    while (i < s.size() && ws_len(s, i) == 0) ++i;
    out.push_back(s.substr(start, i - start));
  }
  return out;
}

bool is_token_ws(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_alpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

template <typename T>
std::optional<T> parse_unsigned(std::string_view w) {
  if (!w.empty() && w[0] == '+') w.remove_prefix(1);
  if (w.empty()) return std::nullopt;
  for (char c : w)
    if (!is_digit(c)) return std::nullopt;
  T v{};
  const auto r = std::from_chars(w.data(), w.data() + w.size(), v);
  if (r.ec != std::errc{} || r.ptr != w.data() + w.size()) return std::nullopt;
  return v;
}

template <typename T>
std::optional<T> parse_signed(std::string_view w) {
  bool neg = false;
  if (!w.empty() && (w[0] == '+' || w[0] == '-')) {
    neg = w[0] == '-';
    w.remove_prefix(1);
  }
  if (w.empty()) return std::nullopt;
  for (char c : w)
    if (!is_digit(c)) return std::nullopt;
  // Parse with the sign so that the most negative value fits.
  std::string buf;
  buf.reserve(w.size() + 1);
  if (neg) buf.push_back('-');
  buf.append(w);
  T v{};
  const auto r = std::from_chars(buf.data(), buf.data() + buf.size(), v);
  if (r.ec != std::errc{} || r.ptr != buf.data() + buf.size()) return std::nullopt;
  return v;
}

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Cuts a byte string back to its last whole UTF-8 character when the count ended inside one.
std::string_view whole_characters(std::string_view s) {
  if (utf8::is_valid(s)) return s;
  std::size_t end = s.size();
  for (std::size_t back = 0; back < 4 && end > 0; ++back) {
    --end;
    if ((static_cast<u8>(s[end]) & 0xC0) != 0x80) break;
  }
  const std::string_view cut = s.substr(0, end);
  return utf8::is_valid(cut) ? cut : s;
}

// Malformed UTF-8 becomes U+FFFD: header texts and type names go out again as SAB texts, which
// must be UTF-8.
std::string sat_utf8_text(std::string_view s) {
  if (utf8::is_valid(s)) return std::string(s);
  std::string out;
  out.reserve(s.size() + 8);
  for (std::size_t pos = 0; pos < s.size();) utf8::append(out, utf8::next(s, pos));
  return out;
}

class Cursor {
 public:
  explicit Cursor(std::string_view s) : s_(s) {}
  std::optional<std::string_view> line() {
    if (pos_ >= s_.size()) return std::nullopt;
    const std::size_t lf = s_.find('\n', pos_);
    const std::size_t end = lf == std::string_view::npos ? s_.size() : lf;
    std::string_view l = s_.substr(pos_, end - pos_);
    pos_ = lf == std::string_view::npos ? s_.size() : lf + 1;
    while (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    return l;
  }
  std::string_view peek_line() const {
    if (pos_ >= s_.size()) return {};
    const std::size_t lf = s_.find('\n', pos_);
    std::string_view l = s_.substr(pos_, (lf == std::string_view::npos ? s_.size() : lf) - pos_);
    while (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    return l;
  }
  bool at_end() const { return pos_ >= s_.size(); }
  std::string_view rest() const { return s_.substr(pos_); }

 private:
  std::string_view s_;
  std::size_t pos_ = 0;
};

// One field of header line 2, plain or "@" form, moving `pos` past it.
std::optional<std::string> header_field(std::string_view line, std::size_t& pos, bool at_form) {
  std::size_t i = pos;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  if (at_form) {
    if (i >= line.size() || line[i] != '@') return std::nullopt;
    ++i;
  }
  const std::size_t d0 = i;
  while (i < line.size() && is_digit(line[i])) ++i;
  const auto n = parse_unsigned<std::uint64_t>(line.substr(d0, i - d0));
  if (!n) return std::nullopt;
  if (i < line.size() && line[i] == ' ') ++i;
  if (*n > line.size() - i) {
    pos = line.size();
    return sat_utf8_text(trim(line.substr(i)));
  }
  const std::string_view text = line.substr(i, static_cast<std::size_t>(*n));
  if (!utf8::is_valid(text)) return std::nullopt;
  pos = i + static_cast<std::size_t>(*n);
  return std::string(text);
}

// Does this piece of the "#"-split record section begin a record?
bool starts_record(std::string_view piece) {
  std::string_view s = trim_start(piece);
  if (s.empty() || s.starts_with("End-of")) return true;
  if (s[0] == '-') {
    std::size_t i = 1;
    while (i < s.size() && is_digit(s[i])) ++i;
    if (i > 1 && ws_len(s, i) != 0) s = trim_start(s.substr(i));
  }
  const auto w = unicode_words(s, 2);
  if (w.size() < 2) return false;
  if (!is_alpha(w[0][0])) return false;
  for (char c : w[0])
    if (!is_alpha(c) && !is_digit(c) && c != '-' && c != '_') return false;
  return w[1][0] == '$' || parse_signed<std::int64_t>(w[1]).has_value();
}

class RecordReader {
 public:
  RecordReader(std::string_view text, bool acis7) : s_(text), acis7_(acis7) {}

  void skip_ws() {
    while (pos_ < s_.size() && is_token_ws(s_[pos_])) ++pos_;
  }
  std::string_view word() {
    skip_ws();
    const std::size_t start = pos_;
    while (pos_ < s_.size() && !is_token_ws(s_[pos_])) ++pos_;
    return s_.substr(start, pos_ - start);
  }
  std::string_view peek_word() {
    const std::size_t keep = pos_;
    const auto w = word();
    pos_ = keep;
    return w;
  }
  bool at_end() {
    skip_ws();
    return pos_ >= s_.size();
  }

  // The tokens `token()` would read before the terminator or the end, without building them.
  std::size_t token_count() const {
    RecordReader r = *this;
    std::size_t n = 0;
    while (r.skip_token()) ++n;
    return n;
  }

  std::optional<SatToken> token() {
    skip_ws();
    if (pos_ >= s_.size()) return std::nullopt;
    const char c = s_[pos_];
    if (c == '@' && acis7_) {
      ++pos_;
      skip_ws();
      if (pos_ >= s_.size()) return std::nullopt;
      const std::uint64_t n = parse_unsigned<std::uint64_t>(word()).value_or(0);
      skip_ws();
      if (n > s_.size() - pos_) {
        const std::string_view rest = trim(s_.substr(pos_));
        pos_ = s_.size();
        return SatToken::counted(sat_utf8_text(whole_characters(rest)));
      }
      const std::string_view text = s_.substr(pos_, static_cast<std::size_t>(n));
      pos_ += static_cast<std::size_t>(n);
      return SatToken::counted(sat_utf8_text(whole_characters(text)));
    }
    if (c == '#') {
      ++pos_;
      return SatToken::terminator();
    }
    if (c == '$') {
      ++pos_;
      skip_ws();
      if (pos_ >= s_.size()) return std::nullopt;
      return SatToken::pointer(parse_signed<std::int32_t>(word()).value_or(-1));
    }
    return classify(word());
  }

  // Steps over one token as `token()` reads it; false at the terminator or the end.
  bool skip_token() {
    skip_ws();
    if (pos_ >= s_.size()) return false;
    const char c = s_[pos_];
    if (c == '@' && acis7_) {
      ++pos_;
      skip_ws();
      if (pos_ >= s_.size()) return false;
      const std::uint64_t n = parse_unsigned<std::uint64_t>(word()).value_or(0);
      skip_ws();
      pos_ = n > s_.size() - pos_ ? s_.size() : pos_ + static_cast<std::size_t>(n);
      return true;
    }
    if (c == '#') return false;
    if (c == '$') {
      ++pos_;
      skip_ws();
      if (pos_ >= s_.size()) return false;
    }
    (void)word();
    return true;
  }

  static SatToken classify(std::string_view w) {
    if (const auto i = parse_signed<std::int64_t>(w)) {
      if (*i == 0 && w[0] == '-') return SatToken::real_value(-0.0);
      return SatToken::integer_value(*i);
    }
    if (const auto f = parse_sat_real(w)) return SatToken::real_value(*f);
    if (w == "F" || iequals(w, "false")) return SatToken::boolean(false);
    if (w == "T" || iequals(w, "true")) return SatToken::boolean(true);
    std::string l = lower(w);
    if (l == "in" || l == "out" || l == "single" || l == "double" || l == "forward" || l == "unknown" ||
        l == "reversed")
      return SatToken::enum_word(std::move(l));
    return SatToken::word(std::string(w));
  }

  std::size_t pos_ = 0;

 private:
  std::string_view s_;
  bool acis7_;
};

enum class RecordOutcome { Read, Skipped, BadIndex };

// The most tokens `normalise_legacy_record` inserts in a record of this type.
std::size_t legacy_insertions(std::string_view entity_type) {
  const std::string_view base = base_type_name(entity_type);
  if (base == "edge") return 3;
  return base == "lump" || base == "shell" || is_topology_base_name(base) ? 1 : 0;
}

RecordOutcome read_record(std::string_view text, bool acis7, std::int64_t& counter, SatRecord& out) {
  RecordReader r(text, acis7);
  std::int64_t index = counter;
  if (acis7) {
    const std::string_view first = r.peek_word();
    bool prefix = first.size() > 1 && first[0] == '-';
    for (std::size_t i = 1; prefix && i < first.size(); ++i) prefix = is_digit(first[i]);
    if (prefix) {
      // An index no record number can hold is a damaged payload, not a wrapped number.
      const auto v = parse_signed<std::int64_t>(first);
      if (!v || *v <= -static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max())) return RecordOutcome::BadIndex;
      index = -*v;
      (void)r.word();
    }
  }
  if (index >= std::numeric_limits<std::int32_t>::max()) return RecordOutcome::BadIndex;
  counter = index + 1;
  out.index = static_cast<std::int32_t>(index);
  out.entity_type = sat_utf8_text(r.word());
  if (out.entity_type.empty()) return RecordOutcome::Skipped;  // "missing entity type in: ..."
  if (auto a = r.token()) {
    if (a->kind == SatTokenKind::Pointer || a->kind == SatTokenKind::Integer)
      out.attribute = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(a->integer())));
  }
  if (acis7) {
    const std::string_view w = r.peek_word();
    if (!w.empty() && w[0] != '#' && w[0] != '$' && w[0] != '@' && w.find_first_of(".eE") == std::string_view::npos) {
      if (const auto h = parse_signed<std::int64_t>(w)) {
        out.history = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(*h)));
        (void)r.word();
      }
    }
  }
  // Counted first, so the list holds one room for its tokens and the ones normalising adds.
  out.tokens.reserve(r.token_count() + (acis7 ? (out.entity_type == "transform" ? 1 : 0)
                                              : legacy_insertions(out.entity_type)));
  while (auto t = r.token()) {
    if (t->kind == SatTokenKind::Terminator) break;
    out.tokens.push_back(std::move(*t));
  }
  if (!acis7) {
    normalise_legacy_record(out.entity_type, out.tokens);
  } else if (out.entity_type == "transform" &&
             (out.tokens.empty() || out.tokens.front().kind != SatTokenKind::Pointer)) {
    out.tokens.insert(out.tokens.begin(), SatToken::pointer(-1));
  }
  out.source_text = std::string(text);
  return RecordOutcome::Read;
}

}  // namespace

std::optional<double> parse_sat_real(std::string_view w) {
  if (w.empty()) return std::nullopt;
  std::size_t i = 0;
  bool neg = false;
  if (w[0] == '+' || w[0] == '-') {
    neg = w[0] == '-';
    ++i;
  }
  const std::string_view body = w.substr(i);
  if (iequals(body, "inf") || iequals(body, "infinity"))
    return neg ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  if (iequals(body, "nan")) return neg ? -std::numeric_limits<double>::quiet_NaN() : std::numeric_limits<double>::quiet_NaN();
  std::size_t int_digits = 0, frac_digits = 0;
  while (i < w.size() && is_digit(w[i])) ++i, ++int_digits;
  if (i < w.size() && w[i] == '.') {
    ++i;
    while (i < w.size() && is_digit(w[i])) ++i, ++frac_digits;
  }
  if (int_digits + frac_digits == 0) return std::nullopt;
  if (i < w.size() && (w[i] == 'e' || w[i] == 'E')) {
    ++i;
    if (i < w.size() && (w[i] == '+' || w[i] == '-')) ++i;
    std::size_t exp_digits = 0;
    while (i < w.size() && is_digit(w[i])) ++i, ++exp_digits;
    if (exp_digits == 0) return std::nullopt;
  }
  if (i != w.size()) return std::nullopt;
  const std::string_view num = w.substr(w[0] == '+' ? 1 : 0);
  double v = 0.0;
  const auto r = std::from_chars(num.data(), num.data() + num.size(), v);
  if (r.ec == std::errc::result_out_of_range) {
    // Too large or too small for a double: the nearest one is infinity or zero.
    const std::string copy(num);
    return std::strtod(copy.c_str(), nullptr);
  }
  if (r.ec != std::errc{}) return std::nullopt;
  return v;
}

void normalise_legacy_record(std::string_view entity_type, std::vector<SatToken>& tokens) {
  const std::string_view base = base_type_name(entity_type);
  const std::size_t before = tokens.size();
  if (base == "lump") {
    tokens.insert(tokens.begin() + (tokens.empty() ? 0 : 1), SatToken::pointer(-1));
  } else if (base == "shell") {
    tokens.insert(tokens.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(2, tokens.size())), SatToken::pointer(-1));
  } else if (is_topology_base_name(base)) {
    tokens.insert(tokens.begin(), SatToken::pointer(-1));
  } else {
    return;
  }
  if (base == "edge" && before > 1 && tokens[1].kind == SatTokenKind::Pointer &&
      tokens[2].kind == SatTokenKind::Pointer) {
    tokens.insert(tokens.begin() + 2, SatToken::real_value(0.0));
    if (tokens.size() >= 5) tokens.insert(tokens.begin() + 4, SatToken::real_value(0.0));
  }
}

std::expected<SatDocument, SatParseError> SatParser::parse(std::string_view input) {
  const std::string_view text = trim(input);
  if (text.empty()) return std::unexpected(SatParseError{0, {}});
  Cursor cur(text);
  const auto l1 = cur.line();
  if (!l1) return std::unexpected(SatParseError{0, {}});
  const auto w1 = unicode_words(*l1, 4);
  if (w1.empty()) return std::unexpected(SatParseError{1, "empty header line"});
  const auto version = parse_unsigned<std::uint32_t>(w1[0]);
  if (!version) return std::unexpected(SatParseError{1, "invalid version: " + std::string(w1[0])});

  SatDocument doc;
  SatHeader& h = doc.header;
  h.major_version = *version / 100;
  h.minor_version = (*version / 10) % 10;
  h.point_version = *version % 10;
  h.record_count = w1.size() > 1 ? parse_unsigned<std::uint64_t>(w1[1]).value_or(0) : 0;
  h.body_count = w1.size() > 2 ? parse_unsigned<std::uint64_t>(w1[2]).value_or(0) : 0;
  h.has_history = w1.size() > 3 && parse_unsigned<std::uint32_t>(w1[3]).value_or(0) != 0;

  const std::string_view next = cur.peek_line();
  if (cur.at_end() || (!next.empty() && next.find('$') != std::string_view::npos)) {
    h.product_id.clear();
    h.acis_version.clear();
    h.date.clear();
    h.unit_scale = 1e-6;
    h.resabs = 1e-10;
    h.resnor.reset();
  } else {
    const auto l2 = cur.line();
    if (!l2) return std::unexpected(SatParseError{2, "missing"});
    const bool at_form = trim_start(*l2).starts_with("@");
    std::size_t pos = 0;
    h.product_id = header_field(*l2, pos, at_form).value_or("");
    h.acis_version = header_field(*l2, pos, at_form).value_or("");
    if (auto d = header_field(*l2, pos, at_form)) h.date = std::move(*d);
    else h.date = sat_utf8_text(trim(l2->substr(std::min(pos, l2->size()))));
    const auto l3 = cur.line();
    if (!l3) return std::unexpected(SatParseError{3, "missing"});
    const auto w3 = unicode_words(*l3, 3);
    h.unit_scale = w3.size() > 0 ? parse_sat_real(w3[0]).value_or(1e-6) : 1e-6;
    h.resabs = w3.size() > 1 ? parse_sat_real(w3[1]).value_or(1e-6) : 1e-6;
    h.resnor = w3.size() > 2 ? parse_sat_real(w3[2]) : std::nullopt;
  }

  // Lines are joined without separator, then cut at every "#".
  std::string joined;
  const std::string_view rest = cur.rest();
  joined.reserve(rest.size());
  for (char c : rest)
    if (c != '\n' && c != '\r') joined.push_back(c);
  std::vector<std::string> texts;
  std::size_t start = 0;
  while (true) {
    const std::size_t hash = joined.find('#', start);
    const std::string_view piece =
        std::string_view(joined).substr(start, hash == std::string::npos ? std::string::npos : hash - start);
    if (texts.empty() || starts_record(piece)) {
      texts.emplace_back(piece);
    } else {
      texts.back().push_back('#');
      texts.back().append(piece);
    }
    if (hash == std::string::npos) break;
    start = hash + 1;
  }

  const bool acis7 = h.major_version >= 7;
  std::int64_t counter = 0;
  for (const std::string& raw : texts) {
    std::string_view t = trim(raw);
    if (t.empty()) continue;
    if (t.starts_with("End-of-ACIS-data") || t.starts_with("End-of-ASM-data")) break;
    bool last = false;
    if (t.find("End-of-ACIS-data") != std::string_view::npos || t.find("End-of-ASM-data") != std::string_view::npos) {
      t = trim(t.substr(0, t.find("End-of-")));
      last = true;
      if (t.empty()) break;
    }
    SatRecord rec;
    switch (read_record(t, acis7, counter, rec)) {
      case RecordOutcome::Read: doc.records.push_back(std::move(rec)); break;
      case RecordOutcome::Skipped: break;
      case RecordOutcome::BadIndex:
        return std::unexpected(SatParseError{4, "invalid record index in: " + std::string(t.substr(0, 64))});
    }
    if (last) break;
  }
  return doc;
}

}  // namespace drevanto::entities::acis
