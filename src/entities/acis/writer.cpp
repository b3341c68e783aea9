#include "entities/acis/writer.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <string_view>
#include <utility>
#include <vector>

namespace drevanto::entities::acis {

namespace {

void append_token(std::string& out, const SatToken& t, bool acis7, const SatRestoreOrder& restore) {
  switch (t.kind) {
    case SatTokenKind::Pointer:
      out.push_back('$');
      out += std::to_string(restore.pointer(t.integer()));
      return;
    case SatTokenKind::Float: append_sat_number(out, t.real()); return;
    case SatTokenKind::CountedString:
      if (acis7) out.push_back('@');
      out += std::to_string(t.text().size());
      out.push_back(' ');
      out += t.text();
      return;
    case SatTokenKind::Position:
      for (std::size_t i = 0; i < 3; ++i) {
        if (i) out.push_back(' ');
        append_sat_number(out, t.position()[i]);
      }
      return;
    case SatTokenKind::True: out.push_back('T'); return;
    case SatTokenKind::False: out.push_back('F'); return;
    default: out += t.display(); return;
  }
}

// Positions of the placeholders that the legacy layout leaves out (see normalise_legacy_record).
bool legacy_skips(std::string_view base, std::size_t i) {
  if (base == "lump") return i == 1;
  if (base == "shell") return i == 2;
  if (base == "edge") return i == 0 || i == 2 || i == 4 || i >= 8;
  return is_topology_base_name(base) && i == 0;
}

// NaN and the infinities in SAT's words; false for a finite value.
bool append_non_finite(std::string& out, double x) {
  if (std::isnan(x)) out += "NaN";
  else if (std::isinf(x)) out += x < 0 ? "-inf" : "inf";
  else return false;
  return true;
}

// A real as the CAD program writes it: printf's %.19g.
void append_number_19(std::string& out, double x) {
  if (append_non_finite(out, x)) return;
  char buf[48];
  const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::general, 19);
  out.append(buf, r.ptr);
}

// The words of one token for the CAD program's layout: a point gives one word per coordinate.
void append_token_words(std::string& buf, std::vector<std::size_t>& ends, const SatToken& t, bool acis7,
                        const SatRestoreOrder& restore) {
  const auto word = [&](auto&& fill) {
    fill();
    ends.push_back(buf.size());
  };
  std::array<double, 3> v{};
  if (t.kind == SatTokenKind::Float) {
    word([&] { append_number_19(buf, t.real()); });
  } else if (t.kind == SatTokenKind::Position) {
    for (const double c : t.position()) word([&] { append_number_19(buf, c); });
  } else if (t.kind == SatTokenKind::RawSab && t.sab_vector(v) != 0) {
    const std::size_t n = t.sab_vector(v);
    for (std::size_t i = 0; i < n; ++i) word([&] { append_number_19(buf, v[i]); });
  } else if (t.kind == SatTokenKind::RawSab && (t.sab_tag == 5 || t.sab_tag == 6) && t.as_float()) {
    word([&] { append_number_19(buf, *t.as_float()); });
  } else {
    word([&] { append_token(buf, t, acis7, restore); });
  }
}

// Where the CAD program breaks the lines of a record's spline data: `breaks[i]` newlines go
// before word i. Only parts whose counts all read are laid out; the rest stays on the line.
class SplineLayout {
 public:
  // Word i is buf[ends[i - 1], ends[i]).
  SplineLayout(const std::string& buf, const std::vector<std::size_t>& ends, std::vector<std::uint8_t>& breaks)
      : buf_(buf), ends_(ends), n_(ends.size()), breaks_(breaks) {}

  // Linear in the words: a part that does not lay out takes back only the marks it made, and
  // the braces are matched once.
  void run() {
    for (std::size_t j = 0; j + 1 < n_; ++j) {
      if (w(j) != "{") continue;
      marked_.clear();
      bool ok = false;
      if (w(j + 1) == "exactsur" && j + 2 < n_ && w(j + 2) == "full") ok = exact_surface(j + 3);
      else if (w(j + 1) == "exppc") ok = parameter_curve(j + 2);
      if (!ok)
        for (const auto& [i, n] : marked_) breaks_[i] = static_cast<std::uint8_t>(breaks_[i] - n);
    }
  }

