// The compound-file reader over structured-storage payloads (OLE2FRAME and VBA project data):
// the payload is split around the file, and what it read writes out and reads back. Writing
// normalises (entries in name order, texts with their terminating NUL), so from the second
// writing on the bytes must stay the same.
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
  fuzz::fuzz_check(payload.file.has_value() == located.has_value());
  if (!payload.file) return 0;
  const auto written = payload.encode();
  const auto back = compound_file::StructuredStoragePayload::decode(written);
  fuzz::fuzz_check(back.file.has_value());
  const auto again = back.encode();
  const auto third = compound_file::StructuredStoragePayload::decode(again);
  fuzz::fuzz_check(third.file.has_value() && third.encode() == again);
  return 0;
}
