/*
 * Holds each view representation object as a plain value: public fields with defaults and
 * member-wise equality, without any decoding or checking. A ViewRep contains its sketches, object
 * paths and optional block path, while handles only name other objects by value. ViewRep and
 * ViewRepModelSpaceSource share the GUID type. The sketch is the one type laid out for size, with
 * compact arrays and its curve fields kept apart.
 */
#pragma once
// View representations of model documentation: source managers, standards, orientations,
// section definitions, model-space selection sets, the view representation itself and its
// model-space source. Many fields are kept by position: they are carried as read.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "types/compact_array.hpp"
#include "types/geometry.hpp"
#include "types/handle.hpp"
#include "types/heap_optional.hpp"

namespace drevanto::objects {

// 128 bits split as 32, 16, 16 and eight single bytes. The first three are numbers, so their byte
// order matters when they are read or written, while data4 is a plain byte sequence. The default
// is all zeros.
struct ClassObjectGuid {
  std::uint32_t data1 = 0;
  std::uint16_t data2 = 0;
  std::uint16_t data3 = 0;
  std::array<std::uint8_t, 8> data4{};
  friend bool operator==(const ClassObjectGuid&, const ClassObjectGuid&) = default;
};

struct ViewRepSourceManager {
  static constexpr std::string_view kDxfName = "ACDBVIEWREPSOURCEMGR";
  bool flag = false;
  Handle handle = 0;
  std::int32_t value = 0;
  friend bool operator==(const ViewRepSourceManager&, const ViewRepSourceManager&) = default;
};

struct ViewRepStandard {
  static constexpr std::string_view kDxfName = "ACDBVIEWREPSTANDARD";
  // The array type fixes the count at six, and the braces zero them.
  std::array<std::int32_t, 6> values{};
  friend bool operator==(const ViewRepStandard&, const ViewRepStandard&) = default;
};

// Has no fields, so two of these always compare equal: equality can't tell one object from
// another.
struct ViewRepOrientationDef {
  static constexpr std::string_view kDxfName = "ACDBVIEWREPORIENTATIONDEF";
  friend bool operator==(const ViewRepOrientationDef&, const ViewRepOrientationDef&) = default;
};

struct ViewRepOrientation {
  static constexpr std::string_view kDxfName = "ACDBVIEWREPORIENTATION";
  // Nothing here requires the three vectors to be of unit length or at right angles to each other.
  Vector3 first_vector;
  Vector3 second_vector;
  Vector3 third_vector;
  friend bool operator==(const ViewRepOrientation&, const ViewRepOrientation&) = default;
};

struct ViewRepSectionDefinition {
  static constexpr std::string_view kDxfName = "ACDBVIEWREPSECTIONDEFINITION";
  // The names number the integers alone: real_value stands between the first and the second.
  std::int32_t first_value = 0;
  double real_value = 0.0;
  std::int32_t second_value = 0;
  std::int32_t third_value = 0;
  friend bool operator==(const ViewRepSectionDefinition&, const ViewRepSectionDefinition&) = default;
};

struct ModelSpaceViewSelectionSet {
  static constexpr std::string_view kDxfName = "ACDBSYMODELSPACEVIEWSELSET";
  std::int32_t class_version = 0;
  // Order and repeats are kept, and both count in the comparison.
  std::vector<Handle> handles;
  friend bool operator==(const ModelSpaceViewSelectionSet&, const ModelSpaceViewSelectionSet&) = default;
};

struct ViewRepSketchReference {
  Handle handle = 0;
  bool flag = false;
  friend bool operator==(const ViewRepSketchReference&, const ViewRepSketchReference&) = default;
};

// A list of the curve geometry with the two values stored beside its count.
template <typename T>
struct ViewRepCurveList {
  // The extras take part in equality, so lists with the same items can still differ. The count is
  // not a member; it is items.size() and can't disagree with the items.
  std::int32_t first_extra = 0;
  std::int32_t second_extra = 0;
  std::vector<T> items;
  friend bool operator==(const ViewRepCurveList&, const ViewRepCurveList&) = default;
};

// The fields of a curve sketch (kind 42): most sketches are lines and arcs and leave them out.
struct ViewRepSketchCurve {
  bool curve_first_flag = false;
  bool curve_second_flag = false;
  std::uint16_t degree = 0;
  double curve_real = 0.0;
  // The list sizes are not checked against the degree. By the usual B-spline rule, 4 control
  // points of degree 3 go with 4 + 3 + 1 = 8 knots.
  ViewRepCurveList<double> knots;
  ViewRepCurveList<double> weights;
  ViewRepCurveList<Vector3> control_points;
  friend bool operator==(const ViewRepSketchCurve&, const ViewRepSketchCurve&) = default;
};

// Compact: a sketch of no references and no geometry is a dozen bits, and a view may hold
// millions of them.
struct ViewRepSketch {
  std::int32_t first_value = 0;
  std::int32_t second_value = 0;
  CompactArray<ViewRepSketchReference> references;
  std::int32_t third_value = 0;
  // Change this together with points, reals and curve. Equality compares all of them whatever the
  // kind, so a sketch turned from kind 11 to 19 with its four reals left in place differs from a
  // fresh one of kind 19.
  std::int32_t geometry_kind = 0;
  // Side by side, the two flags can share one padded slot; placed apart, each could bring padding
  // of its own and push the size past the limit below.
  bool flag = false;
  bool trailing_flag = false;
  // Kind 11: three points and four reals; 19 and 23: two points; 42: the curve fields.
  CompactArray<Vector3> points;
  CompactArray<double> reals;
  HeapOptional<ViewRepSketchCurve> curve;
  friend bool operator==(const ViewRepSketch&, const ViewRepSketch&) = default;
};
// At 56 bytes each, a million sketches take 56 MB before any heap parts, so a field added here has
// to fit the padding or move out of line.
static_assert(sizeof(ViewRepSketch) <= 56, "a sketch stays a few words: a view may hold millions");

struct ViewRepObjectPath {
  std::string name;
  // A stored count of 3 goes with 4 handles here, so the count to write is size() - 1, which has a
  // meaning only when the list isn't empty.
  std::vector<Handle> handles;  // one more than the stored count
  friend bool operator==(const ViewRepObjectPath&, const ViewRepObjectPath&) = default;
};

struct ViewRepBlockPathEntry {
  std::uint8_t first_byte = 0;
  std::uint8_t second_byte = 0;
  Handle handle = 0;
  friend bool operator==(const ViewRepBlockPathEntry&, const ViewRepBlockPathEntry&) = default;
};

struct ViewRepBlockPath {
  std::string name;
  std::int32_t value = 0;
  std::vector<ViewRepBlockPathEntry> entries;
  friend bool operator==(const ViewRepBlockPath&, const ViewRepBlockPath&) = default;
};

// Declaration order carries the meaning of the fields named by position, so a new field should not
// be slipped between them without checking the code that fills them.
struct ViewRep {
  static constexpr std::string_view kDxfName = "ACDBVIEWREP";
  std::array<std::int32_t, 5> header_values{};
  std::string name;
  std::array<std::int32_t, 2> header_pair{};
  std::string second_name;
  std::uint64_t first_id = 0;
  bool first_flag = false;
  std::int32_t middle_value = 0;
  std::uint64_t second_id = 0;
  ClassObjectGuid guid;
  std::uint8_t byte_value = 0;
  std::array<double, 16> view_values{};
  std::int32_t post_view_value = 0;
  std::uint64_t third_id = 0;
  std::array<std::int32_t, 2> post_view_pair{};
  std::vector<ViewRepSketch> sketches;
  std::array<Handle, 7> handles{};
  std::array<double, 2> raw_reals{};
  double trailing_real = 0.0;
  Handle eighth_handle = 0;
  bool second_flag = false;
  std::uint16_t short_value = 0;
  std::array<Handle, 2> path_handles{};
  std::vector<ViewRepObjectPath> object_paths;
  // No handle and a handle of 0 are different states and compare unequal.
  std::optional<Handle> optional_handle;
  bool third_flag = false;
  // Counted after the seven in handles, the eighth and the two path handles. optional_handle is
  // left out of the count.
  Handle eleventh_handle = 0;
  std::int32_t tail_first = 0;
  std::int32_t tail_second = 0;
  std::uint64_t tail_first_id = 0;
  std::int32_t tail_third = 0;
  std::int32_t tail_fourth = 0;
  std::uint64_t tail_second_id = 0;
  // An absent path differs from a present one with an empty name and no entries.
  std::optional<ViewRepBlockPath> block_path;
  Handle last_handle = 0;
  // Doubles are compared with ==, unlike in table formats: 0.0 equals -0.0, and a view holding a
  // NaN is unequal even to its own copy.
  friend bool operator==(const ViewRep&, const ViewRep&) = default;
};

struct ViewRepModelSpaceSource {
  static constexpr std::string_view kDxfName = "ACDBVIEWREPMODELSPACESOURCE";
  bool flag = false;
  std::array<std::int32_t, 6> header_values{};
  // The same array type as ViewRep::view_values, so the two can be assigned or compared directly.
  std::array<double, 16> view_values{};
  std::int32_t first_long = 0;
  std::int32_t second_long = 0;
  Handle main_handle = 0;  // stored in the main stream
  ClassObjectGuid guid;
  Handle first_handle = 0;
  Handle second_handle = 0;
  std::int32_t third_long = 0;
  std::int32_t fourth_long = 0;
  Handle last_handle = 0;
  friend bool operator==(const ViewRepModelSpaceSource&, const ViewRepModelSpaceSource&) = default;
};

}  // namespace drevanto::objects
