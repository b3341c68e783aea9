// The DXF reader over binary input: the input follows the binary sentinel.
#include <cstring>
#include <vector>

#include "io/dxf/reader/dxf_reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static constexpr char kSentinel[] = "AutoCAD Binary DXF\r\n\x1a";  // with its NUL: 22 bytes
  std::vector<std::uint8_t> bytes(sizeof kSentinel + size);
  std::memcpy(bytes.data(), kSentinel, sizeof kSentinel);
  if (size > 0) std::memcpy(bytes.data() + sizeof kSentinel, data, size);
  (void)drevanto::io::dxf::reader::read_dxf(bytes);
  return 0;
}
