// The data-storage blobs carry no usable link to their entities; the reader pairs them by the
// ascending handle order recorded here.
#include "io/dwg/acds/acds_data.hpp"
#include "io/dwg/dwg_document_builder/build_state.hpp"

namespace drevanto::io::dwg {

void BuildRun::run_acis_order() {
  const auto start = std::chrono::steady_clock::now();
  doc.acds_pending_handles = acis_entity_order(doc);
  perf_line([&] {
    return "[perf] dwg-build acis-order=" + millis_text(std::chrono::steady_clock::now() - start) + "ms";
  });
}

}  // namespace drevanto::io::dwg
