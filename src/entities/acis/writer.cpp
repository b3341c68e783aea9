#include "entities/acis/writer.hpp"

#include <charconv>
#include <cmath>

namespace drevanto::entities::acis {

namespace {

void append_token(std::string& out, const SatToken& t, bool acis7) {
  switch (t.kind) {
    case SatTokenKind::Float: append_sat_number(out, t.real); return;
    case SatTokenKind::CountedString:
      if (acis7) out.push_back('@');
      out += std::to_string(t.text.size());
      out.push_back(' ');
      out += t.text;
      return;
    case SatTokenKind::Position:
      for (std::size_t i = 0; i < 3; ++i) {
        if (i) out.push_back(' ');
        append_sat_number(out, t.position[i]);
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

}  // namespace

void append_sat_number(std::string& out, double x) {
  if (x == 0.0) {
    out += std::signbit(x) ? "-0" : "0";
    return;
  }
  const double a = std::fabs(x);
  if (std::isnan(x)) {
    out += "NaN";
    return;
  }
  if (std::isinf(x)) {
    out += x < 0 ? "-inf" : "inf";
    return;
  }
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

std::string SatWriter::write(const SatDocument& input) {
  const auto completed = input.completed_for_restore();
  const SatDocument& doc = completed ? *completed : input;
  const SatHeader& h = doc.header;
  const bool acis7 = h.major_version >= 7;
  std::string out;
  out.reserve(256 + doc.records.size() * 64);
  const std::uint64_t version = std::uint64_t{h.major_version} * 100 + h.minor_version * 10 + h.point_version;
  const std::uint64_t count = h.major_version == 7 ? 0 : h.major_version < 7 ? h.record_count : doc.records.size();
  out += std::to_string(version) + " " + std::to_string(count) + " " + std::to_string(h.body_count) + " " +
         (h.has_history ? "1" : "0") + "\n";
  out += std::to_string(h.product_id.size()) + " " + h.product_id + " " + std::to_string(h.acis_version.size()) + " " +
         h.acis_version + " " + std::to_string(h.date.size()) + " " + h.date + "\n";
  append_sat_number(out, h.unit_scale);
  out.push_back(' ');
  append_sat_number(out, h.resabs);
  if (h.resnor) {
    out.push_back(' ');
    append_sat_number(out, *h.resnor);
  }
  out.push_back('\n');

  for (const SatRecord& r : doc.records) {
    out += r.entity_type;
    out += " $";
    out += std::to_string(r.attribute);
    if (acis7) {
      out.push_back(' ');
      out += std::to_string(r.history);
    }
    if (r.entity_type == "transform") {
      bool leading = true;
      for (const SatToken& t : r.tokens) {
        if (leading && t.kind == SatTokenKind::Pointer) continue;
        leading = false;
        out.push_back(' ');
        append_token(out, t, acis7);
      }
    } else {
      const std::string_view base = base_type_name(r.entity_type);
      for (std::size_t i = 0; i < r.tokens.size(); ++i) {
        if (!acis7 && legacy_skips(base, i)) continue;
        out.push_back(' ');
        append_token(out, r.tokens[i], acis7);
      }
    }
    out += " #\n";
  }
  out += "End-of-ACIS-data\n";
  return out;
}

}  // namespace drevanto::entities::acis
