/*
 * Builds a writer only for a release with a known format family, and otherwise passes the lookup's
 * error on.
 */
#include "io/dwg/dwg_stream_writers/object_writer.hpp"

namespace drevanto::io::dwg {

Result<DwgObjectWriter> DwgObjectWriter::create(const document::CadDocument& document) {
  const auto family = from_dxf_version(document.version);
  if (!family) return Unexpected(family.error());
  return DwgObjectWriter(document, *family);
}

}  // namespace drevanto::io::dwg
