#pragma once
// The payload type of the records that embed binary data which may hold an OLE2 compound file
// (OLE frames, VBA projects); the codec itself lives in compound_file.
#include <cstddef>

#include "compound_file/compound_file.hpp"

namespace drevanto::entities {

using compound_file::BinaryRecord;
using compound_file::StructuredStoragePayload;

inline constexpr std::size_t kOleRecordSize = compound_file::kRecordChunk;

}  // namespace drevanto::entities
