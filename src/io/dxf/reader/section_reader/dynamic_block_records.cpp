/*
 * Reads a dynamic-block record by gathering its pairs and then passing them to the payload reader
 * its table row names. The frame reader gets each pair first; what it leaves is stored by subclass
 * and code, and the payload is read only once the whole record is in. A record name without a row
 * still gives an object, with its frame data and the class name AcDbObject. Visibility parameters
 * are taken out of the general data and also entered in the document by handle.
 */
#include "io/dxf/reader/section_reader/dynamic_block_records.hpp"

#include <string>
#include <utility>

#include "io/dxf/reader/section_reader/object_frame.hpp"
#include "objects/block_visibility.hpp"

namespace drevanto::io::dxf::reader {

namespace {

struct DynamicBlockRecordRow {
  std::string_view name;
  std::string_view class_name;
  DynamicBlockPayloadFn read;
};

// The rows are generated from the .def list, so a new record type is added there, with its name,
// class name and payload reader.
constexpr DynamicBlockRecordRow kDynamicBlockRecordRows[] = {
#define DYNAMIC_BLOCK_RECORD(name, class_name, reader) {name, class_name, reader},
#include "io/dxf/reader/section_reader/dynamic_block_records.def"
#undef DYNAMIC_BLOCK_RECORD
};

const DynamicBlockRecordRow* find_dynamic_block_row(std::string_view record_name) {
  // The match is exact, and the first row wins if a name occurs twice.
  for (const DynamicBlockRecordRow& row : kDynamicBlockRecordRows)
    if (row.name == record_name) return &row;
  return nullptr;
}

}  // namespace

std::string_view dynamic_block_class_name(std::string_view record_name) {
  const DynamicBlockRecordRow* row = find_dynamic_block_row(record_name);
  return row != nullptr ? row->class_name : std::string_view("AcDbObject");
}

// Leaves the data as the frame reader filled it, so the gathered pairs have no effect on the
// result.
void keep_generic_payload(const DynamicBlockPayloadInput&, objects::DynamicBlockData&) {}

// Unpacks the input so that read_solid_history_payload can be called through the two-argument form
// the table rows use.
void solid_history_payload_row(const DynamicBlockPayloadInput& in, objects::DynamicBlockData& out) {
  read_solid_history_payload(in.pairs, in.record_name, in.dxf_version, out);
}

Result<objects::DynamicBlockData> read_dynamic_block_data(SectionReader& sr, const ObjectReadInput& in) {
  const DynamicBlockRecordRow* row = find_dynamic_block_row(in.record_name);
  auto out = objects::DynamicBlockData::make(std::string(in.record_name),
                                             std::string(row != nullptr ? row->class_name : "AcDbObject"));
  SubclassPairLists pairs;
  std::string subclass;
  ObjectFrameReader frame;
  auto ok = for_each_record_pair(sr, [&](DxfCodePair& p) -> Result<void> {
    auto framed = frame.take(sr, p, out);
    if (!framed) return Unexpected(framed.error());
    // A pair taken by the frame must not reach the store as well, or a payload reader could find
    // it there.
    if (*framed) return {};
    switch (p.code) {
      // The marker holds for all following pairs until the next 100.
      case 100: subclass = p.value; return {};
      case 102: return {};  // another application's group marker
      default: break;
    }
    pairs.add(subclass, p.code, p.value);
    return {};
  });
  if (!ok) return Unexpected(ok.error());
  // The store is local to this function, so a payload reader must copy what it keeps into out.
  if (row != nullptr) row->read(DynamicBlockPayloadInput{pairs, in.record_name, in.dxf_version, in.doc}, out);
  return out;
}

ObjectReadResult read_dynamic_block_object(SectionReader& sr, const ObjectReadInput& in) {
  auto data = read_dynamic_block_data(sr, in);
  if (!data) return Unexpected(data.error());
  if (auto* visibility = std::get_if<objects::BlockVisibilityParameter>(&data->data.body)) {
    // The visibility parameter is a record of its own, looked up by handle beside the objects.
    objects::BlockVisibilityParameter p = std::move(*visibility);
    // Only the body is kept, so the handle and owner are carried over from the data around it.
    p.handle = data->handle;
    p.owner = data->owner;
    // The document gets its copy before p is moved from below; a later record with the same handle
    // replaces the earlier entry.
    in.doc.block_visibility_parameters.insert_or_assign(p.handle, p);
    return boxed_object(std::move(p));
  }
  return boxed_object(std::move(*data));
}

}  // namespace drevanto::io::dxf::reader
