#pragma once
// The OBJECTS layouts of the associative framework's objects.
#include "io/dxf/writer/section_writer/dxf_section_writer.hpp"
#include "io/dxf/writer/write_result.hpp"

namespace drevanto::objects {
struct AssociativeObject;
}

namespace drevanto::io::dxf::writer {

// The head (record name, handle, reactors, extension dictionary, owner) and the body by kind.
// Writes nothing for a record name that `is_unrestorable_assoc_object` rejects; `written` says which.
[[nodiscard]] WriteResult write_associative_object(DxfSectionWriter& s, const objects::AssociativeObject& o,
                                                     bool& written);

}  // namespace drevanto::io::dxf::writer
