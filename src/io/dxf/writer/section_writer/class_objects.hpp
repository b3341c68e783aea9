#pragma once
// The class objects of the OBJECTS section: one head, then each kind's layout under its own DXF
// record name.
#include <string_view>

#include "io/dxf/writer/section_writer/dxf_section_writer.hpp"
#include "io/dxf/writer/write_result.hpp"

namespace drevanto::objects {
struct ClassObject;
}

namespace drevanto::io::dxf::writer {

// 0 record name, 5 handle, own reactors, the extension dictionary whenever present, 330 owner,
// and 100 `marker` unless it is empty.
[[nodiscard]] WriteResult write_class_object_head(DxfTextWriter& w, const objects::ClassObject& o,
                                                  std::string_view marker);

// `written` is false for the unnamed kind, which has no layout, and for a DATATABLE that fails
// validation: that one is noted in `left_out_objects` and nothing of it is written.
[[nodiscard]] WriteResult write_class_object(DxfSectionWriter& s, const objects::ClassObject& o, bool& written);

}  // namespace drevanto::io::dxf::writer
