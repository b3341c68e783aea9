#pragma once
#include <span>

#include "io/dxf/writer/text_writer/dxf_text_writer.hpp"
#include "io/dxf/writer/write_result.hpp"
#include "xdata/extended_data.hpp"

namespace drevanto::io::dxf::writer {

// Each record as 1001 and its application name, then every value as its kind's groups, in stored
// order; nothing is validated, balanced or looked up, whatever the release.
[[nodiscard]] WriteResult write_xdata(DxfTextWriter& w, std::span<const xdata::ExtendedDataRecord> records);

// One value as its kind's group(s): 1000 to 1071.
[[nodiscard]] WriteResult write_xdata_value(DxfTextWriter& w, const xdata::XDataValue& value);

}  // namespace drevanto::io::dxf::writer
