#pragma once
#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "types/handle.hpp"

namespace drevanto::objects {

struct ProxyBody;

// The non-graphical object kinds, with their fixed tags.
enum class ObjectType : std::uint8_t {
#define X(tag, kind, dxf, type) kind = tag,
#include "objects/object_kinds.def"
#undef X
};

// The DXF record name the kind is written as ("PDFDEFINITION" stands for the underlay family).
std::string_view object_type_name(ObjectType t);

// Base of every object kind. Each kind is a final struct deriving from `ObjectKind`; dispatch is a
// switch on `kind()` with a static_cast (or `object_cast`).
class Object {
 public:
  virtual ~Object() = default;
  virtual std::unique_ptr<Object> clone() const = 0;

  ObjectType kind() const { return kind_; }

  Handle handle = kNoHandle;                // 5
  Handle owner = kNoHandle;                 // 330; kinds without an owner keep 0
  std::vector<Handle> reactors;             // 330 list
  std::optional<Handle> xdictionary_handle;  // 360
  // The record's own bits after its common data, kept for a kind releases 13 and 14 do not know
  // when the drawing is of those releases: a file of them carries such a record as a proxy.
  std::shared_ptr<const ProxyBody> filed_bits;

 protected:
  explicit Object(ObjectType k) : kind_(k) {}
  Object(const Object&) = default;
  Object& operator=(const Object&) = default;

 private:
  ObjectType kind_;
};

template <typename Derived, ObjectType K>
class ObjectKind : public Object {
 public:
  static constexpr ObjectType kKind = K;
  std::unique_ptr<Object> clone() const override {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }

 protected:
  ObjectKind() : Object(K) {}
};

template <typename T>
T* object_cast(Object* o) {
  return o != nullptr && o->kind() == T::kKind ? static_cast<T*>(o) : nullptr;
}
template <typename T>
const T* object_cast(const Object* o) {
  return o != nullptr && o->kind() == T::kKind ? static_cast<const T*>(o) : nullptr;
}

// An owned object with value semantics: copying the box clones the object, so copies never alias.
class ObjectBox {
 public:
  ObjectBox() = default;
  explicit ObjectBox(std::unique_ptr<Object> p) : p_(std::move(p)) {}
  template <typename T>
    requires std::derived_from<T, Object>
  ObjectBox(T value) : p_(std::make_unique<T>(std::move(value))) {}  // implicit by design
  ObjectBox(const ObjectBox& o) : p_(o.p_ ? o.p_->clone() : nullptr) {}
  ObjectBox& operator=(const ObjectBox& o) {
    if (this != &o) p_ = o.p_ ? o.p_->clone() : nullptr;
    return *this;
  }
  ObjectBox(ObjectBox&&) noexcept = default;
  ObjectBox& operator=(ObjectBox&&) noexcept = default;

  explicit operator bool() const { return p_ != nullptr; }
  Object* get() { return p_.get(); }
  const Object* get() const { return p_.get(); }
  Object* operator->() { return p_.get(); }
  const Object* operator->() const { return p_.get(); }
  Object& operator*() { return *p_; }
  const Object& operator*() const { return *p_; }

  template <typename T>
  T* as() {
    return object_cast<T>(p_.get());
  }
  template <typename T>
  const T* as() const {
    return object_cast<T>(p_.get());
  }

 private:
  std::unique_ptr<Object> p_;
};

}  // namespace drevanto::objects
