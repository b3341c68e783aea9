#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "entities/entity.hpp"
#include "objects/object.hpp"
#include "types/heap_optional.hpp"
#include "types/geometry.hpp"

namespace drevanto::objects {

// The value type of an xrecord entry, from its DXF group code.
enum class XRecordValueType : std::uint8_t {
  String = 0,
  Point3D = 1,
  Double = 2,
  Byte = 3,
  Int16 = 4,
  Int32 = 5,
  Int64 = 6,
  Handle = 7,
  ObjectId = 8,
  Bool = 9,
  Binary = 10,
  Unknown = 11,
  // Read like handles by the DXF object reader; `from_code` never yields them.
  SoftPointerId = 12,
  HardOwnerId = 13,
};

XRecordValueType xrecord_value_type_from_code(std::int32_t code);
// Codes 50 to 58 hold angles: radians in the drawing and the model, degrees in DXF text.
constexpr bool is_xrecord_angle_code(std::int32_t code) { return code >= 50 && code <= 58; }

// The kinds of an entry value, numbered as they are stored.
enum class XRecordValueKind : std::uint8_t {
  Text = 0,
  Double = 1,
  Int16 = 2,
  Int32 = 3,
  Int64 = 4,
  Byte = 5,
  Bool = 6,
  Handle = 7,
  Point = 8,
  Binary = 9,
};

// One typed group-code entry. Only the member of `kind` carries meaning: the values share their
// room (a drawing keeps its xrecords' entries by the ten thousand), and read as zero for a text.
struct XRecordEntry {
  std::int32_t code = 0;
  XRecordValueKind kind = XRecordValueKind::Text;
  std::string text;
  union {
    Vector3 point{};
    double real;
    std::int64_t integer;  // Int16, Int32, Int64, Byte, Bool (0/1)
    Handle handle;
  };

  // A binary chunk's bytes; empty for the other kinds.
  const std::vector<std::uint8_t>& bytes() const { return binary_.value_or_empty(); }

  static XRecordEntry make_text(std::int32_t code, std::string t);
  static XRecordEntry make_double(std::int32_t code, double v);
  static XRecordEntry make_int(std::int32_t code, XRecordValueKind kind, std::int64_t v);
  static XRecordEntry make_handle(std::int32_t code, Handle h);
  static XRecordEntry make_point(std::int32_t code, const Vector3& p);
  static XRecordEntry make_binary(std::int32_t code, std::vector<std::uint8_t> b);

  // Code, kind, text, bytes and the value of the kind.
  friend bool operator==(const XRecordEntry& a, const XRecordEntry& b);

 private:
  // Out of line: entries stay for the whole run and few are binary. None when the chunk is empty,
  // so that equal entries compare equal.
  HeapOptional<std::vector<std::uint8_t>> binary_;
};
static_assert(sizeof(XRecordEntry) <= 72, "an entry costs its text and one value");

// Reference kinds of `XRecord::object_references`.
enum class ReferenceKind : std::uint8_t {
  Undefined = 0,
  SoftOwner = 1,
  HardOwner = 2,
  SoftPointer = 3,
  HardPointer = 4,
};

struct ObjectReference {
  Handle handle = kNoHandle;
  ReferenceKind kind = ReferenceKind::Undefined;

  friend bool operator==(const ObjectReference&, const ObjectReference&) = default;
};

struct XRecord final : ObjectKind<XRecord, ObjectType::XRecord> {
  // The entry name under which a dictionary refers to it.
  std::string name;
  std::vector<XRecordEntry> entries;
  std::vector<ObjectReference> object_references;
  // DWG: the data block's bit position in `raw_record->data` and its byte count. The block is
  // not kept twice: `xrecord_data_block` cuts it out of the record.
  std::uint64_t data_bit = 0;
  std::uint32_t data_size = 0;
  std::uint8_t cloning_flags = 0;      // 280
  std::uint8_t references_synced = 0;  // cleared by synchronize_object_references
  // DWG: whether the data block decoded to its exact end, and the whole record as read.
  bool complete = true;
  std::shared_ptr<const entities::RawRecord> raw_record;

  // Handles of the handle-valued entries and of `object_references`, ascending, unique.
  std::vector<Handle> get_references() const;
  // Rebuilds `object_references` from the 330-369 handle entries and clears `references_synced`.
  void synchronize_object_references();
};

}  // namespace drevanto::objects
