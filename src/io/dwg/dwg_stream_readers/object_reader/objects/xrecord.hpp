#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "io/dwg/dwg_stream_readers/merged_reader.hpp"
#include "objects/xrecord.hpp"
#include "types/dxf_version.hpp"

namespace drevanto::io::dwg {

// The body of an XRECORD record (type code 79).
struct XRecordData {
  std::vector<std::uint8_t> raw_data;             // the data block as stored
  std::vector<objects::XRecordEntry> entries;     // decoded from it, in data order
  std::vector<objects::ObjectReference> references;  // the handle stream, in stream order
  std::uint32_t data_size = 0;                    // the validated byte count
  std::uint64_t data_bit = 0;                     // where the block starts in the main stream
  std::uint16_t cloning_flag = 0;                 // 0 before R2000
  bool complete = true;                           // the block decoded to its exact end
};

// Reads the body after the common object data. Never fails: stream faults stay in the reader.
XRecordData read_xrecord(DwgMergedReader& reader);

// Decodes a data block of group-code/value pairs in the text layout of `release`. Stops at the
// first unknown code or value that does not fit; true when it ended exactly at the block's end.
bool decode_xrecord_block(std::span<const std::uint8_t> block, DxfVersion release,
                          std::vector<objects::XRecordEntry>& out);

// The data block of an xrecord read from DWG, cut out of its kept record; empty without one.
std::vector<std::uint8_t> xrecord_data_block(const objects::XRecord& x);

}  // namespace drevanto::io::dwg
