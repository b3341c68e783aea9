#include "cli/pipeline.hpp"

namespace drevanto::cli {

Result<ReadOutcome> read_drawing(std::span<const std::uint8_t> /*bytes*/) {
  return Unexpected(DxfError::not_implemented("DWG reader"));
}

FixResult fix_drawing(ReadOutcome& outcome, std::optional<DxfVersion> target) {
  if (target) outcome.version = *target;
  return FixResult{};
}

PreparedDrawing prepare_drawing(const ReadOutcome& fixed) { return PreparedDrawing{&fixed}; }

Result<std::string> write_drawing(const PreparedDrawing& /*prepared*/, const FixResult& /*fixes*/) {
  return Unexpected(DxfError::not_implemented("DXF writer"));
}

std::uint64_t count_entities(const ReadOutcome& /*fixed*/) { return 0; }

}  // namespace drevanto::cli
