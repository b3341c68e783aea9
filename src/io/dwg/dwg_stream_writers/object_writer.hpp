#pragma once
#include "document/cad_document.hpp"
#include "error/error.hpp"
#include "io/dwg/dwg_stream_writers/merged_writer.hpp"
#include "io/dwg/dwg_version/dwg_version.hpp"
#include "types/dxf_version.hpp"

namespace drevanto::io::dwg {

// The writer state for the DWG record data of one drawing (embedded entities and their ACIS
// payloads). Lives for one payload; the drawing must outlive it.
class DwgObjectWriter {
 public:
  // Fails with UnsupportedVersion "Unknown" when the drawing's release is unknown.
  [[nodiscard]] static Result<DwgObjectWriter> create(const document::CadDocument& document);

  DwgVersion dwg_version() const { return dwg_version_; }
  DxfVersion dxf_version() const { return dxf_version_; }
  const document::CadDocument& document() const { return *document_; }
  DwgMergedWriter& streams() { return streams_; }
  const DwgMergedWriter& streams() const { return streams_; }

 private:
  DwgObjectWriter(const document::CadDocument& document, DwgVersion family)
      : dwg_version_(family), dxf_version_(document.version), document_(&document) {}

  DwgVersion dwg_version_;
  DxfVersion dxf_version_;
  const document::CadDocument* document_;
  DwgMergedWriter streams_;
};

}  // namespace drevanto::io::dwg
