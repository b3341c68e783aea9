/*
 * Turns a SatDocument into one SAB byte stream: header, records in the order SatRestoreOrder
 * gives, then the terminator name. Most records go through general_tokens, which groups numbers
 * into positions and directions while encode picks the tag byte of a token. Transforms without raw
 * tokens have their own path. Face, wire, spline and eye_refinement records are first retyped on a
 * scratch copy, because encode judges a token by its kind and text alone and the input document
 * must stay unchanged.
 */
#include "entities/acis/sab_writer.hpp"

#include <algorithm>
#include <bit>
#include <iterator>
#include <optional>
#include <cstring>
#include <span>
#include <string_view>

namespace drevanto::entities::acis {

namespace {

// What the next numbers of a record form. Position and Direction take three numbers and go out
// under tags 19 and 20; Single takes one number.
enum class Slot : std::uint8_t { Position, Direction, Single };

using Row = std::span<const Slot>;
constexpr Slot kPlaneRow[] = {Slot::Position, Slot::Direction, Slot::Direction};
constexpr Slot kPointRow[] = {Slot::Position};
// Five slots that use up 3 + 3 + 1 + 1 + 3 = 11 numbers.
constexpr Slot kTorusRow[] = {Slot::Position, Slot::Direction, Slot::Single, Slot::Single, Slot::Direction};
constexpr Slot kStraightRow[] = {Slot::Position, Slot::Direction};
constexpr Slot kSphereRow[] = {Slot::Position, Slot::Single, Slot::Direction, Slot::Direction};

// An empty row means the record's numbers are not grouped. For the records listed below, integers
// outside subtypes still become reals.
struct RecordRule {
  std::string_view name;
  Row row;
};
// Records whose numbers outside subtypes are reals, with their number-triple grouping.
constexpr RecordRule kRealRecords[] = {
    {"edge", {}},
    {"point", kPointRow},
    {"tedge-edge", {}},
    {"tcoedge-coedge", {}},
    {"cone-surface", kPlaneRow},
    {"plane-surface", kPlaneRow},
    {"ellipse-curve", kPlaneRow},
    {"torus-surface", kTorusRow},
    {"straight-curve", kStraightRow},
    {"sphere-surface", kSphereRow},
};

// No value means the word is not a boolean, and the caller goes on to other encodings. Here "in"
// is true and "out" is false, the reverse of what logical_rewrites gives face and wire records, so
// that rewrite has to run before encoding.
std::optional<bool> keyword_boolean(std::string_view w) {
  static constexpr std::string_view kTrue[] = {"I", "in", "surf2", "single", "forward", "no_shear", "forward_v",
                                               "no_rotate", "no_reflect"};
  static constexpr std::string_view kFalse[] = {"F", "out", "shear", "surf1", "double", "rotate", "reflect",
                                                "reversed", "reverse_v", "reversed_v"};
  for (auto k : kTrue)
    if (k == w) return true;
  for (auto k : kFalse)
    if (k == w) return false;
  return std::nullopt;
}

// Four words share the value 0, so the number alone does not tell which word it came from. Zero is
// a real answer here; an unknown word is reported by an empty optional.
std::optional<std::uint32_t> enumeration_value(std::string_view w) {
  if (w == "full" || w == "open" || w == "none" || w == "UNEXTENDED") return 0;
  if (w == "closed") return 1;
  if (w == "periodic") return 2;
  return std::nullopt;
}

// Raw SAB numbers do not count, although as_float can read them. They keep their own tag and are
// never merged into a triple.
bool is_number(const SatToken& t) { return t.kind == SatTokenKind::Integer || t.kind == SatTokenKind::Float; }

// Gives an empty view for an index past the end and for tokens without text, so callers can look
// ahead without a bounds check. Counted strings are asked directly because text_value returns
// nothing for them.
std::string_view token_text(const std::vector<SatToken>& t, std::size_t i) {
  if (i >= t.size()) return {};
  if (t[i].kind == SatTokenKind::CountedString) return t[i].text();
  return t[i].text_value().value_or(std::string_view{});
}

// Byte sink for the whole stream. The restore pointer is borrowed and must be set before a Pointer
// token is encoded, since encode dereferences it.
class Out {
 public:
  Out() { b_.reserve(8192); }
  void byte(std::uint8_t v) { b_.push_back(v); }
  // Writes the lowest n bytes, least significant first: 300 with n = 2 gives 2C 01. Higher bytes
  // are dropped, and n may be at most 8 because of the shift.
  void le(std::uint64_t v, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) b_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void real(double v) { le(std::bit_cast<std::uint64_t>(v), 8); }
  void bytes(std::string_view s) { b_.insert(b_.end(), s.begin(), s.end()); }
  void bytes(std::span<const std::uint8_t> s) { b_.insert(b_.end(), s.begin(), s.end()); }
  // Picks the smallest length field that holds the size: 255 bytes go out under tag 7 with one
  // length byte, 256 bytes under tag 8 with two.
  void tagged_text(std::string_view s) {
    if (s.size() < 256) byte(7), le(s.size(), 1);
    else if (s.size() < 65536) byte(8), le(s.size(), 2);
    else byte(9), le(s.size(), 4);
    bytes(s);
  }
  // A one-byte-length identifier; a longer word goes out as a tagged text, which has no such limit.
  void identifier(std::uint8_t tag, std::string_view s) {
    if (s.size() > 255) return tagged_text(s);
    byte(tag);
    le(s.size(), 1);
    bytes(s);
  }
  // Moves the buffer out, so this has to be the last call on the object.
  std::vector<std::uint8_t> take() { return std::move(b_); }
  // The numbers records are written with.
  const SatRestoreOrder* restore = nullptr;

