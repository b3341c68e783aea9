#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "entities/entity.hpp"
#include "entities/structured_storage.hpp"
#include "types/geometry.hpp"

namespace drevanto::entities {

// The payload began with a valid 98-byte header; `records` is the data after it.
struct Ole2FrameHeaderData {
  std::uint16_t header_value = 0;
  std::vector<BinaryRecord> records;
};

// Data before the compound file that does not begin with a valid header.
struct Ole2FrameRawData {
  std::vector<BinaryRecord> records;
};

// Absent (monostate), a header with its data, or raw data.
using Ole2FrameData = std::variant<std::monostate, Ole2FrameHeaderData, Ole2FrameRawData>;

struct Ole2Frame final : EntityKind<Ole2Frame, EntityType::Ole2Frame> {
  static constexpr std::size_t kHeaderSize = 98;

  EntityCommon common;
  std::string description;
  StructuredStoragePayload storage;
  Ole2FrameData data;
  Vector3 upper_left{1.0, 1.0, 0.0};
  Vector3 lower_right;
  // 1 link, 2 embedded, 3 static.
  std::uint16_t object_type = 2;
  std::uint16_t version = 2;
  std::int16_t mode = 0;
  std::uint8_t tile_mode = 0;
  std::uint8_t trailing_byte = 0;

  struct DecodedPayload {
    StructuredStoragePayload storage;
    Ole2FrameData data;
    Vector3 upper_left{1.0, 1.0, 0.0};
    Vector3 lower_right;
  };

  // Splits a payload into its header, data records and structured storage.
  static DecodedPayload decode_payload(std::span<const std::uint8_t> bytes);
  // Stores a decoded payload in the frame.
  void set_payload(std::span<const std::uint8_t> bytes);
  // The payload bytes: header and data as held, then the structured storage.
  std::vector<std::uint8_t> encoded_payload() const;

  std::string_view type_name() const override { return "OLE2FRAME"; }
};

}  // namespace drevanto::entities
