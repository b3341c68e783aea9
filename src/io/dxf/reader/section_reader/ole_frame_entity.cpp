// OLE2FRAME records: corners and flags, and the embedded object as hexadecimal 310 values.
#include <algorithm>

#include "entities/ole2_frame.hpp"
#include "io/dxf/reader/section_reader/entity_fields.hpp"

namespace drevanto::io::dxf::reader {

namespace {

using entities::Ole2Frame;

constexpr std::array<FieldRow<Ole2Frame>, 2> kOleFields{{
    {3, FieldKind::Text, &Ole2Frame::description},
    {70, FieldKind::Integer, &Ole2Frame::version},
}};

// One 310 value in steps of two characters (the last may be one); a step may start with a plus
// sign. A value with any invalid step adds nothing.
bool append_hex_value(std::string_view value, std::vector<std::uint8_t>& out) {
  const std::string_view t = trim_unicode(value);
  const std::size_t start = out.size();
  for (std::size_t at = 0; at < t.size(); at += 2) {
    std::string_view step = t.substr(at, 2);
    if (step.front() == '+') step.remove_prefix(1);
    int v = 0;
    bool ok = !step.empty();
    for (const char c : step) {
      const int d = hex_digit_value(c);
      if (d < 0) ok = false;
      v = v * 16 + std::max(d, 0);
    }
    if (!ok) {
      out.resize(start);
      return false;
    }
    out.push_back(static_cast<std::uint8_t>(v));
  }
  return true;
}

// Each corner component is a value of its own, not an assembled point.
bool take_corner(const DxfCodePair& p, Ole2Frame& e) {
  Vector3* corner = nullptr;
  switch (p.code) {
    case 10: case 20: case 30: corner = &e.upper_left; break;
    case 11: case 21: case 31: corner = &e.lower_right; break;
    default: return false;
  }
  if (!p.is_real()) return true;
  const int axis = p.code / 10 - 1;
  (axis == 0 ? corner->x : axis == 1 ? corner->y : corner->z) = p.real;
  return true;
}

}  // namespace

EntityReadResult read_ole2frame_entity(SectionReader& sr, const EntityReadInput&) {
  Ole2Frame e;
  std::vector<std::uint8_t> payload;
  auto ok = read_entity_fields(sr, e, kOleFields, [&](const DxfCodePair& p) -> Result<PairTaken> {
    if (take_corner(p, e)) return PairTaken::Yes;
    const auto v = p.as_int16();
    switch (p.code) {
      case 1: case 90: return PairTaken::Yes;
      case 71:
        if (v) e.object_type = (*v == 1 || *v == 3) ? static_cast<std::uint16_t>(*v) : 2;
        return PairTaken::Yes;
      case 72:
        if (v) e.tile_mode = *v != 0 ? 1 : 0;
        return PairTaken::Yes;
      case 73:
        if (v) e.trailing_byte = static_cast<std::uint8_t>(std::clamp<int>(*v, 0, 255));
        return PairTaken::Yes;
      case 310: (void)append_hex_value(p.value, payload); return PairTaken::Yes;
      default: return PairTaken::No;
    }
  });
  if (!ok) return Unexpected(ok.error());
  // The corners of the record stand; the payload gives the storage and the data.
  auto decoded = Ole2Frame::decode_payload(payload);
  e.storage = std::move(decoded.storage);
  e.data = std::move(decoded.data);
  return boxed_entity(std::move(e));
}

}  // namespace drevanto::io::dxf::reader