 private:
  std::vector<std::uint8_t> b_;
};

// The reals flag only affects Integer tokens. Words are tried as a brace, then as a boolean, then
// as an enumeration value, and end up as tagged text when none of these fits.
void encode(Out& o, const SatToken& t, bool reals) {
  switch (t.kind) {
    // Records are written in restore order, so the pointer is translated to the numbering of that
    // order.
    case SatTokenKind::Pointer: o.byte(12), o.le(static_cast<std::uint32_t>(o.restore->pointer(t.integer())), 4); return;
    case SatTokenKind::Integer:
      if (reals) o.byte(6), o.real(static_cast<double>(t.integer()));
      else o.byte(4), o.le(static_cast<std::uint32_t>(t.integer()), 4);
      return;
    case SatTokenKind::Float: o.byte(6), o.real(t.real()); return;
    case SatTokenKind::Position:
      o.byte(19);
      for (double v : t.position()) o.real(v);
      return;
    case SatTokenKind::True: o.byte(11); return;
    case SatTokenKind::False: o.byte(10); return;
    case SatTokenKind::Terminator: o.byte(17); return;
    case SatTokenKind::Word:
      // Only a Word can be a brace. A counted string holding "{" skips this test and is written as
      // text.
      if (t.text() == "{") return o.byte(15);
      if (t.text() == "}") return o.byte(16);
      [[fallthrough]];
    case SatTokenKind::CountedString:
    case SatTokenKind::EnumWord:
      if (const auto b = keyword_boolean(t.text())) return o.byte(*b ? 11 : 10);
      // Only words that SplineAnalysis has marked reach the enumeration table. A plain "open"
      // elsewhere stays text.
      if (t.kind == SatTokenKind::EnumWord)
        if (const auto e = enumeration_value(t.text())) return o.byte(21), o.le(*e, 4);
      return o.tagged_text(t.text());
    case SatTokenKind::RawSab:
      // The payload of a raw text token already holds its length prefix, so tag and payload are
      // copied with nothing added between them.
      o.byte(t.sab_tag);
      o.bytes(t.sab_payload());
      return;
  }
}

double number_or(const SatToken& t, double fallback) { return t.as_float().value_or(fallback); }

// Writes the first twelve values as up to four direction triples, the thirteenth as a single real,
// and later tokens by the ordinary rules. Pointers are filtered out first so that these positions
// count the other tokens only.
void write_transform(Out& o, const SatRecord& r) {
  std::vector<const SatToken*> v;
  v.reserve(r.tokens.size());
  for (const SatToken& t : r.tokens)
    if (t.kind != SatTokenKind::Pointer) v.push_back(&t);
  const std::size_t groups = std::min<std::size_t>(v.size(), 12) / 3;
  for (std::size_t g = 0; g < groups; ++g) {
    o.byte(20);
    // A token that has no numeric value is written as 0.0, so the triple keeps its three reals.
    for (std::size_t k = 0; k < 3; ++k) o.real(number_or(*v[g * 3 + k], 0.0));
  }
  if (v.size() > 12) o.byte(6), o.real(number_or(*v[12], 1.0));
  for (std::size_t i = 13; i < v.size(); ++i) encode(o, *v[i], false);
}

// Face and wire records carry their senses as booleans.
void logical_rewrites(std::vector<SatToken>& t, std::string_view base) {
  // Changes a token only if its text is one of the two given words. Existing booleans, numbers and
  // other words stay as they are.
  const auto set = [](SatToken& x, std::string_view yes, std::string_view no) {
    const auto s = x.kind == SatTokenKind::CountedString ? std::optional<std::string_view>(x.text()) : x.text_value();
    if (!s || x.kind == SatTokenKind::True || x.kind == SatTokenKind::False) return;
    if (*s == yes) x = SatToken::boolean(true);
    else if (*s == no) x = SatToken::boolean(false);
  };
  if (base == "face") {
    std::vector<std::size_t> logical;
    for (std::size_t i = 0; i < t.size(); ++i)
      if (is_logical_token(t[i])) logical.push_back(i);
    static constexpr std::string_view kYes[] = {"forward", "single", "out"};
    static constexpr std::string_view kNo[] = {"reversed", "double", "in"};
    // Only the last three logical tokens are senses to rewrite. With five of them, from is 2 and
    // tokens 2, 3 and 4 are matched with forward/reversed, single/double and out/in. With two,
    // from is 0 and the first two pairs are used.
    const std::size_t from = logical.size() > 3 ? logical.size() - 3 : 0;
    for (std::size_t k = from; k < logical.size(); ++k) set(t[logical[k]], kYes[k - from], kNo[k - from]);
  } else if (base == "wire") {
    for (SatToken& x : t) set(x, "out", "in");
  }
}

// Finds which numbers of a spline record are reals and which words are enumerations.
class SplineAnalysis {
 public:
  // The two flag vectors run parallel to the tokens, one flag for each. They are applied only at
  // the end of run, so the scan sees token kinds as they came in. The token vector is held by
  // reference and must keep its size meanwhile.
  SplineAnalysis(std::vector<SatToken>& t, std::string_view name)
      : t_(t), real_(t.size(), false), enum_(t.size(), false), pcurve_(name == "pcurve"), intcurve_(name == "intcurve-curve") {}

