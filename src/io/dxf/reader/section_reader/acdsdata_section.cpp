// The ACDSDATA section: binary ACIS data of solids, regions, bodies and surfaces, one ASM_Data
// record per entity, named by handle. Records are gathered first and moved into their entities at
// the end of the section; a record cut off by the end of the stream is dropped.
#include <utility>
#include <vector>

#include "entities/body.hpp"
#include "entities/region.hpp"
#include "entities/solid_3d.hpp"
#include "entities/surface.hpp"
#include "io/dxf/reader/section_reader/entity_readers.hpp"

namespace drevanto::io::dxf::reader {

namespace {

void acds_store_bytes(entities::AcisData& acis, std::vector<std::uint8_t> bytes) {
  acis.sab_data = std::move(bytes);
  acis.version = 2;
  acis.is_sab = true;
}

template <class T>
void acds_store_model(T& e, std::vector<std::uint8_t> bytes) {
  acds_store_bytes(e.acis, std::move(bytes));
  if (auto c = e.acis.geometry_centre()) e.point = *c;
  else if (auto o = e.acis.placement_origin()) e.point = *o;
}

void acds_apply(document::CadDocument& doc, Handle h, std::vector<std::uint8_t> bytes) {
  entities::Entity* e = doc.get_entity_mut(h);
  if (e == nullptr) return;
  if (auto* s = dynamic_cast<entities::Solid3D*>(e)) acds_store_model(*s, std::move(bytes));
  else if (auto* r = dynamic_cast<entities::Region*>(e)) acds_store_model(*r, std::move(bytes));
  else if (auto* b = dynamic_cast<entities::Body*>(e)) acds_store_model(*b, std::move(bytes));
  else if (auto* f = dynamic_cast<entities::Surface*>(e)) acds_store_bytes(f->acis, std::move(bytes));
}

}  // namespace

Result<void> read_acdsdata_section(SectionReader& sr, document::CadDocument& doc) {
  bool asm_data = false;
  bool record_start = false;
  std::optional<Handle> handle;
  std::vector<std::uint8_t> data;
  std::vector<std::pair<Handle, std::vector<std::uint8_t>>> found;
  auto close_record = [&] {
    if (asm_data && handle && !data.empty()) found.emplace_back(*handle, std::move(data));
    data.clear();
  };
  for (;;) {
    auto next = sr.stream.read_pair();
    if (!next) return Unexpected(next.error());
    if (!*next) break;  // the open record is cut off: dropped
    const DxfCodePair& p = **next;
    if (p.code == 0) {
      close_record();
      if (p.value == "ENDSEC") break;
      record_start = true;
      continue;
    }
    if (record_start) {
      asm_data = false;
      handle.reset();
      record_start = false;
    }
    switch (p.code) {
      case 2: asm_data = p.value == "ASM_Data"; break;
      case 310:
        if (asm_data) append_hex_bytes(data, p.value);
        break;
      case 320:
        if (const auto h = common_handle_text(p.value)) handle = *h;
        break;
      default: break;
    }
  }
  for (auto& [h, bytes] : found) acds_apply(doc, h, std::move(bytes));
  return {};
}

}  // namespace drevanto::io::dxf::reader
