#pragma once
// What a solid history holds: its nodes in node-id order and the operations along its chain.
#include <cstdint>
#include <vector>

#include "objects/solid_history.hpp"
#include "types/handle.hpp"

namespace drevanto::document {

struct SolidHistoryGraph {
  bool has_evaluation_graph = false;
  Handle linked = kNoHandle;  // what the history object links to
  std::vector<Handle> nodes;  // sorted by (node id, handle)
  Handle history = kNoHandle;
};

// One step of a solid history, with the node it was made from.
struct SolidHistoryOperation {
  Handle node = kNoHandle;
  std::int32_t node_id = 0;
  objects::SolidHistoryNode data;
};

}  // namespace drevanto::document
