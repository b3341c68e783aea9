// The DXF reader over text input (strict and lenient).
#include "io/dxf/reader/dxf_reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  if (size > 0 && (data[0] & 1)) (void)drevanto::io::dxf::reader::read_dxf(bytes.subspan(1), true);
  else (void)drevanto::io::dxf::reader::read_dxf(bytes);
  return 0;
}
