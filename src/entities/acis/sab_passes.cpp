// The rewriting passes that turn SAB keyword encodings (booleans, enumeration numbers) into the
// words SAT text uses, so that a SAB document can be written as text and back as SAB.
#include <bit>
#include <optional>
#include <string>
#include <vector>

#include "entities/acis/sab_reader.hpp"

namespace drevanto::entities::acis {

namespace {

bool is_bool(const SatToken& t) { return t.kind == SatTokenKind::True || t.kind == SatTokenKind::False; }

void to_word(SatToken& t, const char* yes, const char* no) {
  t = SatToken::enum_word(t.kind == SatTokenKind::True ? yes : no);
}

bool ends_with(std::string_view s, std::string_view suffix) { return s.size() >= suffix.size() && s.ends_with(suffix); }

// Collects the positions of the record's booleans and names them by their rank among these, not by
// token position, so that tokens in between do not matter. Types without a branch keep their
// booleans.
void boolean_words(SatRecord& r) {
  std::vector<std::size_t> b;
  for (std::size_t i = 0; i < r.tokens.size(); ++i)
    if (is_bool(r.tokens[i])) b.push_back(i);
  if (b.empty()) return;
  const std::string_view base = base_type_name(r.entity_type);
  const std::string& name = r.entity_type;
  // Names are matched from the end: of 5 booleans, those of rank 2, 3 and 4 get the three names
  // and the first two stay. With fewer than three, naming starts at the first name.
  const auto last_three = [&](const char* const (&yes)[3], const char* const (&no)[3]) {
    const std::size_t from = b.size() > 3 ? b.size() - 3 : 0;
    for (std::size_t k = from; k < b.size(); ++k) to_word(r.tokens[b[k]], yes[k - from], no[k - from]);
  };
  if (base == "transform") {
    // True stands for the negative word here: a true first flag means no_rotate.
    last_three({"no_rotate", "no_reflect", "no_shear"}, {"rotate", "reflect", "shear"});
  } else if (base == "coedge" || base == "edge") {
    to_word(r.tokens[b.front()], "forward", "reversed");
  } else if (base == "face") {
    last_three({"forward", "single", "out"}, {"reversed", "double", "in"});
  } else if (base == "wire") {
    to_word(r.tokens[b.back()], "out", "in");
  } else if (name == "cone-surface") {
    // The sense is the third boolean here, not the first, so this branch must come before the
    // general one for "-surface", which would also match.
    for (std::size_t k = 0; k < b.size(); ++k) {
      if (k == 2) to_word(r.tokens[b[k]], "forward", "reversed");
      else to_word(r.tokens[b[k]], "I", "F");
    }
  } else if (ends_with(name, "-surface")) {
    for (std::size_t k = 0; k < b.size(); ++k) {
      if (k == 0) to_word(r.tokens[b[k]], "forward_v", "reverse_v");
      else to_word(r.tokens[b[k]], "I", "F");
    }
  } else if (name == "ellipse-curve" || name == "straight-curve") {
    // Has no sense word at all, hence its place before the general "-curve" branch.
    for (std::size_t k : b) to_word(r.tokens[k], "I", "F");
  } else if (ends_with(name, "-curve")) {
    for (std::size_t k = 0; k < b.size(); ++k) {
      if (k == 0) to_word(r.tokens[b[k]], "forward", "reversed");
      else to_word(r.tokens[b[k]], "I", "F");
    }
  }
}

// Empty past the end and for tokens without text, so callers may look one token ahead unchecked.
std::string_view text_of(const std::vector<SatToken>& t, std::size_t i) {
  if (i >= t.size()) return {};
  return t[i].text_value().value_or(std::string_view{});
}

// The value of a tag 21 token, lowest byte first: 02 00 00 00 gives 2. Other tokens give nullopt.
std::optional<std::uint32_t> enumeration(const SatToken& t) {
  if (t.kind != SatTokenKind::RawSab || t.sab_tag != 21 || t.sab_payload().size() < 4) return std::nullopt;
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(t.sab_payload()[i]) << (8 * i);
  return v;
}

// The same number means different words depending on the counter: 0 is "full" at counter 0, "open"
// at 2 and "UNEXTENDED" from 3 on. Values without a word stay raw.
void rewrite_by_counter(SatToken& t, std::uint32_t v, std::uint64_t counter) {
  static constexpr const char* kClosure[] = {"open", "closed", "periodic"};
  if (counter == 0 && v == 0) t = SatToken::enum_word("full");
  else if (counter == 2 && v <= 2) t = SatToken::enum_word(kClosure[v]);
  else if (counter >= 3 && v == 0) t = SatToken::enum_word("UNEXTENDED");
}

// Names enumerations directly inside an outermost block whose name ends in "cur"; deeper blocks
// are skipped by depth. The counter tells which enumeration is met: 0 before the first, 2 once
// "nubs" or "nurbs" has followed it, then rising with each token looked at after an enumeration.
void subtype_enumerations(SatRecord& r) {
  auto& t = r.tokens;
  std::size_t depth = 0;
  bool curve = false, parcur = false;
  std::uint64_t counter = 0;
  const auto close_block = [&](std::size_t k) {
    // A parcur block ends in a flag that picks a surface. It is found as the word F or I, which
    // boolean_words must have written before.
    if (curve && parcur && k > 0) {
      SatToken& prev = t[k - 1];
      if (prev.kind == SatTokenKind::EnumWord && (prev.text() == "F" || prev.text() == "I"))
        prev = SatToken::word(prev.text() == "F" ? "surf1" : "surf2");
    }
    depth = 0;
    curve = false;
  };
  std::size_t i = 0;
  while (i < t.size()) {
    const std::string_view s = text_of(t, i);
    if (s == "{") {
      if (depth == 0) {
        depth = 1;
        const std::string_view next = text_of(t, i + 1);
        parcur = next == "parcur";
        if (next.size() > 2 && next.ends_with("cur")) {
          curve = true;
          counter = 0;
        }
      } else {
        ++depth;
      }
      ++i;
      continue;
    }
    if (s == "}") {
      if (depth >= 2) --depth;
      else if (depth == 0) curve = false;
      else close_block(i);
      ++i;
      continue;
    }
    if ((s == "nubs" || s == "nurbs") && curve && counter >= 1) counter = 2;
    const auto e = enumeration(t[i]);
    if (e && depth == 1 && curve) {
      rewrite_by_counter(t[i], *e, counter);
      // Follows the run after an enumeration, counting each token. For 0, "nubs", 3, 1 with the
      // first and last as enumerations: "full" at counter 0, "nubs" sets 2, the plain 3 is passed
      // over by the outer loop, and 1 becomes "closed".
      std::size_t j = i + 1;
      for (; j < t.size(); ++j) {
        ++counter;
        const std::string_view sj = text_of(t, j);
        if (sj == "nubs" || sj == "nurbs") {
          counter = 2;
          break;
        }
        if (sj == "{") {
          depth = 2;
          break;
        }
        if (sj == "}") {
          close_block(j);
          break;
        }
        if (const auto ej = enumeration(t[j])) {
          rewrite_by_counter(t[j], *ej, counter);
          continue;
        }
        break;
      }
      // Token j was already dealt with above, brace or not, so the outer loop resumes behind it.
      i = j + 1;
      continue;
    }
    ++i;
  }
}

// Puts the right sense word on the first fitting boolean after a surface name inside a block. yes
// and no hold the pending pair and are cleared once used, so later booleans keep their words. An
// intcurve-curve starts with no pair, the other two types with forward and reversed.
void spline_senses(SatRecord& r) {
  const bool pcurve = r.entity_type == "pcurve";
  if (!pcurve && r.entity_type != "intcurve-curve" && r.entity_type != "spline-surface") return;
  struct Sub {
    std::string name;
    std::uint64_t counter = 0;
  };
  std::vector<Sub> stack;
  const char* yes = nullptr;
  const char* no = nullptr;
  if (r.entity_type != "intcurve-curve") {
    yes = "forward";
    no = "reversed";
  }
  std::size_t skip = 0;
  auto& t = r.tokens;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const std::string_view s = text_of(t, i);
    if (s == "{") stack.push_back({std::string(text_of(t, i + 1)), 0});
    else if (s == "}" && !stack.empty()) stack.pop_back();
    if ((s == "nubs" || s == "nurbs") && !stack.empty()) stack.back().counter = 1;
    if (!stack.empty()) {
      // In a cone two booleans come before the sense, as in a cone-surface record, so they are
      // passed over.
      if (s == "cone") yes = "forward", no = "reversed", skip = 2;
      else if (s == "plane" || s == "torus" || s == "sphere") yes = "forward_v", no = "reverse_v", skip = 0;
      else if (s == "spline") yes = "forward", no = "reversed", skip = 0;
    }
    const bool ew = t[i].kind == SatTokenKind::EnumWord;
    // boolean_words may already have named the flag, so its words count as well: the first true of
    // a spline-surface arrives as "forward_v" and leaves as "forward".
    const bool true_like = t[i].kind == SatTokenKind::True || (ew && (s == "I" || s == "forward" || s == "forward_v"));
    const bool false_like = t[i].kind == SatTokenKind::False || (ew && (s == "F" || s == "reversed" || s == "reverse_v"));
    if ((true_like || false_like) && yes) {
      if (skip > 0) {
        --skip;
      } else {
        t[i] = SatToken::enum_word(true_like ? yes : no);
        yes = no = nullptr;
      }
    }
    if (const auto e = enumeration(t[i]); e && !stack.empty()) {
      static constexpr const char* kClosure[] = {"open", "closed", "periodic"};
      // Counts enumerations of the innermost block, starting at 1 with "nubs" or "nurbs" and
      // standing still at 0 before it. In exactsur, 0, "nubs", 0, 1, 0, 0 becomes full, nubs,
      // open, closed, none, none.
      Sub& top = stack.back();
      if (top.name == "exppc" && top.counter == 1) {
        if (*e <= 2) t[i] = SatToken::enum_word(kClosure[*e]);
        top.counter = 2;
      } else if (top.name == "exactsur") {
        if (top.counter == 0 && *e == 0) t[i] = SatToken::enum_word("full");
        else if ((top.counter == 1 || top.counter == 2) && *e <= 2) t[i] = SatToken::enum_word(kClosure[*e]);
        else if ((top.counter == 3 || top.counter == 4) && *e == 0) t[i] = SatToken::enum_word("none");
      }
      if (top.counter != 0) ++top.counter;
    }
  }
  // Whatever booleans had no sense pair waiting for them are named only now, as the loop above
  // needs to see them first.
  if (pcurve)
    for (SatToken& x : t)
      if (is_bool(x)) x = SatToken::enum_word(x.kind == SatTokenKind::True ? "I" : "F");
}

}  // namespace

// The order matters: boolean_words ranks all booleans of the record, so it must see them before
// others are renamed, and the two later passes look for the words it writes.
void apply_sab_keyword_passes(SatRecord& record) {
  boolean_words(record);
  subtype_enumerations(record);
  spline_senses(record);
}

}  // namespace drevanto::entities::acis
