#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <span>
#include <vector>

#include "entities/entity.hpp"
#include "types/geometry.hpp"
#include "types/heap_optional.hpp"

namespace drevanto::entities {

struct LwVertex {
  // Object coordinates.
  Vector2 location;
  // Bulge of the segment that starts here; 0 is straight.
  double bulge = 0.0;
  double start_width = 0.0;
  double end_width = 0.0;
  std::int32_t id = 0;
  friend bool operator==(const LwVertex&, const LwVertex&) = default;
};

// The vertices of a light-weight polyline, kept as the record keeps them: the points, and a bulge,
// width or id array only once some vertex has one. Most polylines are bare points, and a vertex
// that repeats the previous one costs 4 bits in a DWG record, so a vertex costs 16 bytes, not 48.
// Each side array is empty or holds one entry per point. Elements read as `LwVertex` values.
class LwVertices {
 public:
  struct Widths {
    double start = 0.0;
    double end = 0.0;
    friend bool operator==(const Widths&, const Widths&) = default;
  };

  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = LwVertex;
    using difference_type = std::ptrdiff_t;
    using reference = LwVertex;
    using pointer = void;
    const_iterator() = default;
    const_iterator(const LwVertices* owner, std::size_t i) : owner_(owner), i_(i) {}
    LwVertex operator*() const { return (*owner_)[i_]; }
    LwVertex operator[](difference_type n) const { return (*owner_)[i_ + static_cast<std::size_t>(n)]; }
    const_iterator& operator++() { ++i_; return *this; }
    const_iterator operator++(int) { auto t = *this; ++i_; return t; }
    const_iterator& operator--() { --i_; return *this; }
    const_iterator operator--(int) { auto t = *this; --i_; return t; }
    const_iterator& operator+=(difference_type n) { i_ += static_cast<std::size_t>(n); return *this; }
    const_iterator& operator-=(difference_type n) { i_ -= static_cast<std::size_t>(n); return *this; }
    friend const_iterator operator+(const_iterator a, difference_type n) { return a += n; }
    friend const_iterator operator+(difference_type n, const_iterator a) { return a += n; }
    friend const_iterator operator-(const_iterator a, difference_type n) { return a -= n; }
    friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
      return static_cast<difference_type>(a.i_) - static_cast<difference_type>(b.i_);
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.i_ == b.i_; }
    friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.i_ <=> b.i_; }

   private:
    const LwVertices* owner_ = nullptr;
    std::size_t i_ = 0;
  };

  LwVertices() = default;
  LwVertices(std::initializer_list<LwVertex> vertices) {
    reserve(vertices.size());
    for (const LwVertex& v : vertices) push_back(v);
  }

  std::size_t size() const noexcept { return locations_.size(); }
  bool empty() const noexcept { return locations_.empty(); }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

  LwVertex operator[](std::size_t i) const {
    LwVertex v;
    v.location = locations_[i];
    if (!sides_) return v;
    if (!sides_->bulges.empty()) v.bulge = sides_->bulges[i];
    if (!sides_->widths.empty()) {
      v.start_width = sides_->widths[i].start;
      v.end_width = sides_->widths[i].end;
    }
    if (!sides_->ids.empty()) v.id = sides_->ids[i];
    return v;
  }
  LwVertex back() const { return (*this)[size() - 1]; }

  void reserve(std::size_t n) { locations_.reserve(n); }
  // `n` points at the origin, with the side arrays dropped: a reader fills the points, then the
  // arrays the record has.
  void assign_points(std::size_t n) {
    locations_.assign(n, Vector2{});
    sides_ = std::nullopt;
  }
  void push_back(const LwVertex& v) {
    locations_.push_back(v.location);
    const std::size_t i = size() - 1;
    if (sides_) {
      if (!sides_->bulges.empty()) sides_->bulges.push_back(0.0);
      if (!sides_->widths.empty()) sides_->widths.push_back({});
      if (!sides_->ids.empty()) sides_->ids.push_back(0);
    }
    set_bulge(i, v.bulge);
    set_start_width(i, v.start_width);
    set_end_width(i, v.end_width);
    set_id(i, v.id);
  }
  void clear() noexcept {
    locations_.clear();
    sides_ = std::nullopt;
  }

  std::span<Vector2> locations() noexcept { return locations_; }
  std::span<const Vector2> locations() const noexcept { return locations_; }
  Vector2& location(std::size_t i) { return locations_[i]; }
  const Vector2& location(std::size_t i) const { return locations_[i]; }

  // Setting a vertex's first bulge, width or id gives every vertex its entry.
  void set_bulge(std::size_t i, double bulge) {
    if (is_plain_zero(bulge) && (!sides_ || sides_->bulges.empty())) return;
    std::vector<double>& bulges = sides().bulges;
    if (bulges.empty()) bulges.assign(size(), 0.0);
    bulges[i] = bulge;
  }
  void set_start_width(std::size_t i, double width) {
    if (is_plain_zero(width) && (!sides_ || sides_->widths.empty())) return;
    widths()[i].start = width;
  }
  void set_end_width(std::size_t i, double width) {
    if (is_plain_zero(width) && (!sides_ || sides_->widths.empty())) return;
    widths()[i].end = width;
  }
  void set_id(std::size_t i, std::int32_t id) {
    if (id == 0 && (!sides_ || sides_->ids.empty())) return;
    std::vector<std::int32_t>& ids = sides().ids;
    if (ids.empty()) ids.assign(size(), 0);
    ids[i] = id;
  }
  // A mirror turns every arc the other way (a straight segment's 0.0 becomes -0.0).
  void negate_bulges() {
    std::vector<double>& bulges = sides().bulges;
    if (bulges.empty()) bulges.assign(size(), 0.0);
    for (double& b : bulges) b = -b;
  }

  friend bool operator==(const LwVertices& a, const LwVertices& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!(a[i] == b[i])) return false;
    return true;
  }

 private:
  // Each empty, or one entry per point.
  struct Sides {
    std::vector<double> bulges;
    std::vector<Widths> widths;
    std::vector<std::int32_t> ids;
  };

  // -0.0 is kept: it writes differently from 0.0.
  static bool is_plain_zero(double v) { return v == 0.0 && !std::signbit(v); }
  Sides& sides() { return sides_.value_or_emplace(); }
  std::vector<Widths>& widths() {
    std::vector<Widths>& widths = sides().widths;
    if (widths.empty()) widths.assign(size(), Widths{});
    return widths;
  }

  std::vector<Vector2> locations_;
  // Behind one pointer: a polyline of bare points pays 8 bytes for the arrays it does not have.
  HeapOptional<Sides> sides_;
};
static_assert(sizeof(LwVertices) <= 32);

struct LwPolyline final : EntityKind<LwPolyline, EntityType::LwPolyline> {
  EntityCommon common;
  LwVertices vertices;
  double constant_width = 0.0;
  double elevation = 0.0;
  double thickness = 0.0;
  Vector3 normal = Vector3::unit_z();
  bool closed = false;
  bool linetype_generation = false;

  std::string_view type_name() const override { return "LWPOLYLINE"; }
};

}  // namespace drevanto::entities
