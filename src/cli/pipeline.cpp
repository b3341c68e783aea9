#include "cli/pipeline.hpp"

#include "entities/entity.hpp"

namespace drevanto::cli {

Result<read_result::ReadOutcome> read_drawing(std::span<const std::uint8_t> /*bytes*/) {
  return Unexpected(DxfError::not_implemented("DWG reader"));
}

FixResult fix_drawing(document::CadDocument& doc, std::optional<DxfVersion> target) {
  if (target) doc.version = *target;
  return FixResult{};
}

PreparedDrawing prepare_drawing(const document::CadDocument& fixed) { return PreparedDrawing{&fixed, std::nullopt}; }

Result<std::string> write_drawing(const PreparedDrawing& /*prepared*/, const FixResult& /*fixes*/) {
  return Unexpected(DxfError::not_implemented("DXF writer"));
}

std::uint64_t count_entities(const document::CadDocument& doc) {
  std::uint64_t n = 0;
  for (const auto& e : doc.entities) {
    if (e == nullptr) continue;
    const entities::EntityType kind = e->kind();
    if (kind != entities::EntityType::Block && kind != entities::EntityType::BlockEnd) ++n;
  }
  return n;
}

}  // namespace drevanto::cli
