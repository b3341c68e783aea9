/*
 * Reads DGN line-style records. Every record starts with the same head; the class name then
 * decides between a definition and a component, and for a component the type number from the head
 * selects the layout. Stroke patterns are read by one routine that serves both the stroke-pattern
 * component and the internal one. List counts come from the stream, but the memory reserved for
 * them is capped by what the record can still hold.
 */
#include "io/dwg/dwg_stream_readers/object_reader/objects/dgn_linestyle.hpp"

#include <algorithm>

#include "io/dwg/dwg_stream_readers/object_reader/fields.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/list_count.hpp"

namespace drevanto::io::dwg {

namespace {

using namespace fields;

std::uint32_t ul(DwgMergedReader& r) { return static_cast<std::uint32_t>(bl(r)); }

// The least bits of one list item: a stroke is five flags, three zero reals and two zero values;
// a symbol reference six flags, four values and three reals, and its handle; a compound entry a
// zero offset and its handle.
constexpr ItemBits kLeastStroke{.main = 5 + 3 * 2 + 2 * 2};
// Adds up to 20 main bits and 8 handle bits. The four values include last_value, which is read
// after the reals.
constexpr ItemBits kLeastSymbolReference{.main = 6 + 4 * 2 + 3 * 2, .handle = 8};
constexpr ItemBits kLeastCompoundEntry{.main = 2, .handle = 8};

// Room for exactly the items the record can hold, so a long list ends at its size rather than at
// up to twice that (a vector grown by doubling).
template <class T>
void reserve_items(const DwgMergedReader& r, std::vector<T>& list, std::int64_t count, ItemBits least) {
  // Only the reservation is capped, not the loop that follows: if a count claims 1000 items and 40
  // fit, room is made for 40 and the loop ends on the reader's error. The test for a positive
  // count keeps a negative one from turning into a huge size.
  if (count > 0) list.reserve(static_cast<std::size_t>(std::min(count, items_that_fit(r, least))));
}

// Holds the leading fields until the record type is known. Their meaning depends on it: a
// definition stores component_type as its second value, a component uses it to choose a layout.
struct Head {
  std::string text;
  std::uint32_t value = 0;
  std::int32_t component_type = 0;
  objects::DgnLsIdentifier identifier{};
};

Head read_head(DwgMergedReader& r) {
  Head head;
  head.text = t(r);
  head.value = ul(r);
  head.component_type = bl(r);
  // The identifier takes 128 bits, or 16 bytes. When fewer remain it is not read at all and stays
  // zero, never partly filled.
  if (r.main().require_bits(128)) r.main().read_bytes_into(head.identifier);
  return head;
}

bool is_definition_name(std::string_view name) {
  constexpr std::string_view kName = "LSDEFINITION";
  // The equal length is also what makes indexing kName in the loop valid.
  if (name.size() != kName.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    // Folds ASCII letters only, so the result does not depend on the locale: 'd' - 'a' + 'A' gives
    // 'D'.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != kName[i]) return false;
  }
  return true;
}

// Takes the head by value so that its text can be moved into the name.
objects::DgnLsDefinition read_definition(DwgMergedReader& r, Head head) {
  objects::DgnLsDefinition d;
  d.name = std::move(head.text);
  d.first_value = head.value;
  d.second_value = static_cast<std::uint32_t>(head.component_type);
  d.identifier = head.identifier;
  d.flag = b(r);
  d.first_real = bd(r);
  d.second_real = bd(r);
  d.third_value = ul(r);
  for (bool& f : d.flags) f = b(r);
  d.root_component = h(r);
  return d;
}

objects::DgnLsStroke read_stroke(DwgMergedReader& r) {
  objects::DgnLsStroke s;
  for (bool& f : s.flags) f = b(r);
  for (double& v : s.reals) v = bd(r);
  for (std::uint32_t& v : s.values) v = ul(r);
  return s;
}

// Leaves the symbol handle unset; the point component fills it in after all references have been
// read.
objects::DgnLsSymbolReference read_symbol_reference(DwgMergedReader& r) {
  objects::DgnLsSymbolReference s;
  for (bool& f : s.flags) f = b(r);
  for (std::uint32_t& v : s.values) v = ul(r);
  for (double& v : s.reals) v = bd(r);
  s.last_value = ul(r);
  return s;
}

objects::DgnLsComponentData read_component_data(DwgMergedReader& r, std::int32_t component_type) {
  switch (component_type) {
    case 1: {
      objects::DgnLsSymbolComponent s;
      s.first_real = bd(r);
      s.second_real = bd(r);
      s.first_flag = b(r);
      s.second_flag = b(r);
      s.symbol = h(r);
      return {s};
    }
    case 2: {
      objects::DgnLsCompoundComponent c;
      const std::int64_t count = r.read_array_count();
      reserve_items(r, c.entries, count, kLeastCompoundEntry);
      // All offsets are read first, each with an empty handle as placeholder, and the handles
      // follow in a second pass.
      for (std::int64_t i = 0; i < count && !r.any_error(); ++i) c.entries.push_back({kNoHandle, bd(r)});
      // Walks the entries actually read rather than the count, so a list cut short by an error
      // asks for no more handles than it has entries.
      for (auto& e : c.entries) e.component = h(r);
      return {std::move(c)};
    }
    case 3: return {objects::DgnLsStrokePatternComponent{read_dgn_ls_stroke_pattern(r)}};
    case 4: {
      objects::DgnLsPointComponent p;
      const std::int64_t count = r.read_array_count();
      reserve_items(r, p.symbols, count, kLeastSymbolReference);
      for (std::int64_t i = 0; i < count && !r.any_error(); ++i) p.symbols.push_back(read_symbol_reference(r));
      // The stroke pattern's handle is stored before the symbol handles. That is why the symbols
      // cannot be completed inside the loop above.
      p.stroke_pattern = h(r);
      for (auto& s : p.symbols) s.symbol = h(r);
      return {std::move(p)};
    }
    // Reached by type 6 alone, because read_dgn_line_style_data lets only 1, 2, 3, 4 and 6
    // through. Another type admitted there without a case here would be read with this layout.
    default: {
      objects::DgnLsInternalComponent c;
      c.pattern = read_dgn_ls_stroke_pattern(r);
      c.first_value = ul(r);
      c.second_value = ul(r);
      c.flag = b(r);
      c.third_value = ul(r);
      return {std::move(c)};
    }
  }
}

}  // namespace

objects::DgnLsStrokePattern read_dgn_ls_stroke_pattern(DwgMergedReader& r) {
  objects::DgnLsStrokePattern p;
  p.first_flag = b(r);
  p.second_flag = b(r);
  p.value = ul(r);
  p.first_real = bd(r);
  p.second_real = bd(r);
  const bool high = b(r);
  const bool low = b(r);
  // The higher bit is stored first: true then false gives 2, both true give 3.
  p.stroke_flags = static_cast<std::uint8_t>((high ? 2 : 0) | (low ? 1 : 0));
  const std::int64_t count = r.read_array_count();
  reserve_items(r, p.strokes, count, kLeastStroke);
  for (std::int64_t i = 0; i < count && !r.any_error(); ++i) p.strokes.push_back(read_stroke(r));
  return p;
}

std::optional<DgnLineStyleRecord> read_dgn_line_style_data(DwgMergedReader& r, std::string_view class_name) {
  // The head is read before the class name is looked at because both record kinds begin with it.
  Head head = read_head(r);
  if (is_definition_name(class_name)) return read_definition(r, std::move(head));
  const std::int32_t type = head.component_type;
  // Checked before the component's own fields, so a type with no layout consumes the head and
  // nothing more.
  if (type != 1 && type != 2 && type != 3 && type != 4 && type != 6) return std::nullopt;
  objects::DgnLsComponent c;
  c.name = std::move(head.text);
  c.value = head.value;
  c.identifier = head.identifier;
  c.real = bd(r);
  // With fewer than 8 bits left the byte keeps its default, and reading goes on to the component
  // data.
  if (r.main().require_bits(8)) c.byte = r.main().read_byte();
  c.data = read_component_data(r, type);
  return c;
}

}  // namespace drevanto::io::dwg
