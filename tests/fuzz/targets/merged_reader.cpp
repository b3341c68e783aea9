// The merged reader of a section: main, text and handle streams placed from a bit the input
// gives, then a list of reads across the three streams.
#include "fuzz/fuzz_input.hpp"
#include "io/dwg/dwg_stream_readers/merged_reader.hpp"

using namespace drevanto;
using namespace drevanto::io::dwg;

// Places the text and handle streams from a signed bit position, then runs up to 63 one-byte ops
// on the merged reader. After each op the position of every stream present is held against the bit
// length of the whole section. The merged data and the error state are queried once at the end,
// even when there were no ops.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  const DxfVersion v = (in.u8() & 1) ? DxfVersion::AC1021 : DxfVersion::AC1024;
  // The cast through int32 keeps the sign: 0xFFFFFFFF becomes -1, so end positions before the data
  // are tried too.
  const auto end_bit = static_cast<std::int64_t>(static_cast<std::int32_t>(in.u32()));
  const auto ops = in.take(in.u8() % 64);
  const std::vector<std::uint8_t> bytes = in.rest_copy();
  const std::int64_t data_bits = static_cast<std::int64_t>(bytes.size()) * 8;
  DwgMergedReader r = DwgMergedReader::for_section(DwgBitReader::from_bytes(bytes, family_or(v, DwgVersion::AC21), v));
  r.setup_text_and_handle(end_bit);
  for (const std::uint8_t op : ops) {
    switch (op % 12) {
      case 0: (void)r.read_bit(); break;
      case 1: (void)r.read_bit_short(); break;
      case 2: (void)r.read_bit_double(); break;
      case 3: (void)r.read_array_count(); break;
      case 4: (void)r.read_variable_text(); break;
      case 5: (void)r.read_handle(); break;
      case 6: (void)r.read_main_handle(); break;
      case 7: (void)r.read_cm_true_color(); break;
      case 8: (void)r.read_cm_color_with_names(); break;
      // The op byte is also the argument: op 9 asks for 9 << 20 = 9437184 items with 1 + 9 % 5 = 5
      // as second argument.
      case 9: (void)r.validate_item_count(static_cast<std::int64_t>(op) << 20, 1 + op % 5); break;
      case 10: r.reposition_handle_reader(static_cast<std::int64_t>(op) * 31 - 200); break;
      default: (void)r.read_2raw_double(); break;
    }
    fuzz::fuzz_check(r.main().position_in_bits() <= data_bits);
    // The text and handle readers can be null, so each is tested before its position is read.
    if (r.text_reader() != nullptr) fuzz::fuzz_check(r.text_reader()->position_in_bits() <= data_bits);
    if (r.handle_reader() != nullptr) fuzz::fuzz_check(r.handle_reader()->position_in_bits() <= data_bits);
  }
  fuzz::fuzz_check(r.main_remaining_bits() >= 0);
  (void)r.raw_merged_data();
  (void)r.check_error();
  return 0;
}
