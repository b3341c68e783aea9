#pragma once
// The first preparation pass before writing: solid histories without an evaluation graph get one,
// and the loft and surface-history data DXF has no groups for go into the program's own xrecords.
#include <optional>
#include <utility>
#include <vector>

#include "document/cad_document.hpp"
#include "entities/embedded_entity.hpp"
#include "objects/solid_history.hpp"
#include "types/handle.hpp"

namespace drevanto::io::loft_parameters {

// What the pass has to do on a document, found without changing it.
struct LoftPreparationWork {
  // Loft nodes with a copy of their options, or without options but with a stale record.
  std::vector<std::pair<Handle, std::optional<objects::LoftOptions>>> loft_nodes;
  // Entities whose solid history has no evaluation graph.
  std::vector<Handle> histories_without_graph;
};

// None when the pass has nothing to do.
[[nodiscard]] std::optional<LoftPreparationWork> loft_preparation_work(const document::CadDocument& doc);
// The pass's changes, on the document in place.
void apply_loft_preparation(document::CadDocument& doc, const LoftPreparationWork& work);
// The pass on a copy: none when the document is to be written as it is.
[[nodiscard]] std::optional<document::CadDocument> prepared(const document::CadDocument& doc);

// The embedded form of the simple entity under `h` of a document fixed for writing (a POINT's angle
// in degrees); none for a missing entity or another kind.
[[nodiscard]] std::optional<entities::EmbeddedEntity> embedded_entity_by_handle(const document::CadDocument& doc,
                                                                                Handle h);

}  // namespace drevanto::io::loft_parameters
