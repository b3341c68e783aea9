#pragma once
#include "io/dwg/dwg_reader/dwg_reader.hpp"

namespace drevanto::io::dwg {

// The DWG reader's object stage: builds the document from the object data with one
// DwgDocumentBuilder. Fails only when the object reader cannot be set up. `thread_hint` 0 takes
// the pool's size; any value gives the same document.
[[nodiscard]] Result<ObjectStageReport> build_document_objects(const ObjectStageInput& input,
                                                                document::CadDocument& doc,
                                                                std::size_t thread_hint = 0);

}  // namespace drevanto::io::dwg