  void run() {
    const std::size_t n = t_.size();
    for (std::size_t i = 0; i < n; ++i) {
      const std::string_view s = text(i);
      if (s == "{") {
        // The name of a subtype is the word after its opening brace, so it is read ahead here. It
        // is copied because it outlives this step on the stack.
        stack_.push_back({std::string(text(i + 1)), std::nullopt});
      } else if (s == "}") {
        if (!stack_.empty()) {
          const Sub& top = stack_.back();
          // When a "cur" subtype closes, its remembered mark shows where the spline data ended.
          // Two boolean markers there mean that three counted lists of reals follow. This must
          // happen before the pop, which discards the mark.
          if (top.name.size() > 2 && top.name.ends_with("cur") && top.mark && marker(*top.mark) && marker(*top.mark + 1))
            counted_lists(*top.mark + 2, 3);
          stack_.pop_back();
        }
      } else if (s == "nullbs") {
        // No spline data follows this word, so the markers are expected right behind it.
        if (top_ends_cur()) stack_.back().mark = i + 1;
      } else if (s == "nubs" || s == "nurbs") {
        spline(i);
      }
      // The number after a false marker is a real, but only outside subtypes or inside the spline
      // subtypes named here.
      if ((t_[i].kind == SatTokenKind::False || s == "F") && i + 1 < n) {
        const bool ok = stack_.empty() || stack_.back().name == "exppc" || stack_.back().name == "exact_int_cur" ||
                        stack_.back().name == "exactcur" || stack_.back().name == "exactsur" || top_ends_cur();
        if (ok) real_[i + 1] = true;
      }
      if (s == "UNEXTENDED" && !stack_.empty()) enum_[i] = true;
      const bool analytic = s == "cone" || s == "sphere" || s == "plane" || s == "torus";
      if (analytic && pcurve_ && !stack_.empty() && stack_.back().name == "exppc") {
        // Everything up to the closing brace belongs to the analytic surface, so all its numbers
        // are reals.
        for (std::size_t j = i + 1; j < n && text(j) != "}"; ++j) real_[j] = true;
      } else if (analytic && intcurve_ && top_ends_cur()) {
        // Marking stops at a brace or at the next surface or spline keyword, since what follows
        // has its own layout with integer counts.
        for (std::size_t j = i + 1; j < n; ++j) {
          const std::string_view sj = text(j);
          if (sj == "{" || sj == "}" || sj == "cone" || sj == "nubs" || sj == "sphere" || sj == "spline" ||
              sj == "nullbs" || sj == "plane" || sj == "torus" || sj == "nurbs")
            break;
          real_[j] = true;
        }
      }
    }
    if (pcurve_) {
      // The last two tokens of a pcurve record are marked without looking at the words before
      // them.
      if (n >= 1) real_[n - 1] = true;
      if (n >= 2) real_[n - 2] = true;
    }
    for (std::size_t i = 0; i < n; ++i) {
      // Marks may fall on tokens they do not suit. Only integers become reals, and only words with
      // a known enumeration value become EnumWord, so the others stay unchanged.
      if (real_[i] && t_[i].kind == SatTokenKind::Integer) t_[i] = SatToken::real_value(static_cast<double>(t_[i].integer()));
      if (enum_[i] && t_[i].kind == SatTokenKind::Word && enumeration_value(t_[i].text())) t_[i].kind = SatTokenKind::EnumWord;
    }
  }

