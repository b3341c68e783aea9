#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "objects/object.hpp"
#include "objects/semantic_property.hpp"
#include "objects/xrecord.hpp"
#include "types/handle.hpp"

namespace drevanto::objects {

// The values of DGN line styles are carried from reading to writing as numbered slots: what
// each holds is the DGN importer's business, not ours.
using DgnLsIdentifier = std::array<std::uint8_t, 16>;

struct DgnLsCompoundEntry {
  Handle component = kNoHandle;  // 340
  double offset = 0.0;           // 41
  friend bool operator==(const DgnLsCompoundEntry&, const DgnLsCompoundEntry&) = default;
};
static_assert(sizeof(DgnLsCompoundEntry) <= 16);  // 10 bits at its shortest

struct DgnLsStroke {
  std::array<bool, 5> flags{};      // 292 .. 296
  std::array<double, 3> reals{};    // 43 .. 45
  std::array<std::uint32_t, 2> values{};  // 94, 95
  friend bool operator==(const DgnLsStroke&, const DgnLsStroke&) = default;
};
static_assert(sizeof(DgnLsStroke) <= 40);  // 15 bits at its shortest

// Members ordered for no padding.
struct DgnLsSymbolReference {
  Handle symbol = kNoHandle;        // 341
  std::array<double, 3> reals{};    // 41 .. 43
  std::array<std::uint32_t, 3> values{};  // 92, 94, 95
  std::uint32_t last_value = 0;     // 96
  std::array<bool, 6> flags{};      // 290 .. 295
  friend bool operator==(const DgnLsSymbolReference&, const DgnLsSymbolReference&) = default;
};
static_assert(sizeof(DgnLsSymbolReference) <= 56);  // 28 bits at its shortest

// The part that stroke-pattern and internal components share.
struct DgnLsStrokePattern {
  bool first_flag = false;          // 290
  bool second_flag = false;         // 291
  std::uint32_t value = 0;          // 92
  double first_real = 0.0;          // 41
  double second_real = 0.0;         // 42
  std::uint8_t stroke_flags = 0;    // 281: bits 1 and 0
  std::vector<DgnLsStroke> strokes;
  friend bool operator==(const DgnLsStrokePattern&, const DgnLsStrokePattern&) = default;
};

// The data of a DGN line-style component, one of five shapes.
struct DgnLsSymbolComponent {
  double first_real = 0.0;   // 41
  double second_real = 0.0;  // 42
  bool first_flag = false;   // 290
  bool second_flag = false;  // 291
  Handle symbol = kNoHandle; // 340
  friend bool operator==(const DgnLsSymbolComponent&, const DgnLsSymbolComponent&) = default;
};
struct DgnLsCompoundComponent {
  std::vector<DgnLsCompoundEntry> entries;
  friend bool operator==(const DgnLsCompoundComponent&, const DgnLsCompoundComponent&) = default;
};
struct DgnLsStrokePatternComponent {
  DgnLsStrokePattern pattern;
  friend bool operator==(const DgnLsStrokePatternComponent&, const DgnLsStrokePatternComponent&) = default;
};
struct DgnLsPointComponent {
  Handle stroke_pattern = kNoHandle;  // 340, the base
  std::vector<DgnLsSymbolReference> symbols;
  friend bool operator==(const DgnLsPointComponent&, const DgnLsPointComponent&) = default;
};
struct DgnLsInternalComponent {
  DgnLsStrokePattern pattern;
  std::uint32_t first_value = 0;   // 96
  std::uint32_t second_value = 0;  // 97
  bool flag = false;               // 297
  std::uint32_t third_value = 0;   // 98
  friend bool operator==(const DgnLsInternalComponent&, const DgnLsInternalComponent&) = default;
};

struct DgnLsComponentData {
  // The alternative's index is the component kind: 0 symbol, 1 compound, 2 stroke pattern,
  // 3 point, 4 internal.
  std::variant<DgnLsSymbolComponent, DgnLsCompoundComponent, DgnLsStrokePatternComponent, DgnLsPointComponent,
               DgnLsInternalComponent>
      shape;

  // The handles the component refers to, in order; zero handles are kept.
  std::vector<Handle> references() const;
  friend bool operator==(const DgnLsComponentData&, const DgnLsComponentData&) = default;
};

struct DgnLsDefinition {
  std::string name;                 // 1
  std::uint32_t first_value = 0;    // 90
  std::uint32_t second_value = 0;   // 91
  DgnLsIdentifier identifier{};     // 310
  bool flag = false;                // 290
  double first_real = 0.0;          // 40
  double second_real = 0.0;         // 41
  std::uint32_t third_value = 0;    // 92
  std::array<bool, 4> flags{};      // 291 .. 294
  Handle root_component = kNoHandle;  // 340
  std::vector<SemanticProperty> kept_groups;
  friend bool operator==(const DgnLsDefinition&, const DgnLsDefinition&) = default;
};

struct DgnLsComponent {
  std::string name;                 // 1
  std::uint32_t value = 0;          // 90
  DgnLsIdentifier identifier{};     // 310
  double real = 0.0;                // 40
  std::uint8_t byte = 0;            // 280
  DgnLsComponentData data;
  std::vector<SemanticProperty> kept_groups;

  std::uint8_t component_kind() const { return static_cast<std::uint8_t>(data.shape.index()); }
  friend bool operator==(const DgnLsComponent&, const DgnLsComponent&) = default;
};

// A line-style record of a kind without a layout here, kept as its groups.
struct DgnLsStoredRecord {
  std::string dxf_name;
  std::vector<SemanticProperty> kept_groups;
  std::vector<ObjectReference> references;
  friend bool operator==(const DgnLsStoredRecord&, const DgnLsStoredRecord&) = default;
};

using DgnLineStyleData = std::variant<DgnLsDefinition, DgnLsComponent, DgnLsStoredRecord>;

// A DGN line-style object: the definition, one of its components, or a record kept by name.
struct DgnLineStyle final : ObjectKind<DgnLineStyle, ObjectType::DgnLineStyle> {
  DgnLineStyleData data;
};

}  // namespace drevanto::objects
