// The bit reader: the first bytes pick the release and a list of reads, the rest is the data.
// Checks that the reader never passes its data and keeps its first error.
#include "fuzz/fuzz_input.hpp"
#include "io/dwg/dwg_stream_readers/bit_reader.hpp"

using namespace drevanto;
using namespace drevanto::io::dwg;

namespace {

// Drives one DwgBitReader through an input-chosen script of reads and seeks and tests its bounds
// after each step. The entry point turns the leading bytes into a version and (op, arg) pairs, and
// run_op carries out one pair. Values read are dropped, because only the reader's state is judged.
const DxfVersion kVersions[] = {DxfVersion::AC1012, DxfVersion::AC1014, DxfVersion::AC1015, DxfVersion::AC1018,
                                DxfVersion::AC1021, DxfVersion::AC1024, DxfVersion::AC1027, DxfVersion::AC1032};

// The op byte wraps modulo 24, so 27 is case 3 again; with arg 60 that reads 1 + 60 % 57 = 4 bits,
// the width staying within 1 to 57.
void run_op(DwgBitReader& r, std::uint8_t op, std::uint8_t arg) {
  switch (op % 24) {
    case 0: (void)r.read_bit(); break;
    case 1: (void)r.read_2bits(); break;
    case 2: (void)r.read_byte(); break;
    case 3: (void)r.read_bits(1 + arg % 57); break;
    case 4: (void)r.read_raw_short(); break;
    case 5: (void)r.read_raw_long(); break;
    case 6: (void)r.read_raw_double(); break;
    case 7: (void)r.read_bit_short(); break;
    case 8: (void)r.read_bit_long(); break;
    case 9: (void)r.read_bit_long_long(); break;
    case 10: (void)r.read_bit_double(); break;
    case 11: (void)r.read_bit_double_with_default(1.5); break;
    case 12: (void)r.read_3bit_double(); break;
    case 13: (void)r.read_bit_extrusion(); break;
    case 14: (void)r.read_object_type(); break;
    case 15: (void)r.read_cm_color(); break;
    case 16: (void)r.read_en_color(); break;
    case 17: (void)r.read_variable_text(); break;
    case 18: (void)r.read_bytes(arg); break;
    case 19: (void)r.read_handle_reference(arg); break;
    case 20: (void)r.read_text_stream_bit(); break;
    // Targets run from -64 to 1721, so a seek can aim before the start or past the end of short
    // data.
    case 21: r.set_position_in_bits(static_cast<std::int64_t>(arg) * 7 - 64); break;
    case 22: (void)r.set_limit_bits(static_cast<std::int64_t>(arg) * 13 - 100); break;
    default: (void)r.read_bit_thickness(); break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  const DxfVersion v = kVersions[in.u8() % 8];
  const auto ops = in.take(2 * (in.u8() % 48));
  DwgBitReader r = DwgBitReader::from_bytes(in.rest_copy(), family_or(v, DwgVersion::AC15), v);
  bool had_error = false;
  // take() may return an odd number of bytes when the input runs out; a last op without its arg is
  // skipped.
  for (std::size_t i = 0; i + 1 < ops.size(); i += 2) {
    run_op(r, ops[i], ops[i + 1]);
    fuzz::fuzz_check(r.position_in_bits() >= 0 && r.position_in_bits() <= r.data_bits());
    fuzz::fuzz_check(!had_error || r.has_error());  // the error slot is sticky
    had_error = r.has_error();
    // After an error nothing may be left to read, even when the op just run was a seek or a new
    // limit.
    if (had_error) fuzz::fuzz_check(r.remaining_bits() == 0);
  }
  return 0;
}
