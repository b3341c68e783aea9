#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace drevanto::classes {

inline constexpr std::uint16_t kEntityClassId = 498;
inline constexpr std::uint16_t kObjectClassId = 499;
inline constexpr std::int16_t kFirstClassNumber = 500;

// One class entry of the drawing's class list (the CLASSES section).
struct DxfClass {
  std::string dxf_name;          // 1
  std::string cpp_class_name;    // 2
  std::string application_name;  // 3
  std::uint32_t instance_count = 0;  // 91
  std::uint32_t dwg_version = 0;
  std::uint32_t maintenance_version = 0;
  std::uint32_t extra1 = 0;
  std::uint32_t extra2 = 0;
  std::uint16_t proxy_flags = 0;  // 90
  std::int16_t class_number = 0;
  std::uint16_t item_class_id = kObjectClassId;
  bool was_a_proxy = false;   // 280
  bool is_an_entity = false;  // 281

  // Application "ObjectDBX Classes", an object class, every other number and flag 0.
  static DxfClass make(std::string dxf_name, std::string class_name);

  friend bool operator==(const DxfClass&, const DxfClass&) = default;
};

// The class list in order, indexed by the ASCII upper-cased DXF record name.
class DxfClassCollection {
 public:
  DxfClassCollection() = default;

  // Adds the class, or when its name is listed only takes over its instance count. A class number
  // below 500 becomes the list's length plus 500.
  void add_or_update(DxfClass cls);
  // Appends unchanged and indexes it, replacing an earlier mapping of the same name (DWG classes
  // section, where the file's numbers must stay).
  void push_preserving(DxfClass cls);
  bool contains(std::string_view dxf_name) const;
  const DxfClass* get(std::string_view dxf_name) const;
  DxfClass* get_mut(std::string_view dxf_name);
  // Adds every built-in class that is not listed yet, in table order.
  void update_defaults();

  const std::vector<DxfClass>& items() const { return items_; }
  std::vector<DxfClass>& items_mut() { return items_; }
  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  // A class number below 500 becomes the list's length plus 500.
  void number_new_class(DxfClass& cls) const;

  std::vector<DxfClass> items_;
  std::unordered_map<std::string, std::size_t> index_;
};

// The 260 built-in classes in table order, as `update_defaults` builds them (unnumbered).
std::vector<DxfClass> default_class_table();

}  // namespace drevanto::classes
