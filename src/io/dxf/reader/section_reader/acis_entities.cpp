// 3DSOLID, REGION and BODY records: the ACIS model as text lines (groups 1 and 3) and the
// history handle; one routine reads all three.
#include <type_traits>

#include "entities/acis/dxf_text.hpp"
#include "entities/body.hpp"
#include "entities/region.hpp"
#include "entities/solid_3d.hpp"
#include "io/dxf/reader/section_reader/entity_fields.hpp"

namespace drevanto::io::dxf::reader {

namespace {

template <class T>
EntityReadResult read_modeler(SectionReader& sr) {
  T e;
  std::string sat;
  std::uint8_t modeler_version = 1;
  auto ok = read_own_pairs(sr, e.common, [&](const DxfCodePair& p) -> Result<PairTaken> {
    switch (p.code) {
      case 1:
        sat += p.value;
        sat += '\n';
        return PairTaken::Yes;
      case 3:
        // A group-3 line continues the line before it.
        if (!sat.empty() && sat.back() == '\n') sat.pop_back();
        sat += p.value;
        sat += '\n';
        return PairTaken::Yes;
      case 2:
        // The revision GUID; a solid also keeps the text as read.
        if constexpr (std::is_same_v<T, entities::Solid3D>) e.code_2_text = p.value;
        (void)e.acis.revision.set_guid_text(p.value);
        return PairTaken::Yes;
      case 290:
        if (const auto v = p.as_int16()) e.acis.revision.has_guid = *v != 0;
        return PairTaken::Yes;
      case 70:
        if (const auto v = p.as_int16()) modeler_version = static_cast<std::uint8_t>(*v & 0xFF);
        return PairTaken::Yes;
      case 350: {
        const auto h = common_handle_text(p.value);
        e.history_handle = h && *h != 0 ? h : std::nullopt;
        return PairTaken::Yes;
      }
      default: return PairTaken::No;
    }
  });
  if (!ok) return Unexpected(ok.error());
  // The terminator line is stored encoded like the others: decode first, then cut.
  if (modeler_version == 1 && !sat.empty()) sat = entities::acis::decode_dxf_acis_text(sat);
  e.acis.sat_text = entities::AcisData::strip_sat_terminator(sat);
  return boxed_entity(std::move(e));
}

}  // namespace

EntityReadResult read_solid3d_entity(SectionReader& sr, const EntityReadInput&) {
  return read_modeler<entities::Solid3D>(sr);
}
EntityReadResult read_region_entity(SectionReader& sr, const EntityReadInput&) {
  return read_modeler<entities::Region>(sr);
}
EntityReadResult read_body_entity(SectionReader& sr, const EntityReadInput&) { return read_modeler<entities::Body>(sr); }

}  // namespace drevanto::io::dxf::reader
