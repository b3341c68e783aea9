#pragma once
#include <string>

#include "io/dwg/dwg_stream_readers/merged_reader.hpp"

namespace drevanto::io::dwg {

// The body of a PDF, DWF or DGN underlay definition; the three share this layout.
struct UnderlayDefinitionData {
  std::string file_name;
  std::string item_name;  // the page or sheet within the file
};

UnderlayDefinitionData read_underlay_definition(DwgMergedReader& reader);

}  // namespace drevanto::io::dwg
