#pragma once
// Class-based objects kept by kind: the VBA project (its compound file decoded) and the
// document-options record (kept raw behind its first value).
#include <array>
#include <cstdint>
#include <string_view>
#include <variant>
#include <vector>

#include "compound_file/compound_file.hpp"
#include "objects/object.hpp"
#include "types/dxf_version.hpp"

namespace drevanto::objects {

struct VbaProject {
  // Also holds every stored byte outside the compound file, so nothing read is lost.
  compound_file::StructuredStoragePayload payload;
  friend bool operator==(const VbaProject&, const VbaProject&) = default;
};

struct DocumentOptions {
  std::uint16_t value = 0;
  std::vector<std::uint8_t> raw_record;  // the whole object record, common data included
  std::array<std::uint32_t, 2> reader_words{};  // handle-stream size in bits, low and high word
  DxfVersion dxf_version = DxfVersion::Unknown;
  friend bool operator==(const DocumentOptions&, const DocumentOptions&) = default;
};

struct ClassObjectData {
  std::variant<std::monostate, VbaProject, DocumentOptions> value;

  // "VBA_PROJECT", "CSACDOCUMENTOPTIONS"; empty for a kind without a fixed name.
  std::string_view dxf_name() const {
    if (std::holds_alternative<VbaProject>(value)) return "VBA_PROJECT";
    if (std::holds_alternative<DocumentOptions>(value)) return "CSACDOCUMENTOPTIONS";
    return {};
  }
};

struct ClassObject final : ObjectKind<ClassObject, ObjectType::ClassObject> {
  ClassObjectData data;
};

}  // namespace drevanto::objects