 private:
  struct Sub {
    std::string name;
    // Index of the token just behind the spline data, set by spline or by "nullbs" and used when
    // the subtype closes.
    std::optional<std::size_t> mark;
  };

  std::string_view text(std::size_t i) const { return token_text(t_, i); }
  bool top_ends_cur() const { return !stack_.empty() && stack_.back().name.ends_with("cur"); }
  bool number(std::size_t i) const { return i < t_.size() && t_[i].as_float().has_value(); }
  std::optional<std::int64_t> integer(std::size_t i) const {
    if (i >= t_.size()) return std::nullopt;
    return t_[i].as_integer();
  }
  bool marker(std::size_t i) const {
    if (i >= t_.size()) return false;
    if (t_[i].kind == SatTokenKind::True || t_[i].kind == SatTokenKind::False) return true;
    const std::string_view s = text(i);
    return s == "F" || s == "I" || s == "T";
  }

  // `count` lists, each a count n and n numbers; all or none of them mark reals. Returns the
  // position after the last list, or none when one is malformed.
  std::optional<std::size_t> counted_lists(std::size_t at, std::size_t count) {
    // Positions are collected first and marked at the end, so a malformed last list leaves no
    // marks. For three lists, the tokens 2 0 5 0 1 7 give {0, 5}, {} and {7}, and the result is at
    // + 6.
    std::vector<std::size_t> found;
    std::size_t p = at;
    for (std::size_t k = 0; k < count; ++k) {
      const auto n = integer(p);
      // A count larger than the whole record cannot be right and is refused before looping.
      if (!n || *n < 0 || static_cast<std::uint64_t>(*n) > t_.size()) return std::nullopt;
      ++p;
      for (std::int64_t j = 0; j < *n; ++j, ++p) {
        if (!number(p)) return std::nullopt;
        found.push_back(p);
      }
    }
    for (std::size_t f : found) real_[f] = true;
    return p;
  }

  // One knot list: `count` pairs of a value and a non-negative multiplicity. Returns the sum of
  // the multiplicities.
  std::optional<std::uint64_t> knots(std::size_t& p, std::int64_t count, std::vector<std::size_t>& found) const {
    // Advances p past the pairs it reads and collects only the value positions, because
    // multiplicities stay integers. For count 2 and tokens 0 3 1 3, the sum is 6, p moves by 4 and
    // the values 0 and 1 are collected.
    if (count < 2 || static_cast<std::uint64_t>(count) > t_.size()) return std::nullopt;
    std::uint64_t sum = 0;
    for (std::int64_t k = 0; k < count; ++k) {
      if (!number(p)) return std::nullopt;
      const auto m = integer(p + 1);
      if (!m || *m < 0) return std::nullopt;
      found.push_back(p);
      sum += static_cast<std::uint64_t>(*m);
      if (sum > t_.size() * 2 + 2) return std::nullopt;  // more points than the record can hold
      p += 2;
    }
    return sum;
  }

