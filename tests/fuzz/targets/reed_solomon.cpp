// Reed-Solomon de-interleaving and release-2007 page decoding with sizes from the first bytes.
#include "fuzz/fuzz_input.hpp"
#include "io/dwg/reed_solomon/reed_solomon.hpp"

using namespace drevanto::io::dwg;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  drevanto::fuzz::FuzzInput in(data, size);
  const std::uint64_t compressed = in.u32();
  const std::uint64_t uncompressed = in.u32();
  const std::uint64_t factor = in.u8();
  const std::uint32_t k = (in.u8() & 1) ? kRsDataBytesSystem : kRsDataBytesData;
  const auto stored = in.rest();
  const auto layout = ac21_page_layout(compressed, factor, k);
  if (!layout) return 0;
  drevanto::fuzz::fuzz_check(layout->total_size <= 100'000'007);
  // Never more data than the stored bytes, and all of it once every data byte is stored.
  const auto plain = rs_deinterleave(stored, layout->total_size, layout->block_count, k);
  drevanto::fuzz::fuzz_check(plain.size() <= stored.size() && plain.size() <= layout->total_size);
  if (stored.size() >= static_cast<std::uint64_t>(layout->block_count) * k)
    drevanto::fuzz::fuzz_check(plain.size() == layout->total_size);
  if (auto page = decode_ac21_page(stored, layout->total_size, layout->block_count, k, compressed, uncompressed))
    drevanto::fuzz::fuzz_check(page->size() <= uncompressed);
  return 0;
}
