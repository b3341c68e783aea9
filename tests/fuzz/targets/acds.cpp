// The data-storage section of R2013+ drawings: SAB blobs found by record table and by pattern,
// then attached to a small drawing's modeler entities (whose placement reads each blob). The
// first byte: bit 0 gives the entities handles the section's records may name (0x1 to 0x40) and
// marks them waiting, bit 1 attaches by pattern instead.
#include "document/cad_document.hpp"
#include "entities/all_entities.hpp"
#include "fuzz/fuzz_input.hpp"
#include "io/dwg/acds/acds_data.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace drevanto;
  fuzz::FuzzInput in(data, size);
  const std::uint8_t flags = in.u8();
  const auto section = in.rest();
  document::CadDocument doc;
  std::unordered_set<Handle> waiting;
  for (Handle h = 1; h <= 4; ++h) {
    const Handle handle = (flags & 1) ? h : 0x1000 + h;
    document::EntityPtr e;
    switch (h) {
      case 1: e = std::make_shared<entities::Solid3D>(); break;
      case 2: e = std::make_shared<entities::Region>(); break;
      case 3: e = std::make_shared<entities::Body>(); break;
      default: e = std::make_shared<entities::Surface>(); break;
    }
    e->set_handle(handle);
    e->common_mut().has_ds_data = true;
    doc.add_entity(std::move(e));
    if (flags & 1) waiting.insert(handle);
  }
  auto records = io::dwg::extract_acds_record_blobs(section, waiting);
  std::size_t total = 0;
  for (const auto& [h, blob] : records) total += blob.size();
  // Blobs never nest: together they are no larger than the section.
  fuzz::fuzz_check(total <= section.size());
  if (flags & 2) {
    doc.acds_pending_handles = io::dwg::acis_entity_order(doc);
    (void)io::dwg::attach_acds_sab_blobs(doc, io::dwg::extract_acds_sab_blobs(section));
  } else {
    (void)io::dwg::attach_acds_record_blobs(doc, std::move(records));
  }
  return 0;
}