  // Works out the layout behind "nubs" or "nurbs" from the words before it, then marks the knots,
  // coordinates and weights as reals. Enumeration marks are set early and stay; real marks are set
  // only when the whole layout fits the record.
  void spline(std::size_t i) {
    const std::string_view prev1 = i >= 1 ? text(i - 1) : std::string_view{};
    const std::string_view prev2 = i >= 2 ? text(i - 2) : std::string_view{};
    const bool in_cur = top_ends_cur();
    // Inside a "cur" subtype, a spline without "full" before it is a nested curve with two
    // coordinates. With "full" it is the main curve with three.
    const bool nested = in_cur && prev1 != "full";
    const std::string_view context = in_cur ? std::string_view("exactcur") : prev2;
    const bool rational = text(i) == "nurbs";
    enum class Kind { None, Curve, Surface } kind = Kind::None;
    std::size_t coords = 0;
    if (context == "exactcur" && prev1.size() == 4) {
      coords = prev1 == "full" ? 3 : 2;
      if (prev1 == "full" || nested) kind = Kind::Curve;
    } else if (context == "exactsur" && prev1 == "full") {
      kind = Kind::Surface;
      coords = 3;
    } else if (context != "exactsur" && (prev1 == "exppc" || nested)) {
      kind = Kind::Curve;
      coords = 2;
    }
    if (kind == Kind::None) return;
    if (prev1 == "full") enum_[i - 1] = true;
    // A rational spline has one more value per point, and in surfaces also one more word before
    // the four enumeration words, which shifts the later fields by one.
    const std::size_t r = rational ? 1 : 0;
    if (kind == Kind::Curve) {
      // The fields after the keyword are degree, form word and knot count, so the form is two
      // tokens on.
      if (i + 2 < t_.size()) enum_[i + 2] = true;
    } else {
      for (std::size_t k = i + 3 + r; k <= i + 6 + r && k < t_.size(); ++k) enum_[k] = true;
    }
    std::vector<std::size_t> found;
    std::uint64_t points = 0;
    std::size_t p = 0;
    if (kind == Kind::Curve) {
      const auto degree = integer(i + 1);
      const auto count = integer(i + 3);
      if (!degree || !count) return;
      p = i + 4;
      const auto sum = knots(p, *count, found);
      // The number of points is the multiplicity sum + 1 - degree. Degree 3 with knots 0 and 1,
      // each of multiplicity 3, gives 6 + 1 - 3 = 4 points.
      if (!sum || static_cast<std::int64_t>(*sum) + 1 - *degree < 0) return;
      points = static_cast<std::uint64_t>(static_cast<std::int64_t>(*sum) + 1 - *degree);
    } else {
      const auto du = integer(i + 1), dv = integer(i + 2);
      const auto cu = integer(i + 7 + r), cv = integer(i + 8 + r);
      if (!du || !dv || !cu || !cv) return;
      p = i + 9 + r;
      // The u knots must be read first, because p is left where the v knots start.
      const auto su = knots(p, *cu, found);
      if (!su) return;
      const auto sv = knots(p, *cv, found);
      if (!sv) return;
      const std::int64_t pu = static_cast<std::int64_t>(*su) + 1 - *du;
      const std::int64_t pv = static_cast<std::int64_t>(*sv) + 1 - *dv;
      if (pu < 0 || pv < 0) return;
      points = static_cast<std::uint64_t>(pu) * static_cast<std::uint64_t>(pv);
    }
    // Bounded by the tokens left before multiplying, so a hostile count cannot overflow.
    const std::uint64_t per = coords + r;
    const std::uint64_t left = t_.size() - std::min(p, t_.size());
    if (points > left) return;
    // A spline that is not nested has one more real behind its points. Four points with three
    // coordinates and no weight make 4 * 3 + 1 = 13 values.
    const std::uint64_t values = points * per + (nested ? 0 : 1);
    if (values > left) return;
    for (std::uint64_t k = 0; k < values; ++k) {
      if (!number(p + k)) return;
      found.push_back(p + k);
    }
    for (std::size_t f : found) real_[f] = true;
    p += static_cast<std::size_t>(values);
    // A nested curve leaves its end position for the closing brace to look at. A surface is
    // followed directly by six counted lists, which are optional: if they do not parse, the marks
    // made so far remain.
    if (nested) {
      if (!stack_.empty()) stack_.back().mark = p;
    } else if (kind == Kind::Surface) {
      (void)counted_lists(p, 6);
    }
  }

