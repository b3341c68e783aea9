/*
 * Reads dictionaries, dictionaries with a default entry, and dictionary variables. Both dictionary
 * readers take the count first, then the flag fields, and pass the count to read_entries, which
 * checks it again against the remaining data and reads name and handle pairs. Entry names are cut
 * at the first control character; a variable's value is stored whole.
 */
#include "io/dwg/dwg_stream_readers/object_reader/objects/dictionary_reader.hpp"

#include <algorithm>

#include "io/dwg/dwg_stream_readers/object_reader/fields.hpp"

namespace drevanto::io::dwg {

// The cast to unsigned matters: where char is signed, the bytes of a non-ASCII letter are negative
// and would count as below 0x20, cutting the name there. "AB", a tab and "CD" gives "AB".
std::string truncate_entry_name(std::string name) {
  // In UTF-8 every byte below 0x20 is itself a C0 control character.
  const auto it = std::find_if(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
  name.erase(it, name.end());
  return name;
}

namespace {

std::vector<DictionaryEntryData> read_entries(DwgMergedReader& reader, std::int64_t count) {
  std::vector<DictionaryEntryData> entries;
  // Checked where the entries start: the flag fields after the count are already read.
  count = validate_list_count(reader, count, {.text = fields::least::kT, .handle = fields::least::kH});
  reserve_list(reader, entries, count);
  for (std::int64_t i = 0; i < count; ++i) {
    DictionaryEntryData entry;
    entry.name = truncate_entry_name(reader.read_variable_text());
    entry.handle = reader.read_handle();
    entries.push_back(std::move(entry));
    // Tested after the push, so the entry during which the fault occurred is kept as the last one.
    if (reader.any_error()) break;
  }
  return entries;
}

}  // namespace

DictionaryData read_dictionary(DwgMergedReader& reader, DwgVersion version) {
  DictionaryData out;
  const std::int64_t count = reader.validate_array_count(reader.main().read_bit_long());
  // AC1014 stores only the owner byte, and AC15 and later a cloning short before it. For anything
  // else neither is read and both fields keep their defaults.
  if (reader.dxf_version() == DxfVersion::AC1014) {
    out.hard_owner = reader.main().read_byte() != 0;
  } else if (static_cast<std::uint8_t>(version) >= static_cast<std::uint8_t>(DwgVersion::AC15)) {
    out.cloning_flag = static_cast<std::uint16_t>(reader.read_bit_short());
    out.hard_owner = reader.main().read_byte() != 0;
  }
  out.entries = read_entries(reader, count);
  return out;
}

DictionaryWithDefaultData read_dictionary_with_default(DwgMergedReader& reader) {
  DictionaryWithDefaultData out;
  const std::int64_t count = reader.validate_array_count(reader.main().read_bit_long());
  out.cloning_flag = static_cast<std::uint16_t>(reader.read_bit_short());
  out.hard_owner = reader.main().read_byte() != 0;
  out.entries = read_entries(reader, count);
  // Read after the entries, even when their loop stopped early.
  out.default_handle = reader.read_handle();
  return out;
}

DictionaryVariableData read_dictionary_variable(DwgMergedReader& reader) {
  DictionaryVariableData out;
  out.schema = reader.main().read_byte();
  out.value = reader.read_variable_text();
  return out;
}

}  // namespace drevanto::io::dwg
