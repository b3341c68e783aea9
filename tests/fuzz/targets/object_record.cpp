// One object record: the first two bytes give the type code (class numbers from 500 map to the
// built-in classes), the third the release; the rest is the record, framed at offset 0 and
// decoded by the reader that code selects, as the document builder does.
#include <memory>

#include "classes/dxf_class.hpp"
#include "fuzz/fuzz_input.hpp"
#include "io/dwg/dwg_document_builder/build_state.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/mod.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/tables/table_records.hpp"

using namespace drevanto;
using namespace drevanto::io::dwg;

namespace {

const DxfVersion kVersions[] = {DxfVersion::AC1012, DxfVersion::AC1014, DxfVersion::AC1015, DxfVersion::AC1018,
                                DxfVersion::AC1021, DxfVersion::AC1024, DxfVersion::AC1027, DxfVersion::AC1032};

const ClassMaps& class_maps() {
  static const ClassMaps maps = [] {
    classes::DxfClassCollection c;
    c.update_defaults();
    return build_class_maps(c);
  }();
  return maps;
}

void read_table_record(std::int16_t type_code, DwgMergedReader& r, DwgVersion version, DxfVersion dxf_version) {
  switch (type_code) {
    case 48: (void)read_block_control(r); break;
    case 49: (void)read_block_header(r, version); break;
    case 51: (void)read_layer(r, version, dxf_version); break;
    case 53: (void)read_text_style(r, version); break;
    case 57: (void)read_linetype(r, version); break;
    case 61: (void)read_view(r, version); break;
    case 63: (void)read_ucs(r, version); break;
    case 65: (void)read_vport(r, version); break;
    case 69: (void)read_dimstyle(r, version); break;
    case 70: (void)read_vx_control(r); break;
    case 71: (void)read_vx_table_record(r); break;
    default: break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  const std::uint16_t raw_type = in.u16() % 1024;
  const DxfVersion version = kVersions[in.u8() % 8];
  const ClassMaps& classes = class_maps();
  std::int16_t type_code = static_cast<std::int16_t>(raw_type);
  if (const auto it = classes.class_type_codes.find(type_code); it != classes.class_type_codes.end())
    type_code = it->second;

  const DwgObjectReader reader(make_shared_bytes(in.rest_copy()), {{1, 0}}, version);
  auto framed = reader.read_record_at(0);
  if (!framed) return 0;
  DwgMergedReader& stream = framed->second;

  TableNames names;
  DecodeContext ctx;
  ctx.reader = &reader;
  ctx.names = &names;
  ctx.classes = &classes;
  ctx.dxf_version = version;
  DecodedChunk chunk;
  chunk.dxf_version = version;
  try {
    const bool entity = is_entity_type_code(type_code, classes);
    // The record's own handle, so that the decoder's check against the map passes.
    DwgMergedReader peek = stream;
    const Handle handle = entity ? reader.read_common_entity_data(peek, raw_type).common.handle
                                 : reader.read_common_non_entity_data(peek, raw_type).common.handle;
    if (!entity && type_code >= 48 && type_code <= 71) {
      (void)reader.read_common_non_entity_data(stream, raw_type);
      read_table_record(type_code, stream, reader.dwg_version(), version);
    } else {
      decode_record(ctx, handle, raw_type, type_code, stream, chunk);
    }
  } catch (const std::exception&) {
    // The builder contains a throwing record the same way: it is skipped.
  }
  (void)stream.check_error();
  return 0;
}
