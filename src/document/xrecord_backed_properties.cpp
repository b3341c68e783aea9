#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/closing_passes.hpp"
#include "objects/all.hpp"

namespace drevanto::document {
namespace {

bool same_ascii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

constexpr std::array<std::string_view, 7> kChannels{"DIFFUSE", "SPECULAR", "REFLECTION", "OPACITY",
                                                    "BUMP",    "REFRACTION", "NORMAL"};

objects::MaterialMap* channel_map(objects::Material& m, std::size_t channel) {
  switch (channel) {
    case 0: return &m.diffuse_map;
    case 1: return &m.specular_map;
    case 2: return &m.reflection_map;
    case 3: return &m.opacity_map;
    case 4: return &m.bump_map;
    case 5: return &m.refraction_map;
    case 6: return &m.normal_map;
    default: return nullptr;
  }
}

const objects::XRecord* entry_xrecord(const CadDocument& doc, const objects::Dictionary& d,
                                      std::string_view name) {
  for (const auto& e : d.entries)
    if (same_ascii(e.name, name)) return doc.get_object_as<objects::XRecord>(e.handle);
  return nullptr;
}

// The two colours of a checker texture, when the xrecord describes one completely.
std::optional<objects::MaterialTexture> checker_texture(const objects::XRecord& x) {
  using K = objects::XRecordValueKind;
  bool checker = false;
  for (const auto& e : x.entries)
    if (e.code == 301 && e.kind == K::Text && same_ascii(e.text, "checker")) checker = true;
  if (!checker) return std::nullopt;
  int slot = 0;
  std::array<std::optional<std::int32_t>, 2> colours;
  for (const auto& e : x.entries) {
    if (e.code == 300 && e.kind == K::Text) {
      if (same_ascii(e.text, "map1")) slot = 1;
      else if (same_ascii(e.text, "map2")) slot = 2;
      else if (same_ascii(e.text, "mapper")) slot = 0;
    } else if (e.code == 420 && (e.kind == K::Byte || e.kind == K::Int16 || e.kind == K::Int32) && slot != 0) {
      colours[static_cast<std::size_t>(slot - 1)] = static_cast<std::int32_t>(e.integer);
    }
  }
  if (!colours[0] || !colours[1]) return std::nullopt;
  objects::MaterialTexture t;
  t.more_mut().color_1 = {1, 1.0, static_cast<std::uint32_t>(*colours[0])};
  t.more_mut().color_2 = {1, 1.0, static_cast<std::uint32_t>(*colours[1])};
  return t;
}

}  // namespace

void resolve_xrecord_backed_properties(CadDocument& doc) {
  using K = objects::XRecordValueKind;
  std::map<Handle, std::vector<objects::XRecordEntry>> advanced;
  std::map<std::pair<Handle, std::size_t>, objects::MaterialTexture> checkers;
  for (const auto& [h, box] : doc.objects) {
    const auto* d = box.as<objects::Dictionary>();
    if (d == nullptr) continue;
    for (const auto& e : d->entries) {
      if (!same_ascii(e.name, "advmaterial")) continue;
      if (const auto* x = doc.get_object_as<objects::XRecord>(e.handle)) advanced[d->handle] = x->entries;
      break;
    }
    for (std::size_t c = 0; c < kChannels.size(); ++c)
      if (const auto* x = entry_xrecord(doc, *d, kChannels[c]))
        if (auto t = checker_texture(*x)) checkers[{d->handle, c}] = std::move(*t);
  }
  if (advanced.empty() && checkers.empty()) return;
  for (auto& [h, box] : doc.objects) {
    auto* m = box.as<objects::Material>();
    if (m == nullptr || !m->xdictionary_handle) continue;
    const Handle x = *m->xdictionary_handle;
    if (const auto it = advanced.find(x); it != advanced.end()) {
      m->advanced_data = true;
      for (const auto& e : it->second) {
        const bool i16 = e.kind == K::Int16, real = e.kind == K::Double, flag = e.kind == K::Bool;
        switch (e.code) {
          case 270: if (i16) m->luminance_mode = static_cast<std::int16_t>(e.integer); break;
          case 272: if (i16) m->global_illumination = static_cast<std::int16_t>(e.integer); break;
          case 273: if (i16) m->final_gather = static_cast<std::int16_t>(e.integer); break;
          case 290: if (flag) m->two_sided = e.integer != 0 ? 1 : 0; break;
          case 293: if (flag) m->anonymous = e.integer != 0 ? 1 : 0; break;
          case 460: if (real) m->color_bleed_scale = e.real / 100.0; break;
          case 461: if (real) m->indirect_bump_scale = e.real / 100.0; break;
          case 462: if (real) m->reflectance_scale = e.real / 100.0; break;
          case 463: if (real) m->transmittance_scale = e.real / 100.0; break;
          case 464: if (real) m->luminance = e.real; break;
          default: break;
        }
      }
    }
    for (std::size_t c = 0; c < kChannels.size(); ++c)
      if (const auto it = checkers.find({x, c}); it != checkers.end()) {
        objects::MaterialMap* map = channel_map(*m, c);
        map->source = 2;
        map->texture = it->second;
      }
  }
}

}  // namespace drevanto::document