 private:
  std::string_view w(std::size_t i) const {
    const std::size_t at = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(buf_).substr(at, ends_[i] - at);
  }
  bool integer(std::size_t i, std::int64_t& v) const {
    if (i >= n_) return false;
    const std::string_view s = w(i);
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
  }
  bool mark(std::size_t i, std::uint8_t n = 1) {
    if (i >= n_) return false;
    breaks_[i] = static_cast<std::uint8_t>(breaks_[i] + n);
    marked_.emplace_back(i, n);
    return true;
  }
  // For every "{", the index of its "}" (the word count when it has none).
  void match_braces() {
    close_.assign(n_, n_);
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < n_; ++i) {
      if (w(i) == "{") {
        open.push_back(i);
      } else if (w(i) == "}" && !open.empty()) {
        close_[open.back()] = i;
        open.pop_back();
      }
    }
  }
  // Knot pairs (value, multiplicity) of one direction on one line; the control points they give.
  bool knots(std::size_t& i, std::int64_t count, std::int64_t degree, std::int64_t& points) {
    // The counts come from the file: every sum is checked.
    if (count <= 0 || static_cast<std::uint64_t>(count) > n_ || degree < 0 || degree >= INT64_MAX) return false;
    std::int64_t sum = 0;
    for (std::int64_t k = 0; k < count; ++k) {
      std::int64_t m = 0;
      if (!integer(i + 1, m) || m <= 0 || m > degree + 1 || __builtin_add_overflow(sum, m, &sum)) return false;
      i += 2;
    }
    points = sum - degree + 1;  // sum >= 1 and degree >= 0: no overflow
    return points > 0 && mark(i);
  }
  bool point_lines(std::size_t& i, std::int64_t points, std::size_t width) {
    if (points <= 0 || static_cast<std::uint64_t>(points) > n_ / width || i >= n_ ||
        static_cast<std::uint64_t>(points) * width >= n_ - i)
      return false;
    for (std::int64_t p = 0; p < points; ++p) {
      i += width;
      if (!mark(i)) return false;
    }
    return true;
  }
  static bool open_or_closed(std::string_view c) { return c == "open" || c == "closed"; }

  // nubs|nurbs du dv closure-u closure-v singularity-u singularity-v knots-u knots-v, the knots,
  // the points; the fit tolerance, an empty line, and the six discontinuity lists.
  bool exact_surface(std::size_t i) {
    if (i + 8 >= n_ || (w(i) != "nubs" && w(i) != "nurbs")) return false;
    const std::size_t width = w(i) == "nurbs" ? 4 : 3;
    std::int64_t du = 0, dv = 0, nu = 0, nv = 0, pu = 0, pv = 0;
    if (!integer(i + 1, du) || !integer(i + 2, dv) || !open_or_closed(w(i + 3)) || !open_or_closed(w(i + 4)) ||
        !integer(i + 7, nu) || !integer(i + 8, nv))
      return false;
    i += 9;
    if (!mark(i) || !knots(i, nu, du, pu) || !knots(i, nv, dv, pv)) return false;
    std::int64_t points = 0;
    if (__builtin_mul_overflow(pu, pv, &points) || !point_lines(i, points, width)) return false;
    i += 1;  // fit tolerance
    if (!mark(i, 2)) return false;
    for (int list = 0; list < 6; ++list) {
      std::int64_t n = 0;
      if (!integer(i, n) || n < 0 || static_cast<std::uint64_t>(n) >= n_) return false;
      i += 1 + static_cast<std::size_t>(n);
      if (!mark(i)) return false;
    }
    return true;
  }

  // nubs|nurbs degree closure knots, the knots, the points; the fit tolerance; the surface.
  bool parameter_curve(std::size_t i) {
    if (i + 3 >= n_ || (w(i) != "nubs" && w(i) != "nurbs")) return false;
    const std::size_t width = w(i) == "nurbs" ? 3 : 2;
    std::int64_t d = 0, n = 0, points = 0;
    if (!integer(i + 1, d) || !open_or_closed(w(i + 2)) || !integer(i + 3, n)) return false;
    i += 4;
    if (!mark(i) || !knots(i, n, d, points) || !point_lines(i, points, width)) return false;
    i += 1;  // fit tolerance
    if (!mark(i)) return false;
    // A spline surface: its sense, its subtype in braces and its four range ends.
    if (i + 2 >= n_ || w(i) != "spline" || w(i + 2) != "{") return false;
    // The braces are matched once, by the first record part that needs them.
    if (close_.empty()) match_braces();
    i = close_[i + 2] + 1;
    for (int end = 0; end < 4; ++end) {
      if (i >= n_) return false;
      if (w(i) == "I") i += 1;
      else if (w(i) == "F") i += 2;
      else return false;
    }
    return mark(i);
  }

  const std::string& buf_;
  const std::vector<std::size_t>& ends_;
  std::size_t n_;
  std::vector<std::uint8_t>& breaks_;
  std::vector<std::pair<std::size_t, std::uint8_t>> marked_;
  std::vector<std::size_t> close_;
};

}  // namespace