  std::vector<SatToken>& t_;
  std::vector<bool> real_;
  std::vector<bool> enum_;
  std::vector<Sub> stack_;
  bool pcurve_;
  bool intcurve_;
};

// Makes the integer right after one of these setting names a real, so "hmax 1" is written as 1.0.
// Integers after other words stay integers.
void eye_refinement(std::vector<SatToken>& t) {
  for (std::size_t i = 1; i < t.size(); ++i) {
    if (t[i].kind != SatTokenKind::Integer) continue;
    const SatToken& p = t[i - 1];
    if (p.kind != SatTokenKind::Word && p.kind != SatTokenKind::CountedString) continue;
    const std::string_view w = p.text();
    if (w == "stol" || w == "ntol" || w == "dsil" || w == "hmax" || w == "gridar" || w == "pixarea" || w == "flatness")
      t[i] = SatToken::real_value(static_cast<double>(t[i].integer()));
  }
}

// Walks the tokens with two counters: depth counts open braces, and slot is the next entry of the
// row to fill. Record-wide reals apply only at depth 0, while grouping also works inside subtypes
// once a surface name there has chosen a row.
void general_tokens(Out& o, const std::vector<SatToken>& t, bool record_reals, Row row) {
  std::size_t depth = 0, slot = 0;
  const auto after = [&](const SatToken& x) {
    if (x.kind == SatTokenKind::RawSab) return;
    const std::string_view txt = x.kind == SatTokenKind::Word || x.kind == SatTokenKind::EnumWord ? std::string_view(x.text()) : std::string_view{};
    if (txt == "{") ++depth;
    else if (txt == "}" && depth > 0) --depth;
  };
  for (std::size_t i = 0; i < t.size(); ++i) {
    const SatToken& x = t[i];
    const bool reals = depth == 0 && record_reals;
    if (x.kind == SatTokenKind::Word && depth > 0) {
      // Braces and boolean words have their own tags and go through encode. Other words inside a
      // subtype are written as identifiers under tag 13, not as tagged text.
      if (x.text() == "{" || x.text() == "}" || keyword_boolean(x.text())) {
        encode(o, x, false);
        after(x);
        continue;
      }
      // A surface name inside a subtype starts its own grouping, so the slot goes back to the
      // first entry.
      if (x.text() == "cone" || x.text() == "plane") row = kPlaneRow, slot = 0;
      else if (x.text() == "sphere") row = kSphereRow, slot = 0;
      else if (x.text() == "torus") row = kTorusRow, slot = 0;
      o.identifier(13, x.text());
      continue;
    }
    if (x.kind == SatTokenKind::RawSab) {
      encode(o, x, false);
      // A raw position or direction fills a slot as well; without this the numbers after it would
      // be grouped by the wrong entry.
      if (x.sab_tag == 19 || x.sab_tag == 20) ++slot;
      continue;
    }
    if (x.kind == SatTokenKind::Position) {
      encode(o, x, false);
      ++slot;
      continue;
    }
    // A position or direction needs three numbers in a row. With the plane row, 0 0 5 0 0 1 1 0 0
    // becomes one position and two directions. If fewer follow, the number is written alone and
    // the slot stays open.
    if (is_number(x) && slot < row.size()) {
      const Slot s = row[slot];
      if (s == Slot::Single) {
        encode(o, x, reals);
        ++slot;
      } else if (i + 2 < t.size() && is_number(t[i + 1]) && is_number(t[i + 2])) {
        o.byte(s == Slot::Position ? 19 : 20);
        for (std::size_t k = 0; k < 3; ++k) o.real(*t[i + k].as_float());
        i += 2;
        ++slot;
      } else {
        encode(o, x, reals);
      }
      continue;
    }
    encode(o, x, reals);
    after(x);
  }
}

}  // namespace

std::expected<std::vector<std::uint8_t>, SabWriteError> SabWriter::write(const SatDocument& input) {
  const SatDocument& doc = input;
  const SatRestoreOrder restore(doc);
  const SatHeader& h = doc.header;
  // Version 7.0.0 gives 700 and 218.0.0 gives 21800, the value from which the flags and the
  // terminator name change.
  const std::uint64_t version = std::uint64_t{h.major_version} * 100 + h.minor_version * 10 + h.point_version;
  Out o;
  o.restore = &restore;
  o.bytes(std::string_view("ACIS BinaryFile"));
  o.le(version, 4);
  // Major versions above 6 get a zero here in place of the record count.
  o.le(h.major_version <= 6 ? h.record_count : 0, 4);
  o.le(restore.body_count, 4);
  // With history and a version of 21800 or more, the field is 1 + 12 = 13.
  o.le((h.has_history ? 1u : 0u) + (version >= 21800 ? 12u : 0u), 4);
  o.tagged_text(h.product_id);
  o.tagged_text(h.acis_version);
  o.tagged_text(h.date);
  o.byte(6), o.real(h.unit_scale);
  o.byte(6), o.real(h.resabs);
  // A missing value is left out altogether, tag included.
  if (h.resnor) o.byte(6), o.real(*h.resnor);

  // Declared outside the loop so that its storage can be reused from record to record.
  std::vector<SatToken> scratch;
  for (std::size_t ri = 0; ri < doc.records.size(); ++ri) {
    const SatRecord& r = doc.records[restore.at(ri)];
    std::string_view name = r.entity_type;
    // A type name is written in parts split at dashes: "plane-surface" becomes tag 14 "plane" and
    // tag 13 "surface". Tag 13 marks the last part. A part over 255 bytes does not fit the length
    // byte and ends the write with an error.
    while (true) {
      const std::size_t dash = name.find('-');
      const std::string_view part = name.substr(0, dash);
      if (part.size() > 255) return std::unexpected(SabWriteError{ri, r.entity_type});
      o.byte(dash == std::string_view::npos ? 13 : 14);
      o.le(part.size(), 1);
      o.bytes(part);
      if (dash == std::string_view::npos) break;
      name.remove_prefix(dash + 1);
    }
    o.byte(12), o.le(static_cast<std::uint32_t>(static_cast<SatPointer>(restore.pointer(r.attribute))), 4);
    o.byte(4), o.le(static_cast<std::uint32_t>(r.history), 4);

    const bool raw = std::any_of(r.tokens.begin(), r.tokens.end(), [](const SatToken& t) { return t.kind == SatTokenKind::RawSab; });
    // A transform that holds raw tokens already carries its tags, so it goes through the general
    // path below.
    if (r.entity_type == "transform" && !raw) {
      write_transform(o, r);
      o.byte(17);
      continue;
    }
    const std::string_view base = base_type_name(r.entity_type);
    const bool face_or_wire = base == "face" || base == "wire";
    const bool spline = r.entity_type == "pcurve" || r.entity_type == "intcurve-curve" || r.entity_type == "spline-surface";
    const bool eye = r.entity_type == "eye_refinement";
    const std::vector<SatToken>* tokens = &r.tokens;
    std::vector<SatToken> tail = restore.tail(r);
    if (face_or_wire || spline || eye || !tail.empty()) {
      scratch = r.tokens;
      // The tail is added before the rewrites, so they see the complete token list.
      scratch.insert(scratch.end(), std::make_move_iterator(tail.begin()), std::make_move_iterator(tail.end()));
      if (face_or_wire) logical_rewrites(scratch, base);
      if (spline) SplineAnalysis(scratch, r.entity_type).run();
      if (eye) eye_refinement(scratch);
      tokens = &scratch;
    }
    bool reals = false;
    Row row{};
    if (r.entity_type != "transform") {
      // The full type name must match. Records not listed keep their integers and have an empty
      // row.
      for (const RecordRule& rule : kRealRecords) {
        if (rule.name == r.entity_type) {
          reals = true;
          row = rule.row;
          break;
        }
      }
    }
    general_tokens(o, *tokens, reals, row);
    o.byte(17);
  }
  // The terminator is a name only, with no attribute, history or closing tag 17 behind it.
  o.byte(14), o.le(3, 1), o.bytes(std::string_view("End"));
  o.byte(14), o.le(2, 1), o.bytes(std::string_view("of"));
  const std::string_view acis = version < 21800 ? "ACIS" : "ASM";
  o.byte(14), o.le(acis.size(), 1), o.bytes(acis);
  o.byte(13), o.le(4, 1), o.bytes(std::string_view("data"));
  return o.take();
}

}  // namespace drevanto::entities::acis
