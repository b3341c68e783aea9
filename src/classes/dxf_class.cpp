/*
 * Keeps a drawing's class list as a vector in insertion order, with a hash map from the
 * upper-cased record name to a position in that vector. Functions that add a class write both
 * together and only append, so stored positions stay right. A class numbered below 500 gets its
 * number from the list's length at that moment, except where the file's numbers are preserved. The
 * built-in classes come from an included table and fill in the names a list lacks.
 */
#include "classes/dxf_class.hpp"

#include "tables/table_key.hpp"

namespace drevanto::classes {

namespace {

struct DefaultRow {
  const char* dxf_name;
  const char* class_name;
  const char* application;
  std::uint16_t proxy_flags;
  bool entity;
};

constexpr DefaultRow kDefaultRows[] = {
#define X(dxf, cls, app, flags, entity) {dxf, cls, app, flags, entity},
#include "classes/default_classes.def"
#undef X
};

// A row added to or removed from the table stops the build here until the count is changed too.
static_assert(std::size(kDefaultRows) == 260);

}  // namespace

DxfClass DxfClass::make(std::string dxf_name, std::string class_name) {
  DxfClass c;
  c.dxf_name = std::move(dxf_name);
  c.cpp_class_name = std::move(class_name);
  c.application_name = "ObjectDBX Classes";
  return c;
}

// Must run before the class is appended, because the length is the offset: an empty list gives
// 500, one of three entries gives 503. From 32,268 entries on, the result stays at 32767.
void DxfClassCollection::number_new_class(DxfClass& cls) const {
  if (cls.class_number < kFirstClassNumber) {
    // Saturate rather than wrap on an absurdly long list.
    const std::size_t n = items_.size() + static_cast<std::size_t>(kFirstClassNumber);
    cls.class_number = n > 32767 ? std::int16_t{32767} : static_cast<std::int16_t>(n);
  }
}

void DxfClassCollection::add_or_update(DxfClass cls) {
  std::string key = tables::ascii_upper(cls.dxf_name);
  if (auto it = index_.find(key); it != index_.end()) {
    items_[it->second].instance_count = cls.instance_count;
    return;
  }
  number_new_class(cls);
  index_[std::move(key)] = items_.size();
  items_.push_back(std::move(cls));
}

// Two classes of the same name both stay in the list, but lookups then find only the later one.
void DxfClassCollection::push_preserving(DxfClass cls) {
  index_[tables::ascii_upper(cls.dxf_name)] = items_.size();
  items_.push_back(std::move(cls));
}

bool DxfClassCollection::contains(std::string_view dxf_name) const {
  return index_.contains(tables::ascii_upper(dxf_name));
}

// The pointer goes into the vector, so a later append can leave it dangling.
const DxfClass* DxfClassCollection::get(std::string_view dxf_name) const {
  auto it = index_.find(tables::ascii_upper(dxf_name));
  return it == index_.end() ? nullptr : &items_[it->second];
}

DxfClass* DxfClassCollection::get_mut(std::string_view dxf_name) {
  auto it = index_.find(tables::ascii_upper(dxf_name));
  return it == index_.end() ? nullptr : &items_[it->second];
}

std::vector<DxfClass> default_class_table() {
  std::vector<DxfClass> out;
  out.reserve(std::size(kDefaultRows));
  for (const auto& row : kDefaultRows) {
    DxfClass c = DxfClass::make(row.dxf_name, row.class_name);
    c.application_name = row.application;
    c.proxy_flags = row.proxy_flags;
    if (row.entity) {
      c.is_an_entity = true;
      c.item_class_id = kEntityClassId;
    }
    const std::string_view name = row.dxf_name;
    if (name == "ACDBASSOCNETWORK" || name == "ACDBASSOCVARIABLE" || name == "ACDBASSOC2DCONSTRAINTGROUP") {
      c.dwg_version = 27;
      c.maintenance_version = 45;
    } else if (name == "ACDBASSOCGEOMDEPENDENCY" || name == "ACDBASSOCVALUEDEPENDENCY") {
      c.dwg_version = 27;
      c.maintenance_version = 29;
    }
    out.push_back(std::move(c));
  }
  return out;
}

void DxfClassCollection::update_defaults() {
  // Every new document starts from the built-in list: build it once, with its keys in table
  // order, and copy it (or what of it is missing).
  struct Defaults {
    // keys[i] points at the map's own key for list entry i. Moving an unordered_map does not move
    // its nodes, so the pointers stay valid when the lambda returns.
    DxfClassCollection list;
    std::vector<const std::string*> keys;
  };
  static const Defaults kDefaults = [] {
    Defaults d;
    d.list.items_.reserve(std::size(kDefaultRows));
    d.list.index_.reserve(std::size(kDefaultRows));
    for (auto& cls : default_class_table()) d.list.add_or_update(std::move(cls));
    d.keys.resize(d.list.items_.size());
    for (const auto& [key, at] : d.list.index_) d.keys[at] = &key;
    return d;
  }();
  if (items_.empty()) {
    *this = kDefaults.list;
    return;
  }
  const std::size_t total = items_.size() + kDefaults.keys.size();
  items_.reserve(total);
  index_.reserve(total);
  for (std::size_t i = 0; i < kDefaults.keys.size(); ++i) {
    const std::string& key = *kDefaults.keys[i];
    if (index_.contains(key)) continue;
    DxfClass copy = kDefaults.list.items_[i];
    // The copy carries its number from the built-in list; clearing it makes number_new_class count
    // from this list, so the first class added to a list of two gets 502.
    copy.class_number = 0;
    number_new_class(copy);
    index_.emplace(key, items_.size());
    items_.push_back(std::move(copy));
  }
}

}  // namespace drevanto::classes
