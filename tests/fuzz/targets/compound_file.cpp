// The compound-file reader over structured-storage payloads (OLE2FRAME and VBA project data):
// the payload is split around the file and written back byte for byte; the file it read, laid
// out anew, reads back, and from that writing on the bytes stay the same (writing normalises:
// entries in name order, texts with their terminating NUL).
#include "compound_file/compound_file.hpp"
#include "entities/ole2_frame.hpp"
#include "fuzz/fuzz_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace drevanto;
  const std::span<const std::uint8_t> bytes(data, size);
  const auto located = compound_file::read_compound_file(bytes);
  if (located) fuzz::fuzz_check(located->offset <= size && located->length <= size - located->offset);
  (void)entities::Ole2Frame::decode_payload(bytes);
  const auto payload = compound_file::StructuredStoragePayload::decode(bytes);
  fuzz::fuzz_check(payload.has_file() == located.has_value());
  fuzz::fuzz_check(payload.encode() == std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  const auto file = payload.file();
  fuzz::fuzz_check(file.has_value() == payload.has_file());
  if (!file) return 0;
  compound_file::StructuredStoragePayload laid_out;
  laid_out.set_file(*file);
  const auto written = laid_out.encode();
  const auto back = compound_file::StructuredStoragePayload::decode(written);
  const auto back_file = back.file();
  fuzz::fuzz_check(back_file.has_value());
  if (!back_file) return 0;
  laid_out.set_file(*back_file);
  const auto again = laid_out.encode();
  const auto third = compound_file::StructuredStoragePayload::decode(again);
  const auto third_file = third.file();
  fuzz::fuzz_check(third_file.has_value() && third_file->encode() == again);
  return 0;
}
