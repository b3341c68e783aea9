#include "entities/acis_data.hpp"

namespace drevanto::entities {

namespace {

// The product id of the library's own SAT header.
constexpr std::string_view kOwnProductId = "drevanto";
// SAB fixed header size; the first header string starts here.
constexpr std::size_t kSabFixedHeader = 31;
constexpr std::uint8_t kSabShortStringTag = 7;

bool is_own_sab(const std::vector<std::uint8_t>& d) {
  if (d.size() < kSabFixedHeader + 2) return false;
  if (d[kSabFixedHeader] != kSabShortStringTag) return false;
  const std::size_t len = d[kSabFixedHeader + 1];
  if (len != kOwnProductId.size() || d.size() - (kSabFixedHeader + 2) < len) return false;
  for (std::size_t i = 0; i < len; ++i)
    if (d[kSabFixedHeader + 2 + i] != static_cast<std::uint8_t>(kOwnProductId[i])) return false;
  return true;
}

}  // namespace

std::vector<std::uint8_t> AcisData::sab_for_save() const {
  if (!is_own_sab(sab_data)) return sab_data;
  // Re-encoding needs the SAB reader and writer; without them the read counts as failed and the
  // stored bytes pass through.
  return sab_data;
}

std::optional<Vector3> AcisData::geometry_centre() const {
  // Needs the SAT/SAB parser: an unparsed model has no centre.
  return std::nullopt;
}

std::optional<Vector3> AcisData::placement_origin() const {
  // Needs the SAT/SAB parser: an unparsed model has no placement.
  return std::nullopt;
}

void AcisData::apply_transform(const Matrix4&) {
  // Needs the SAT/SAB codecs: an undecodable payload stays unchanged.
}

std::string AcisData::strip_sat_terminator(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 1);
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t lf = text.find('\n', pos);
    std::string_view line = text.substr(pos, lf == std::string_view::npos ? std::string_view::npos : lf - pos);
    pos = lf == std::string_view::npos ? text.size() : lf + 1;
    if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.starts_with("End-of-ACIS-data") || line.starts_with("End-of-ASM-data")) break;
    out.append(line);
    out.push_back('\n');
  }
  return out;
}

}  // namespace drevanto::entities
