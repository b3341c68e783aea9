#pragma once
// Bodies of the dictionary-like objects, read after the common object data. They never fail on
// their own: stream faults stay in the reader's error slots for the caller to check.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "io/dwg/dwg_stream_readers/merged_reader.hpp"
#include "io/dwg/dwg_version/dwg_version.hpp"
#include "types/handle.hpp"

namespace drevanto::io::dwg {

struct DictionaryEntryData {
  std::string name;
  Handle handle = 0;
  friend bool operator==(const DictionaryEntryData&, const DictionaryEntryData&) = default;
};

struct DictionaryData {
  std::vector<DictionaryEntryData> entries;  // stream order, nothing merged
  std::uint16_t cloning_flag = 0;
  bool hard_owner = false;
};

struct DictionaryWithDefaultData {
  std::vector<DictionaryEntryData> entries;
  Handle default_handle = 0;
  std::uint16_t cloning_flag = 0;
  bool hard_owner = false;
};

struct DictionaryVariableData {
  std::string value;
  std::uint8_t schema = 0;
};

// DICTIONARY: count, the release's flag fields, then (name, handle) pairs.
DictionaryData read_dictionary(DwgMergedReader& reader, DwgVersion version);
// ACDBDICTIONARYWDFLT: as a release-2000 dictionary, then the default entry's handle.
DictionaryWithDefaultData read_dictionary_with_default(DwgMergedReader& reader);
// DICTIONARYVAR: schema byte and value text (the value is not cut).
DictionaryVariableData read_dictionary_variable(DwgMergedReader& reader);

// The name up to its first control character (below U+0020); the whole name when it has none.
std::string truncate_entry_name(std::string name);

}  // namespace drevanto::io::dwg
