/*
 * Rebuilds MTEXT backgrounds and hatch gradients from the extended data and xrecords that carry
 * them in an older layout. Both public functions work in two passes: the first walks the entities
 * without changing them and collects handles with decoded settings, the second looks an entity up
 * again by its handle and writes the fields. The helpers only decode, and answer with an empty
 * optional when the needed data is absent. An entity that already has background flags or an
 * enabled gradient is left as it is.
 */
#include "document/roundtrip_recovery.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/cad_document.hpp"
#include "entities/all_entities.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/objects/xrecord.hpp"
#include "notification/notification.hpp"
#include "objects/all.hpp"

namespace drevanto::document {

namespace {

using xdata::XDataKind;
using xdata::XDataValue;

// Gives null both for a null entity and for one of another kind, so callers need a single test.
// The static_cast relies on the kind comparison before it.
template <class T>
const T* recovery_target(const entities::Entity* e) {
  return e != nullptr && e->kind() == T::kKind ? static_cast<const T*>(e) : nullptr;
}
template <class T>
T* recovery_target_mut(entities::Entity* e) {
  return e != nullptr && e->kind() == T::kKind ? static_cast<T*>(e) : nullptr;
}

// When an application name occurs more than once, the first record wins. The result points into
// the entity's own records, so it must not be kept across a change to them.
const xdata::ExtendedDataRecord* first_record_of(const entities::EntityCommon& c, std::string_view app) {
  for (const auto& r : c.xdata().records)
    if (eq_ignore_ascii_case(r.application_name, app)) return &r;
  return nullptr;
}

// The colour code of the background: top byte 0xC0 by layer, 0xC1 by block, 0xC3 an index in
// the low byte (0 meaning by block), anything else a true colour in the low 24 bits.
Color roundtrip_background_color(std::uint32_t code) {
  switch (code >> 24) {
    case 0xC0: return Color::by_layer();
    case 0xC1: return Color::by_block();
    case 0xC3: {
      const auto index = static_cast<std::uint8_t>(code & 0xFF);
      return index == 0 ? Color::by_block() : Color::index(index);
    }
    default:
      // The narrowing casts drop the higher bits: 0xC2FF8000 gives red 0xFF, green 0x80 and blue
      // 0x00.
      return Color::true_color(static_cast<std::uint8_t>(code >> 16), static_cast<std::uint8_t>(code >> 8),
                               static_cast<std::uint8_t>(code));
  }
}

// The defaults hold for a setting whose key is missing; flags left at 0 mean that there is no
// background to restore.
struct MTextBackground {
  double scale = 1.0;
  Color color = Color::by_layer();
  std::int32_t flags = 0;
  std::int32_t transparency = 0;
};

std::optional<MTextBackground> mtext_background_of(const entities::MText& m) {
  const auto* rec = first_record_of(m.common, "ACAD");
  if (rec == nullptr || rec->values.empty()) return std::nullopt;
  const auto& v = rec->values;
  std::size_t i = 0;
  while (i < v.size() && !(v[i].kind() == XDataKind::String && v[i].text() == "ACAD_MTEXT_BBRT")) ++i;
  // The marker, one key and one value make three entries; with fewer there is no pair to read.
  if (i >= v.size() || v.size() - i < 3) return std::nullopt;
  MTextBackground bg;
  // Reads Int16 keys with the value after them: 91, 1, 46, 1.5 gives flags 1 and scale 1.5,
  // provided that 91 and 46 are Int16, 1 is Int32 and 1.5 is a real. The bound k + 1 keeps the
  // value inside the list.
  for (std::size_t k = i + 1; k + 1 < v.size();) {
    const XDataValue& key = v[k];
    if (key.kind() == XDataKind::String && key.text() == "ACAD_MTEXT_BERT") break;
    // An entry that cannot be a key is stepped over singly, so the walk can fall back into step
    // with the keys.
    if (key.kind() != XDataKind::Int16) {
      ++k;
      continue;
    }
    const XDataValue& value = v[k + 1];
    const bool int32 = value.kind() == XDataKind::Int32;
    switch (key.int16_value()) {
      case 46:
        if (value.kind() == XDataKind::Real) bg.scale = value.real_value();
        break;
      case 64:
        if (int32) bg.color = roundtrip_background_color(static_cast<std::uint32_t>(value.int32_value()));
        break;
      case 91:
        if (int32) bg.flags = value.int32_value();
        break;
      case 442:
        if (int32) bg.transparency = value.int32_value();
        break;
      default: break;
    }
    // An unknown key, or one whose value has the wrong kind, still takes its value along;
    // otherwise an Int16 value would be read as the next key.
    k += 2;
  }
  if (bg.flags == 0) return std::nullopt;
  return bg;
}

constexpr std::array<std::string_view, 9> kGradientNames{"SPHERICAL",    "HEMISPHERICAL",    "CURVED",
                                                         "CYLINDER",     "INVSPHERICAL",     "INVHEMISPHERICAL",
                                                         "INVCURVED",    "INVCYLINDER",      "LINEAR"};
// Indexed by the number at the head of the xrecord's data, from 123.
constexpr std::array<std::string_view, 9> kGradientByNumber{"LINEAR",        "CYLINDER",     "INVCYLINDER",
                                                            "SPHERICAL",     "HEMISPHERICAL", "CURVED",
                                                            "INVSPHERICAL",  "INVHEMISPHERICAL", "INVCURVED"};

// Looks for a gradient name inside raw bytes first, then for a number at their head, and falls
// back to "LINEAR". Unprintable bytes become spaces and letters upper case, so a name is found at
// any offset and in any case.
std::string gradient_name_from(const std::vector<std::uint8_t>& data) {
  std::string text(data.size(), ' ');
  for (std::size_t i = 0; i < data.size(); ++i) {
    const std::uint8_t b = data[i];
    if (b >= 32 && b <= 126) text[i] = static_cast<char>(b >= 'a' && b <= 'z' ? b - 'a' + 'A' : b);
  }
  std::string_view best;
  // The longest match has to win because names contain one another: "INVCYLINDER" also contains
  // "CYLINDER", and taking the shorter one would lose the inversion.
  for (const std::string_view name : kGradientNames)
    if (name.size() > best.size() && text.find(name) != std::string::npos) best = name;
  if (!best.empty()) return std::string(best);
  if (data.size() >= 4) {
    // Puts the first four bytes together with the lowest byte first. 7D 00 00 00 gives 125, which
    // picks entry 2, "INVCYLINDER".
    const std::uint32_t n = static_cast<std::uint32_t>(data[0]) | (static_cast<std::uint32_t>(data[1]) << 8) |
                            (static_cast<std::uint32_t>(data[2]) << 16) | (static_cast<std::uint32_t>(data[3]) << 24);
    if (n >= 123 && n <= 131) return std::string(kGradientByNumber[n - 123]);
  }
  return "LINEAR";
}

// Takes the first Int16 of the record and keeps its low byte. A record without an Int16 counts as
// no colour, just as a missing record does.
std::optional<std::uint8_t> gradient_index(const entities::EntityCommon& c, std::string_view app) {
  const auto* rec = first_record_of(c, app);
  if (rec == nullptr) return std::nullopt;
  for (const auto& v : rec->values)
    if (v.kind() == XDataKind::Int16) return static_cast<std::uint8_t>(static_cast<std::uint16_t>(v.int16_value()) & 0xFF);
  return std::nullopt;
}

struct RecoveredGradient {
  std::uint8_t first = 0;
  std::uint8_t second = 0;
  std::string name;
};

// Demands both colour records and an extension dictionary with a round-trip entry before a solid
// hatch counts as a gradient, so an ordinary solid fill stays solid.
std::optional<RecoveredGradient> gradient_of(const document::CadDocument& doc, const entities::Hatch& h) {
  if (h.gradient_enabled || !h.solid_fill || h.common.xdata().records.empty()) return std::nullopt;
  const auto first = gradient_index(h.common, "GradientColor1ACI");
  const auto second = gradient_index(h.common, "GradientColor2ACI");
  if (!first || !second || !h.common.xdictionary_handle()) return std::nullopt;
  const auto* dict = doc.get_object_as<objects::Dictionary>(*h.common.xdictionary_handle());
  if (dict == nullptr) return std::nullopt;
  constexpr std::string_view kPrefix = "ACAD_XREC_ROUNDTRIP";
  // The first entry whose name starts with the prefix decides, whatever follows the prefix. If its
  // handle leads to no xrecord, the gradient is still recovered, as "LINEAR".
  for (const auto& e : dict->entries) {
    if (e.name.size() < kPrefix.size() || !eq_ignore_ascii_case(std::string_view(e.name).substr(0, kPrefix.size()), kPrefix))
      continue;
    const auto* x = doc.get_object_as<objects::XRecord>(e.handle);
    return RecoveredGradient{*first, *second, x != nullptr ? gradient_name_from(io::dwg::xrecord_data_block(*x)) : "LINEAR"};
  }
  return std::nullopt;
}

Color gradient_color(std::uint8_t index) { return index == 0 ? Color::by_block() : Color::index(index); }

}  // namespace

void recover_mtext_bg_roundtrip(document::CadDocument& doc) {
  std::vector<std::pair<Handle, MTextBackground>> found;
  for (const auto& e : doc.entities) {
    const auto* m = recovery_target<entities::MText>(e.get());
    if (m == nullptr || m->background_fill_flags != 0) continue;
    if (auto bg = mtext_background_of(*m)) found.emplace_back(m->common.handle, *bg);
  }
  for (const auto& [h, bg] : found) {
    // The handle is resolved afresh and the kind tested again, because only the handle was kept
    // from the first pass.
    auto* m = doc.get_entity_mut(h);
    auto* mtext = recovery_target_mut<entities::MText>(m);
    if (mtext == nullptr) continue;
    mtext->background_fill_flags = static_cast<std::uint32_t>(bg.flags);
    mtext->background_scale = bg.scale;
    mtext->background_color = bg.color;
    mtext->background_transparency = static_cast<std::uint32_t>(bg.transparency);
  }
}

void recover_roundtrip_gradients(document::CadDocument& doc) {
  std::vector<std::pair<Handle, RecoveredGradient>> found;
  for (const auto& e : doc.entities) {
    const auto* h = recovery_target<entities::Hatch>(e.get());
    if (h == nullptr) continue;
    if (auto g = gradient_of(doc, *h)) found.emplace_back(h->common.handle, std::move(*g));
  }
  for (auto& [handle, g] : found) {
    auto* e = doc.get_entity_mut(handle);
    auto* hatch = recovery_target_mut<entities::Hatch>(e);
    if (hatch == nullptr) continue;
    hatch->gradient_enabled = true;
    // Equal indices mark a single-colour gradient, yet two stops are still written below, at 0.0
    // and 1.0.
    hatch->gradient_single_color = g.first == g.second;
    hatch->gradient_colors.clear();
    hatch->gradient_colors.push_back({std::nullopt, std::nullopt, 0.0, gradient_color(g.first)});
    hatch->gradient_colors.push_back({std::nullopt, std::nullopt, 1.0, gradient_color(g.second)});
    hatch->gradient_name = std::move(g.name);
  }
}

}  // namespace drevanto::document
