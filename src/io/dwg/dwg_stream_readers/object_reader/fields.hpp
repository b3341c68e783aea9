#pragma once
// The field encodings of a record body, read through the record's merged reader: T from the text
// stream when the record has one, H from the handle stream, everything else from the main stream.
// Every record reader goes through these so that the stream routing lives in one place.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "io/dwg/dwg_stream_readers/merged_reader.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/list_count.hpp"
#include "types/color.hpp"
#include "types/geometry.hpp"
#include "types/handle.hpp"

namespace drevanto::io::dwg::fields {

inline bool b(DwgMergedReader& r) { return r.main().read_bit(); }
inline std::uint8_t bb(DwgMergedReader& r) { return r.main().read_2bits(); }
inline std::uint8_t rc(DwgMergedReader& r) { return r.main().read_byte(); }
inline std::uint16_t rs(DwgMergedReader& r) { return r.main().read_raw_short(); }
inline std::int32_t rl(DwgMergedReader& r) { return r.main().read_raw_long(); }
inline double rd(DwgMergedReader& r) { return r.main().read_raw_double(); }
inline std::int16_t bs(DwgMergedReader& r) { return r.main().read_bit_short(); }
inline std::int32_t bl(DwgMergedReader& r) { return r.main().read_bit_long(); }
inline double bd(DwgMergedReader& r) { return r.main().read_bit_double(); }
inline double dd(DwgMergedReader& r, double def) { return r.main().read_bit_double_with_default(def); }
inline Vector2 rd2(DwgMergedReader& r) { return r.main().read_2raw_double(); }
inline Vector2 bd2(DwgMergedReader& r) { return r.main().read_2bit_double(); }
inline Vector3 bd3(DwgMergedReader& r) { return r.main().read_3bit_double(); }
inline Vector3 be(DwgMergedReader& r) { return r.main().read_bit_extrusion(); }
inline double bt(DwgMergedReader& r) { return r.main().read_bit_thickness(); }
inline Color cmc(DwgMergedReader& r) { return r.main().read_cm_color(); }
inline std::vector<std::uint8_t> bytes(DwgMergedReader& r, std::uint64_t n) { return r.main().read_bytes(n); }
inline std::string t(DwgMergedReader& r) { return r.read_variable_text(); }
inline Handle h(DwgMergedReader& r) { return r.read_handle(); }
inline std::uint32_t ubl(DwgMergedReader& r) { return static_cast<std::uint32_t>(bl(r)); }

// A count checked against the bits left in all of the record's streams (0 when rejected).
inline std::int64_t array_count(DwgMergedReader& r, std::int64_t count) { return r.validate_array_count(count); }

// The shortest encoding of each field, in bits, for bounding a list by what its streams still hold.
namespace least {
inline constexpr std::int64_t kB = 1;
inline constexpr std::int64_t kBS = 2;    // code 2 or 3, no payload
inline constexpr std::int64_t kBL = 2;
inline constexpr std::int64_t kBD = 2;
inline constexpr std::int64_t kBD2 = 2 * kBD;
inline constexpr std::int64_t kBD3 = 3 * kBD;
inline constexpr std::int64_t kRC = 8;
inline constexpr std::int64_t kH = 8;     // the code and counter byte
inline constexpr std::int64_t kT = kBS;   // the length of an empty text
}  // namespace least

// A count checked like `array_count`, then against the least size of one item in each stream it
// spans (0 when rejected); call it where the list starts, after the fields between count and list.
inline std::int64_t list_count(DwgMergedReader& r, std::int64_t count, ItemBits least_bits) {
  return validate_list_count(r, count, least_bits);
}

// A BL count read here and checked like `list_count`.
inline std::size_t read_list_count(DwgMergedReader& r, ItemBits least_bits) {
  return static_cast<std::size_t>(list_count(r, bl(r), least_bits));
}

}  // namespace drevanto::io::dwg::fields
