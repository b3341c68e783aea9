#include <charconv>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "document/cad_document.hpp"
#include "tables/table_key.hpp"

namespace drevanto::document {

namespace {

using RenamePairs = std::vector<std::pair<std::string, std::string>>;
using RenameMap = std::unordered_map<std::string, std::string>;

std::string upper_hex(Handle h) {
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, h, 16);
  std::string out(buf, end);
  for (char& c : out)
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// The first free key of U, U NUL H, U NUL H-1, ... (H in hexadecimal, 0 for the handle 0).
std::string fresh_key(const std::string& upper, Handle handle, const std::unordered_set<std::string>& taken) {
  if (!taken.contains(upper)) return upper;
  std::string base = upper;
  base.push_back('\0');
  base += upper_hex(handle);
  std::string candidate = base;
  for (std::uint64_t m = 1; taken.contains(candidate); ++m) candidate = base + "-" + std::to_string(m);
  return candidate;
}

// Re-keys the stale records in place of their old keys, keeping every position.
template <typename Table>
RenamePairs rekey(Table& table) {
  RenamePairs pairs;
  std::vector<std::size_t> stale;
  for (std::size_t i = 0; i < table.entries.size(); ++i) {
    const auto& [key, record] = table.entries.entry_at(i);
    if (!tables::key_matches_name(key, tables::table_key(record.name))) stale.push_back(i);
  }
  if (stale.empty()) return pairs;

  std::unordered_set<std::string> taken;
  std::vector<std::pair<std::string, typename Table::Entries::value_type::second_type>> rebuilt;
  rebuilt.reserve(table.entries.size());
  for (auto& [key, record] : table.entries) {
    taken.insert(key);
    rebuilt.emplace_back(key, std::move(record));
  }
  for (const std::size_t p : stale) {
    auto& [key, record] = rebuilt[p];
    taken.erase(key);
    std::string renewed = fresh_key(tables::table_key(record.name), record.handle, taken);
    taken.insert(renewed);
    pairs.emplace_back(std::exchange(key, std::move(renewed)), record.name);
  }
  table.entries.clear();
  table.entries.reserve(rebuilt.size());
  for (auto& [key, record] : rebuilt) table.entries.insert(std::move(key), std::move(record));
  return pairs;
}

// Old name key to the record's current name, for the names that no longer name a record.
template <typename Table>
RenameMap collect_renames(const RenamePairs& pairs, const Table& table) {
  RenameMap map;
  for (const auto& [old_key, name] : pairs) {
    const std::string prefix = old_key.substr(0, old_key.find('\0'));
    if (table.entries.contains(tables::table_key(prefix))) continue;
    if (tables::table_key(name) == prefix) continue;
    map.insert_or_assign(prefix, name);
  }
  return map;
}

const std::string* renamed(const RenameMap& map, std::string_view name) {
  if (map.empty()) return nullptr;
  auto it = map.find(tables::table_key(name));
  return it == map.end() ? nullptr : &it->second;
}

void follow(const RenameMap& map, std::string& name) {
  if (const std::string* to = renamed(map, name)) name = *to;
}

}  // namespace

std::size_t CadDocument::resync_table_keys() {
  const RenamePairs layer_pairs = rekey(layers);
  const RenamePairs line_type_pairs = rekey(line_types);
  const RenamePairs text_style_pairs = rekey(text_styles);
  std::size_t n = layer_pairs.size() + line_type_pairs.size() + text_style_pairs.size();
  n += rekey(dim_styles).size();
  n += rekey(app_ids).size();
  n += rekey(views).size();
  n += rekey(vports).size();
  n += rekey(ucss).size();
  n += rekey(vx_table_records).size();
  n += rekey(block_records).size();
  if (n == 0) return 0;

  const RenameMap layer_map = collect_renames(layer_pairs, layers);
  const RenameMap line_type_map = collect_renames(line_type_pairs, line_types);
  const RenameMap text_style_map = collect_renames(text_style_pairs, text_styles);

  follow(layer_map, header.clayer);
  follow(line_type_map, header.celtype);
  follow(text_style_map, header.textstyle);

  if (!layer_map.empty() || !line_type_map.empty()) {
    // One text for each new name, shared by the entities renamed to it.
    std::unordered_map<const std::string*, SharedName> new_names;
    const auto shared = [&](const std::string* name) -> const SharedName& {
      auto [it, fresh] = new_names.try_emplace(name);
      if (fresh) it->second = *name;
      return it->second;
    };
    for (EntityPtr& slot : entities) {
      if (slot == nullptr) continue;
      const std::string* layer = renamed(layer_map, slot->common().layer);
      const std::string* line_type = renamed(line_type_map, slot->common().linetype);
      if (layer == nullptr && line_type == nullptr) continue;
      entities::EntityCommon& c = entities::make_writable(slot).common_mut();
      if (layer != nullptr) c.layer = shared(layer);
      if (line_type != nullptr) c.linetype = shared(line_type);
    }
  }

  if (!line_type_map.empty())
    for (auto& [key, layer] : layers) follow(line_type_map, layer.line_type);
  return n;
}

}  // namespace drevanto::document
