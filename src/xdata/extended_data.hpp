#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "types/geometry.hpp"
#include "types/handle.hpp"

namespace drevanto::xdata {

// The kinds of an extended-data value, each named after its DXF group code.
enum class XDataKind : std::uint8_t {
  String,             // 1000
  ControlString,      // 1002, "{" or "}"
  LayerName,          // 1003
  BinaryChunk,        // 1004
  Handle,             // 1005
  Point,              // 1010
  WorldPosition,      // 1011
  WorldDisplacement,  // 1012
  WorldDirection,     // 1013
  Real,               // 1040
  Distance,           // 1041
  ScaleFactor,        // 1042
  Int16,              // 1070
  Int32,              // 1071
};

// The DXF group code of a kind.
std::int32_t group_code(XDataKind kind);

// One extended-data value: a kind and its payload. Equal when of the same kind with equal payloads.
class XDataValue {
 public:
  static XDataValue string(std::string text) { return with_text(XDataKind::String, std::move(text)); }
  static XDataValue control(std::string brace) { return with_text(XDataKind::ControlString, std::move(brace)); }
  static XDataValue layer_name(std::string name) { return with_text(XDataKind::LayerName, std::move(name)); }
  static XDataValue binary(std::vector<std::uint8_t> bytes);
  static XDataValue handle(drevanto::Handle h);
  // `kind` must be one of the four point kinds; any other gives a plain point.
  static XDataValue point(const Vector3& p, XDataKind kind = XDataKind::Point);
  // `kind` must be Real, Distance or ScaleFactor; any other gives a plain real.
  static XDataValue real(double v, XDataKind kind = XDataKind::Real);
  static XDataValue int16(std::int16_t v);
  static XDataValue int32(std::int32_t v);

  XDataKind kind() const { return kind_; }
  std::int32_t code() const { return group_code(kind_); }

  // Payload accessors; each gives an empty/zero value for a kind that holds something else.
  // text(): String, ControlString, LayerName.
  std::string_view text() const;
  const std::vector<std::uint8_t>& bytes() const;
  drevanto::Handle handle_value() const;
  // The four point kinds.
  Vector3 point_value() const;
  // Real, Distance, ScaleFactor.
  double real_value() const;
  std::int16_t int16_value() const;
  std::int32_t int32_value() const;

  bool is_control(char brace) const;

  friend bool operator==(const XDataValue&, const XDataValue&) = default;

 private:
  explicit XDataValue(XDataKind k) : kind_(k) {}
  static XDataValue with_text(XDataKind k, std::string t) {
    XDataValue v(k);
    v.payload_ = std::move(t);
    return v;
  }

  // The handle, or the integer sign-extended; 0 for the other kinds.
  std::uint64_t number() const;

  // The payload of the value's kind only: a drawing holds tens of thousands of values, and one
  // member per payload made each 104 bytes.
  XDataKind kind_;
  std::variant<std::uint64_t, double, Vector3, std::string, std::vector<std::uint8_t>> payload_;
};
static_assert(sizeof(XDataValue) <= 48);

// One registered application's values; the name is compared byte for byte.
struct ExtendedDataRecord {
  std::string application_name;
  std::vector<XDataValue> values;

  friend bool operator==(const ExtendedDataRecord&, const ExtendedDataRecord&) = default;
};

// Extended-data bytes of one application that were kept undecoded.
struct RawXDataChunk {
  drevanto::Handle application = 0;
  std::vector<std::uint8_t> bytes;

  friend bool operator==(const RawXDataChunk&, const RawXDataChunk&) = default;
};

// The extended data of one entity, table record or object. Several records may name the same
// application; lookups act on the first.
struct ExtendedData {
  std::vector<ExtendedDataRecord> records;
  std::vector<RawXDataChunk> raw_chunks;

  bool empty() const { return records.empty() && raw_chunks.empty(); }

  void add_record(ExtendedDataRecord record) { records.push_back(std::move(record)); }
  const ExtendedDataRecord* get_record(std::string_view application) const;
  ExtendedDataRecord* get_record_mut(std::string_view application);
  std::optional<ExtendedDataRecord> remove_record(std::string_view application);

  // Merges a record the library built from its own model into the stored record of the same
  // application, so values it does not model survive; the merged record ends up last.
  // With a brace group (second value "{") the stored group under the same key is replaced;
  // otherwise each value overwrites the next stored value of its kind.
  void merge_modeled_record(ExtendedDataRecord modeled);

  friend bool operator==(const ExtendedData&, const ExtendedData&) = default;
};

// The "DesignCenter Data" brace group that carries a block record's insertion units.
std::vector<XDataValue> design_center_units_values(std::int16_t units);

}  // namespace drevanto::xdata
