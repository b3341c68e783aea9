// The release-2007 container: Reed-Solomon header block, compressed metadata, page map and
// section map, read from the input placed behind a release-2007 signature.
#include <cstring>

#include "fuzz/fuzz_input.hpp"
#include "io/dwg/dwg_reader/file_header.hpp"
#include "notification/notification.hpp"

using namespace drevanto;
using namespace drevanto::io::dwg;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> file(data, data + size);
  if (file.size() < 6) file.resize(6);
  std::memcpy(file.data(), "AC1021", 6);
  DwgFileHeader header;
  NotificationCollection notes;
  (void)read_ac21_container(file, header, notes);
  return 0;
}
