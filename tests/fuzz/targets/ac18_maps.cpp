// The release-2004 page map and section map. The target lays out a container whose inner
// header points at a page map holding the input's page records and at a section map page
// holding the rest of the input (stored or compressed), so each mutation reaches the maps.
#include <cstring>

#include "fuzz/fuzz_input.hpp"
#include "io/dwg/decompressor_ac18/decompressor_ac18.hpp"
#include "io/dwg/dwg_reader/file_header.hpp"
#include "notification/notification.hpp"

using namespace drevanto;
using namespace drevanto::io::dwg;

namespace {

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void put_page(std::vector<std::uint8_t>& out, std::uint32_t type, std::uint32_t decompressed,
              std::uint32_t compression, std::span<const std::uint8_t> data) {
  put32(out, type);
  put32(out, decompressed);
  put32(out, static_cast<std::uint32_t>(data.size()));
  put32(out, compression);
  put32(out, 0);
  out.insert(out.end(), data.begin(), data.end());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  const std::uint32_t section_map_id = in.u32();
  const std::uint8_t flags = in.u8();
  const std::uint32_t decompressed = in.u32() % (1u << 20);
  const auto extra_records = in.take(in.u16() % 4096);
  const auto section_map = in.rest();

  std::vector<std::uint8_t> page_map;
  const std::uint32_t page_map_size = static_cast<std::uint32_t>(20 + 16 + extra_records.size());
  put32(page_map, 1);
  put32(page_map, page_map_size);
  put32(page_map, section_map_id);
  put32(page_map, static_cast<std::uint32_t>(20 + section_map.size()));
  page_map.insert(page_map.end(), extra_records.begin(), extra_records.end());

  std::vector<std::uint8_t> file(0x100, 0);
  std::memcpy(file.data(), "AC1018", 6);
  std::uint8_t* inner = file.data() + 0x80;
  std::memcpy(inner, "AcFssFcAJMB", 12);
  std::memcpy(inner + 0x5C, &section_map_id, 4);  // page map address 0 means 0x100
  apply_magic_sequence(std::span<std::uint8_t>(inner, 0x6C), 0x6C);
  put_page(file, 0x41630E3B, static_cast<std::uint32_t>(page_map.size()), 1, page_map);
  put_page(file, 0x4163003B, decompressed, (flags & 1) ? 2 : 1, section_map);

  DwgFileHeader header;
  NotificationCollection notes;
  if (read_ac18_container(file, header, notes)) {
    // 16 bytes a page entry, in a map of at most the bytes its page may expand to.
    const std::uint64_t map_bytes = (flags & 1) ? max_ac18_output(section_map.size()) : section_map.size();
    for (const auto& s : header.sections) fuzz::fuzz_check(s.pages.size() <= map_bytes / 16 + 1);
  }
  return 0;
}
