/*
 * Lists the handles a line-style component refers to by testing which shape its variant holds;
 * stroke-pattern and internal components match no test, so their list comes back empty.
 */
#include "objects/dgn_linestyle.hpp"

namespace drevanto::objects {

std::vector<Handle> DgnLsComponentData::references() const {
  std::vector<Handle> out;
  if (const auto* s = std::get_if<DgnLsSymbolComponent>(&shape)) {
    out.push_back(s->symbol);
  } else if (const auto* c = std::get_if<DgnLsCompoundComponent>(&shape)) {
    for (const auto& e : c->entries) out.push_back(e.component);
  } else if (const auto* p = std::get_if<DgnLsPointComponent>(&shape)) {
    out.push_back(p->stroke_pattern);
    for (const auto& s : p->symbols) out.push_back(s.symbol);
  }
  return out;
}

}  // namespace drevanto::objects