void append_sat_number(std::string& out, double x) {
  if (x == 0.0) {
    out += std::signbit(x) ? "-0" : "0";
    return;
  }
  const double a = std::fabs(x);
  if (append_non_finite(out, x)) return;
  if (a < 1e15 && std::trunc(x) == x) {
    out += std::to_string(static_cast<std::int64_t>(x));
    return;
  }
  if (a >= 0.001 && a < 1e15) {
    append_shortest_plain(out, x);
    return;
  }
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
  const std::string_view s(buf, static_cast<std::size_t>(r.ptr - buf));
  const std::size_t e = s.find('e');
  std::string_view mant = s.substr(0, e);
  if (mant.find('.') != std::string_view::npos) {
    while (mant.ends_with('0')) mant.remove_suffix(1);
    if (mant.ends_with('.')) mant.remove_suffix(1);
  }
  out += mant;
  std::string_view ex = s.substr(e + 1);
  const char sign = ex[0] == '-' ? '-' : '+';
  if (ex[0] == '-' || ex[0] == '+') ex.remove_prefix(1);
  out.push_back('e');
  out.push_back(sign);
  for (std::size_t pad = ex.size(); pad < 3; ++pad) out.push_back('0');
  out += ex;
}

std::string SatWriter::write(const SatDocument& input, SatLayout layout) {
  const SatDocument& doc = input;
  const SatRestoreOrder restore(doc);
  const SatHeader& h = doc.header;
  const bool acis7 = h.major_version >= 7;
  std::string out;
  out.reserve(256 + doc.records.size() * 64);
  const std::uint64_t version = std::uint64_t{h.major_version} * 100 + h.minor_version * 10 + h.point_version;
  const std::uint64_t count = h.major_version == 7 ? 0 : h.major_version < 7 ? h.record_count : doc.records.size();
  out += std::to_string(version) + " " + std::to_string(count) + " " + std::to_string(restore.body_count) + " " +
         (h.has_history ? "1" : "0") + "\n";
  const bool cad = layout == SatLayout::CadProgram;
  out += std::to_string(h.product_id.size()) + " " + h.product_id + " " + std::to_string(h.acis_version.size()) + " " +
         h.acis_version + " ";
  out += cad ? std::string("0") : std::to_string(h.date.size()) + " " + h.date;
  out.push_back('\n');
  const auto number = [&](double x) { cad ? append_number_19(out, x) : append_sat_number(out, x); };
  number(h.unit_scale);
  out.push_back(' ');
  number(h.resabs);
  if (h.resnor) {
    out.push_back(' ');
    number(*h.resnor);
  }
  out.push_back('\n');

  // Reused for every record of the CAD program's layout: the words side by side and where each
  // ends (a word of one byte costs ten bytes here).
  std::string buf;
  std::vector<std::size_t> ends;
  std::vector<std::uint8_t> breaks;

  for (std::size_t k = 0; k < doc.records.size(); ++k) {
    const SatRecord& r = doc.records[restore.at(k)];
    const std::vector<SatToken> tail = restore.tail(r);
    const std::size_t own = r.tokens.size();
    const std::size_t n = own + tail.size();
    const auto token = [&](std::size_t i) -> const SatToken& { return i < own ? r.tokens[i] : tail[i - own]; };
    out += r.entity_type;
    out += " $";
    out += std::to_string(static_cast<SatPointer>(restore.pointer(r.attribute)));
    if (acis7) {
      out.push_back(' ');
      out += std::to_string(r.history);
    }
    // A transform leaves out its leading pointers; the legacy layout some placeholders.
    const bool transform = r.entity_type == "transform";
    const std::string_view base = base_type_name(r.entity_type);
    bool leading = true;
    const auto kept = [&](std::size_t i, const SatToken& t) {
      if (transform) {
        if (leading && t.kind == SatTokenKind::Pointer) return false;
        leading = false;
        return true;
      }
      return acis7 || !legacy_skips(base, i);
    };
    if (!cad) {
      for (std::size_t i = 0; i < n; ++i) {
        if (!kept(i, token(i))) continue;
        out.push_back(' ');
        append_token(out, token(i), acis7, restore);
      }
    } else {
      buf.clear();
      ends.clear();
      // A token gives at least one word, a point three.
      ends.reserve(n);
      for (std::size_t i = 0; i < n; ++i)
        if (kept(i, token(i))) append_token_words(buf, ends, token(i), acis7, restore);
      breaks.assign(ends.size(), 0);
      SplineLayout(buf, ends, breaks).run();
      for (std::size_t i = 0, at = 0; i < ends.size(); at = ends[i], ++i) {
        out.append(breaks[i], '\n');
        out.push_back(' ');
        out.append(buf, at, ends[i] - at);
      }
    }
    out += " #\n";
  }
  out += "End-of-ACIS-data\n";
  return out;
}

}  // namespace drevanto::entities::acis
