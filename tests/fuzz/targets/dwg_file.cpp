// A whole DWG file through the reader and the document builder in fail-safe mode, as the
// converter reads it.
#include "cli/pipeline.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto outcome = drevanto::cli::read_drawing(std::span<const std::uint8_t>(data, size));
  (void)outcome;
  return 0;
}
