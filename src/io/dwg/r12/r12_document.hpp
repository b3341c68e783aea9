#pragma once
// A release-12 drawing read into a document: decoded into DXF pairs, which the DXF reader reads
// straight from the list (no text in between), then given the drawing's own header variables.
#include <cstdint>
#include <span>

#include "document/cad_document.hpp"
#include "error/error.hpp"
#include "io/dwg/r12/r12_decoder.hpp"

namespace drevanto::io::dwg::r12 {

// The whole file in memory; the first failing step's error, nothing partial.
[[nodiscard]] Result<document::CadDocument> read_document(std::span<const std::uint8_t> file);
// The same from a decoded drawing.
[[nodiscard]] Result<document::CadDocument> read_decoded(R12Drawing drawing);

}  // namespace drevanto::io::dwg::r12
