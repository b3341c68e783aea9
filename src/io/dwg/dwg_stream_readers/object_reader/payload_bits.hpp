#pragma once
// Pieces shared by the readers of records that carry opaque payloads (proxies, xrecords).
#include <cstdint>
#include <vector>

#include "io/dwg/dwg_stream_readers/bit_reader.hpp"
#include "io/dwg/dwg_stream_readers/merged_reader.hpp"
#include "objects/xrecord.hpp"
#include "types/handle.hpp"

namespace drevanto::io::dwg {

// `bits` bits from the reader's position into ceil(bits / 8) bytes, most significant bit first,
// the last byte padded with zeros; empty when the reader has fewer bits left.
std::vector<std::uint8_t> copy_bits(DwgBitReader& r, std::uint64_t bits);

// The reference kind of a handle-reference code: 2 soft owner, 3 hard owner, 4 soft pointer,
// 5 hard pointer, anything else undefined.
objects::ReferenceKind reference_kind(std::uint8_t code);

// The undecoded rest of a record, as a proxy carries it: every main-stream bit left, the bits of
// the string-stream region (R2007 on), and every handle reference left in the handle stream
// (null ones too), relative ones resolved against `base`.
struct RecordRest {
  std::vector<std::uint8_t> data;
  std::uint32_t data_bits = 0;
  std::vector<std::uint8_t> strings;
  std::uint32_t string_bits = 0;
  std::vector<objects::ObjectReference> references;
};

// A stream already in error gives nothing; an error met on the way ends the references.
RecordRest read_record_rest(DwgMergedReader& reader, Handle base);

// The bits of a record of releases 13 to 2004 with each text filed as the CAD program files it in
// a proxy: without the NUL that ends it in the drawing. `texts` are the bit offsets of the texts'
// lengths within the bits, in any order (repeats allowed). False, the bits unchanged, when a text
// does not lie within them.
bool drop_text_terminators(std::vector<std::uint8_t>& bytes, std::uint32_t& bits, std::vector<std::uint64_t> texts);

}  // namespace drevanto::io::dwg
