// Placement queries and the record rewrites that SAB output needs.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "entities/acis/parser.hpp"
#include "entities/acis/types.hpp"

namespace drevanto::entities::acis {

namespace {

bool is_ascii_space(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

// Reals of a whitespace-separated text, up to the first word that is not one.
void collect_text_reals(std::string_view s, std::vector<double>& out, std::size_t limit) {
  // The limit counts what out already holds, not what this call adds: with 10 reals in out and a
  // limit of 13, at most 3 more are read.
  std::size_t i = 0;
  while (i < s.size() && out.size() < limit) {
    while (i < s.size() && is_ascii_space(s[i])) ++i;
    std::size_t j = i;
    while (j < s.size() && !is_ascii_space(s[j])) ++j;
    // Reached only when nothing but trailing space was left.
    if (j == i) break;
    const auto v = parse_sat_real(s.substr(i, j - i));
    if (!v) break;
    out.push_back(*v);
    i = j;
  }
}

bool above(double v) { return std::fabs(v) > 1e-10; }  // NaN compares false

// Gives the new number of record p, or -1 if p is negative, lies past the table or names a record
// whose entry in to is -1.
std::int32_t remap(std::int64_t p, const std::vector<std::int32_t>& to) {
  if (p < 0 || static_cast<std::uint64_t>(p) >= to.size()) return -1;
  return to[static_cast<std::size_t>(p)];
}

// Words, strings and logicals after the first token.
std::size_t non_numeric_after_first(const std::vector<SatToken>& tokens) {
  // Starts at 1, so the first token is never counted, whatever it is. as_float is tested for
  // holding a value, so a real of 0.0 is numeric too. completion_tail reads a low count as the
  // sign that the closing words are still to be added.
  std::size_t n = 0;
  std::array<double, 3> v{};
  for (std::size_t i = 1; i < tokens.size(); ++i) {
    const SatToken& t = tokens[i];
    if (t.kind == SatTokenKind::Pointer || t.kind == SatTokenKind::Position || t.as_float()) continue;
    if (t.sab_vector(v) != 0) continue;
    ++n;
  }
  return n;
}

std::vector<SatToken> words(std::initializer_list<const char*> w) {
  std::vector<SatToken> out;
  for (const char* s : w) out.push_back(SatToken::word(s));
  return out;
}

// Works out the tokens to append to a record, or nullopt if it needs none. The tests use nothing
// but the record's own type and tokens, so the answer does not depend on where the record stands.
// An edge of exactly 8 tokens gets one more and, with 9, no longer matches on a second call.
std::optional<std::vector<SatToken>> completion_tail(const SatRecord& r) {
  const std::string& t = r.entity_type;
  if (t == "edge") {
    if (r.tokens.size() == 8) return std::vector<SatToken>{SatToken::counted("unknown")};
    return std::nullopt;
  }
  if (t == "cone-surface") {
    // Up to two words may already be present here, while the other surfaces below must have none.
    if (non_numeric_after_first(r.tokens) <= 2) return words({"forward", "I", "I", "I", "I"});
    return std::nullopt;
  }
  if (t == "plane-surface" || t == "sphere-surface" || t == "torus-surface") {
    if (non_numeric_after_first(r.tokens) == 0) return words({"forward_v", "I", "I", "I", "I"});
    return std::nullopt;
  }
  if (t == "ellipse-curve" || t == "straight-curve") {
    if (non_numeric_after_first(r.tokens) == 0) return words({"I", "I"});
  }
  return std::nullopt;
}

}  // namespace

// Flattens the first transform record into one run of reals, whichever mix of single reals,
// vectors and text carries them, then splits it by position: 0 to 8 matrix, 9 to 11 translation,
// 12 scale. With no such record, or fewer than 13 reals, the default SatPlacement comes back,
// never a partly filled one.
SatPlacement SatDocument::placement() const {
  SatPlacement out;
  const auto it = std::find_if(records.begin(), records.end(), [](const SatRecord& r) { return r.entity_type == "transform"; });
  if (it == records.end()) return out;
  constexpr std::size_t kWanted = 13;
  std::vector<double> v;
  // Room for an overshoot: a vector that arrives when 12 reals are held brings the list to 15.
  // What follows the 13th is ignored.
  v.reserve(kWanted + 3);
  for (const SatToken& t : it->tokens) {
    if (v.size() >= kWanted) break;
    std::array<double, 3> vec{};
    if (const std::size_t n = t.sab_vector(vec); n != 0) {
      v.insert(v.end(), vec.begin(), vec.begin() + static_cast<std::ptrdiff_t>(n));
    } else if (t.kind == SatTokenKind::Position) {
      const auto p = t.position();
      v.insert(v.end(), p.begin(), p.end());
    } else if (const auto f = t.as_float()) {
      v.push_back(*f);
    } else if (t.kind == SatTokenKind::CountedString) {
      collect_text_reals(t.text(), v, kWanted);
    } else if (const auto s = t.sab_payload_text()) {
      collect_text_reals(*s, v, kWanted);
    }
  }
  if (v.size() < kWanted) return out;
  std::copy(v.begin(), v.begin() + 9, out.matrix.begin());
  std::copy(v.begin() + 9, v.begin() + 12, out.translation.begin());
  out.scale = v[12];
  return out;
}

// Overwrites the tokens of the first transform record, or adds such a record and links the first
// body to it. The 17 tokens are a pointer of -1, the 13 reals in the order placement reads them,
// and three words derived from the matrix and scale.
void SatDocument::set_placement(const std::array<double, 9>& m, const std::array<double, 3>& t, double scale) {
  std::vector<SatToken> tokens;
  tokens.reserve(17);
  tokens.push_back(SatToken::pointer(-1));
  for (double x : m) tokens.push_back(SatToken::real_value(x));
  for (double x : t) tokens.push_back(SatToken::real_value(x));
  tokens.push_back(SatToken::real_value(scale));
  const bool rotate = above(m[1]) || above(m[2]) || above(m[3]) || above(m[5]) || above(m[6]) || above(m[7]);
  const double det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
                     m[2] * (m[3] * m[7] - m[4] * m[6]);
  // The arguments are the starts of matrix rows: 0, 3 or 6. Rows that are not at right angles mean
  // shear: 1 0 0 and 0.5 1 0 give 0.5, far above the tolerance.
  const auto dot = [&](std::size_t a, std::size_t b) { return m[a] * m[b] + m[a + 1] * m[b + 1] + m[a + 2] * m[b + 2]; };
  const bool shear = above(dot(0, 3)) || above(dot(0, 6)) || above(dot(3, 6));
  tokens.push_back(SatToken::word(rotate ? "rotate" : "no_rotate"));
  // Matrix and scale can each mirror, and two mirrorings cancel: determinant 1 with scale -1 gives
  // reflect, determinant -1 with scale -1 gives no_reflect.
  tokens.push_back(SatToken::word(scale * det < 0 ? "reflect" : "no_reflect"));
  tokens.push_back(SatToken::word(shear ? "shear" : "no_shear"));

  // An existing record keeps its index, so pointers to it need no change.
  for (SatRecord& r : records) {
    if (r.entity_type == "transform") {
      r.tokens = std::move(tokens);
      return;
    }
  }
  // The end record is lifted out and put back last, so that the transform lands before it. Of 5
  // records with the end record last, 4 remain, and the transform takes index 4 without moving the
  // others.
  std::optional<SatRecord> end;
  const auto e = std::find_if(records.begin(), records.end(), [](const SatRecord& r) {
    return r.entity_type.size() > 5 && r.entity_type.starts_with("End-of");
  });
  if (e != records.end()) {
    end = std::move(*e);
    records.erase(e);
  }
  SatRecord tr;
  tr.entity_type = "transform";
  tr.tokens = std::move(tokens);
  tr.index = static_cast<std::int32_t>(records.size());
  const std::int32_t at = tr.index;
  records.push_back(std::move(tr));
  for (SatRecord& r : records) {
    if (r.entity_type != "body") continue;
    // The body's link to its transform is token 3; a body with fewer than 4 tokens is left as it
    // is.
    if (r.tokens.size() >= 4) r.tokens[3] = SatToken::pointer(at);
    break;
  }
  if (end) records.push_back(std::move(*end));
  header.record_count = records.size();
}

void SatDocument::strip_for_sab() {
  const auto kept = [](const SatRecord& r) {
    const auto b = base_type_name(r.entity_type);
    return is_topology_base_name(b) || b == "asmheader";
  };
  // With nothing to drop, the document stays untouched, header.unit_scale included.
  if (std::all_of(records.begin(), records.end(), kept)) return;
  // New numbers are settled for all records before a pointer is rewritten, since a pointer may
  // refer to a later record. Kept, dropped, kept gives 0, -1, 1: a pointer to 2 becomes 1 and a
  // pointer to 1 becomes -1.
  std::vector<std::int32_t> to(records.size(), -1);
  std::int32_t next = 0;
  for (std::size_t i = 0; i < records.size(); ++i)
    if (kept(records[i])) to[i] = next++;
  std::vector<SatRecord> out;
  out.reserve(static_cast<std::size_t>(next));
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (to[i] < 0) continue;
    SatRecord& r = records[i];
    r.attribute = remap(r.attribute, to);
    for (SatToken& t : r.tokens)
      if (t.kind == SatTokenKind::Pointer) t.set_integer(remap(t.integer(), to));
    r.index = to[i];
    out.push_back(std::move(r));
  }
  records = std::move(out);
  header.record_count = records.size();
  header.unit_scale = 1.0;
}

void SatDocument::bodies_first() {
  const std::size_t n = records.size();
  std::vector<std::size_t> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = i;
  // Stable, so bodies keep their order among themselves, as do the rest. For lump, face, body the
  // order is 2, 0, 1 (old index by new place), and to, its inverse, is 1, 2, 0 (new place by old
  // index).
  std::stable_partition(order.begin(), order.end(), [&](std::size_t i) { return records[i].entity_type == "body"; });
  std::vector<std::int32_t> to(n);
  for (std::size_t k = 0; k < n; ++k) to[order[k]] = static_cast<std::int32_t>(k);
  const auto move_ptr = [&](std::int64_t p) -> std::int64_t {
    // Pointers outside the list pass through unchanged; remap turns them into -1 instead.
    if (p < 0 || static_cast<std::uint64_t>(p) >= n) return p;
    return to[static_cast<std::size_t>(p)];
  };
  std::vector<SatRecord> out;
  out.reserve(n);
  std::uint64_t bodies = 0;
  for (std::size_t k = 0; k < n; ++k) {
    SatRecord r = std::move(records[order[k]]);
    if (r.entity_type == "body") ++bodies;
    r.index = static_cast<std::int32_t>(k);
    r.attribute = static_cast<SatPointer>(move_ptr(r.attribute));
    for (SatToken& t : r.tokens)
      if (t.kind == SatTokenKind::Pointer) t.set_integer(move_ptr(t.integer()));
    // The index and pointers may just have changed, so text kept from before must not stay with
    // the record.
    r.source_text.reset();
    out.push_back(std::move(r));
  }
  records = std::move(out);
  header.body_count = bodies;
}

// Works out the same changes as completed_for_restore without copying the document, so the
// conditions in both must be kept in step. Without reordering, order and to stay empty and
// body_count is the header's.
SatRestoreOrder::SatRestoreOrder(const SatDocument& doc) : body_count(doc.header.body_count) {
  if (doc.header.major_version <= 6) return;
  const auto& records = doc.records;
  tails = true;
  const bool reorder = doc.header.body_count == 0 &&
                       std::any_of(records.begin(), records.end(), [](const SatRecord& r) { return r.entity_type == "body"; });
  if (!reorder) return;
  // As bodies_first orders and renumbers them.
  const std::size_t n = records.size();
  order.resize(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = i;
  std::stable_partition(order.begin(), order.end(), [&](std::size_t i) { return records[i].entity_type == "body"; });
  to.resize(n);
  for (std::size_t k = 0; k < n; ++k) to[order[k]] = static_cast<std::int32_t>(k);
  body_count = static_cast<std::uint64_t>(
      std::count_if(records.begin(), records.end(), [](const SatRecord& r) { return r.entity_type == "body"; }));
}

std::vector<SatToken> SatRestoreOrder::tail(const SatRecord& r) const {
  if (!tails) return {};
  auto t = completion_tail(r);
  return t ? std::move(*t) : std::vector<SatToken>{};
}

// Gives a changed copy, or nullopt when the document can be used as it is. Bodies are moved only
// if the header counts none although a body record exists; bodies_first then corrects the count,
// so a second call does not reorder again.
std::optional<SatDocument> SatDocument::completed_for_restore() const {
  if (header.major_version <= 6) return std::nullopt;
  const bool reorder = header.body_count == 0 &&
                       std::any_of(records.begin(), records.end(), [](const SatRecord& r) { return r.entity_type == "body"; });
  const bool tails = std::any_of(records.begin(), records.end(), [](const SatRecord& r) { return completion_tail(r).has_value(); });
  if (!reorder && !tails) return std::nullopt;
  SatDocument copy = *this;
  // The tails hold no pointers, so bodies_first has nothing in them to renumber.
  if (tails) {
    for (SatRecord& r : copy.records) {
      if (auto tail = completion_tail(r)) {
        r.tokens.insert(r.tokens.end(), std::make_move_iterator(tail->begin()), std::make_move_iterator(tail->end()));
        r.source_text.reset();
      }
    }
  }
  if (reorder) copy.bodies_first();
  return copy;
}

}  // namespace drevanto::entities::acis
