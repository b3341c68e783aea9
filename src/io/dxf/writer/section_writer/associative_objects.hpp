#pragma once
// The OBJECTS layouts of the associative framework's objects.
#include <cstddef>
#include <span>
#include <vector>

#include "io/dxf/writer/section_writer/dxf_section_writer.hpp"
#include "io/dxf/writer/write_result.hpp"

namespace drevanto::objects {
struct AssocConstraintNode;
struct AssociativeObject;
struct RegisteredClassObject;
}

namespace drevanto::io::dxf::writer {

// The head (record name, handle, reactors, extension dictionary, owner) and the body by kind.
// Writes nothing for a record name that `is_unrestorable_assoc_object` rejects; `written` says which.
[[nodiscard]] WriteResult write_associative_object(DxfSectionWriter& s, const objects::AssociativeObject& o,
                                                     bool& written);

// A constraint group of thousands of nodes is written in slices, so that a list of objects
// written in parts on the pool spreads its one large record over the pool too: the record up to
// its nodes (`write_associative_object` with `constraint_nodes_apart` set), then its nodes, a
// slice at a time, in order; the bytes are those of writing it whole. A slice is about 60 KB of
// text, which waits for the file as long as its part is ahead: slices of 1,024 nodes held a
// megabyte more on a small drawing of many threads.
inline constexpr std::size_t kConstraintNodesPerSlice = 256;
inline constexpr std::size_t kConstraintNodesApartFloor = 2048;
// The nodes of a group written in slices, in order; empty for an object written whole.
[[nodiscard]] std::vector<const objects::AssocConstraintNode*> constraint_nodes_written_apart(
    const DxfSectionWriter& s, const objects::AssociativeObject& o);
// Some of those nodes, as the record lists them.
[[nodiscard]] WriteResult write_constraint_node_slice(DxfSectionWriter& s, const objects::AssociativeObject& o,
                                                      std::span<const objects::AssocConstraintNode* const> nodes);

// A record of a class known only by name, as ACAD_PROXY_OBJECT carrying the registered-class
// envelope: a DWG record has no stored groups, so only the proxy form keeps its bits.
[[nodiscard]] WriteResult write_registered_class_object(DxfSectionWriter& s, const objects::RegisteredClassObject& o);

}  // namespace drevanto::io::dxf::writer
