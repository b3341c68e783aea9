#pragma once
// The OBJECTS layouts of the associative framework's objects.
#include "io/dxf/writer/section_writer/dxf_section_writer.hpp"
#include "io/dxf/writer/write_result.hpp"

namespace drevanto::objects {
struct AssociativeObject;
struct RegisteredClassObject;
}

namespace drevanto::io::dxf::writer {

// The head (record name, handle, reactors, extension dictionary, owner) and the body by kind.
// Writes nothing for a record name that `is_unrestorable_assoc_object` rejects; `written` says which.
[[nodiscard]] WriteResult write_associative_object(DxfSectionWriter& s, const objects::AssociativeObject& o,
                                                     bool& written);

// Whether the object's own writer formats it in parts on the pool (a constraint group of
// thousands of nodes): a list of objects written in parts writes such an object between its
// parts, not inside one, so that its parts join the section's text rather than a part's.
[[nodiscard]] bool writes_in_parts_itself(const DxfSectionWriter& s, const objects::AssociativeObject& o);

// A record of a class known only by name, as ACAD_PROXY_OBJECT carrying the registered-class
// envelope: a DWG record has no stored groups, so only the proxy form keeps its bits.
[[nodiscard]] WriteResult write_registered_class_object(DxfSectionWriter& s, const objects::RegisteredClassObject& o);

}  // namespace drevanto::io::dxf::writer
