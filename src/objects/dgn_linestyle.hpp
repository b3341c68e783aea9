#pragma once
#include <cstdint>
#include <variant>
#include <vector>

#include "types/handle.hpp"

namespace drevanto::objects {

struct DgnLsCompoundEntry {
  Handle component = kNoHandle;
  double offset = 0.0;
};

struct DgnLsSymbolReference {
  Handle symbol = kNoHandle;
};

struct DgnLsStroke {
  double length = 0.0;
  double start_width = 0.0;
  double end_width = 0.0;
  std::uint32_t flags = 0;
};

// The data of a DGN line-style component, one of five shapes.
struct DgnLsSymbolComponent {
  Handle symbol = kNoHandle;
};
struct DgnLsCompoundComponent {
  std::vector<DgnLsCompoundEntry> entries;
};
struct DgnLsInternalComponent {};
struct DgnLsPointComponent {
  Handle stroke_pattern = kNoHandle;
  std::vector<DgnLsSymbolReference> symbols;
};
struct DgnLsStrokePatternComponent {
  std::vector<DgnLsStroke> strokes;
};

struct DgnLsComponentData {
  std::variant<DgnLsSymbolComponent, DgnLsCompoundComponent, DgnLsInternalComponent, DgnLsPointComponent,
               DgnLsStrokePatternComponent>
      shape;

  // The handles the component refers to, in order; zero handles are kept.
  std::vector<Handle> references() const;
};

}  // namespace drevanto::objects
