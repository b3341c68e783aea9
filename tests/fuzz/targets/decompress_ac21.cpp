// The release-2007 decompressor: destination size, start and length from the first bytes.
#include "fuzz/fuzz_input.hpp"
#include "io/dwg/decompressor_ac21/decompressor_ac21.hpp"

using namespace drevanto::io::dwg;

// Decompresses into a zero-filled buffer of 0 to 16383 bytes; start (0 to 255) and length (any
// 32-bit value) are passed on unclamped, so either may exceed the source. The returned size must
// stay within max_ac21_output or be UINT64_MAX.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  drevanto::fuzz::FuzzInput in(data, size);
  std::vector<std::uint8_t> destination(in.u16() % 16384);
  const std::uint64_t start = in.u8();
  const std::uint64_t length = in.u32();
  const auto source = in.rest();
  const std::uint64_t described = decompress_ac21(source, start, length, destination);
  drevanto::fuzz::fuzz_check(described <= max_ac21_output(source.size()) || described == UINT64_MAX);
  return 0;
}
