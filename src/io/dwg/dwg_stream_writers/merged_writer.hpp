#pragma once
#include <cstdint>
#include <span>

#include "io/dwg/dwg_stream_writers/bit_writer.hpp"

namespace drevanto::io::dwg {

// The three streams of a DWG record as DwgMergedReader reads them: main, text and handle.
struct DwgMergedWriter {
  // Room for ordinary records, so they are written without growing the buffers.
  static constexpr std::size_t kInitialBytes = 4096;

  DwgBitWriter main{kInitialBytes};
  DwgBitWriter text{kInitialBytes};
  DwgBitWriter handle{kInitialBytes};

  // Raw bytes go into the main stream.
  void write_byte(std::uint8_t value) { main.write_byte(value); }
  void write_bytes(std::span<const std::uint8_t> bytes) { main.write_bytes(bytes); }
};

}  // namespace drevanto::io::dwg
