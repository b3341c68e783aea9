// The release-2004 decompressor: the expected size from the first bytes, then the page.
#include "fuzz/fuzz_input.hpp"
#include "io/dwg/decompressor_ac18/decompressor_ac18.hpp"

using namespace drevanto::io::dwg;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  drevanto::fuzz::FuzzInput in(data, size);
  const std::size_t expected = in.u32();
  const auto page = in.rest();
  const auto out = decompress_ac18(page, expected);
  drevanto::fuzz::fuzz_check(out.size() <= expected && out.size() <= max_ac18_output(page.size()));
  return 0;
}
