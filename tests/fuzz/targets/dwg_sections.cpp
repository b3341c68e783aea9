// The small DWG sections: classes, header variables and the handle map; the first byte picks the
// section and the release, the rest is the section's data.
#include "fuzz/fuzz_input.hpp"
#include "io/dwg/sections/classes_reader.hpp"
#include "io/dwg/sections/handle_map.hpp"
#include "io/dwg/sections/header_reader.hpp"

using namespace drevanto;
using namespace drevanto::io::dwg;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const DxfVersion kVersions[] = {DxfVersion::AC1012, DxfVersion::AC1014, DxfVersion::AC1015,
                                         DxfVersion::AC1018, DxfVersion::AC1021, DxfVersion::AC1024,
                                         DxfVersion::AC1027, DxfVersion::AC1032};
  fuzz::FuzzInput in(data, size);
  const std::uint8_t pick = in.u8();
  const std::uint8_t maintenance = in.u8();
  const DxfVersion version = kVersions[(pick >> 2) % 8];
  const auto section = in.rest();
  const TextEncoding encoding;
  switch (pick % 3) {
    case 0: (void)read_classes(section, version, maintenance, encoding); break;
    case 1: (void)read_header_section(section, version, maintenance, encoding); break;
    default: {
      const HandleMap map = read_handles(section);
      fuzz::fuzz_check(map.size() <= section.size());
      break;
    }
  }
  return 0;
}
