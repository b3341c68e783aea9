#pragma once
// Modeler (ACIS) data of REGION, 3DSOLID, BODY and SURFACE records, of associative objects, of
// solid-history nodes and of embedded regions: the ACIS payload (SAT blocks or SAB bytes), the
// wireframe display data, materials (R2007+) and revision fields (R2013+).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "entities/acis_data.hpp"
#include "io/dwg/dwg_stream_readers/merged_reader.hpp"
#include "io/dwg/dwg_version/dwg_version.hpp"
#include "types/dxf_version.hpp"
#include "types/geometry.hpp"

namespace drevanto::io::dwg {

struct ModelerData {
  bool acis_empty = false;
  // As stored: 1 SAT blocks, anything else SAB.
  std::uint16_t modeler_version = 0;
  // Terminator lines removed.
  std::string sat_text;
  std::vector<std::uint8_t> sab_data;
  bool is_binary = false;
  bool wireframe_present = false;
  bool point_present = false;
  Vector3 point;
  std::int32_t isoline_count = 0;
  bool isolines_present = false;
  std::vector<entities::Wire> wires;
  std::vector<entities::Silhouette> silhouettes;
  bool trailing_empty = false;
  // Window mode only.
  std::optional<entities::AcisData> trailing_acis;
  std::vector<entities::AcisMaterial> materials;
  bool has_revision_guid = false;
  std::int32_t revision_major = 0;
  std::uint16_t revision_minor1 = 0;
  std::uint16_t revision_minor2 = 0;
  std::array<std::uint8_t, 8> revision_bytes{};
  std::int32_t end_marker = 0;
};

// The one modeler-data reader; the entry points below choose its mode. Yields none only when
// `windowed` is set (the data must then end by `window_end_bit`).
std::optional<ModelerData> read_modeler_data(DwgMergedReader& r, DwgVersion family, DxfVersion release,
                                             bool has_ds_data, bool read_trailing_payload, bool force_empty_flag,
                                             bool windowed, std::int64_t window_end_bit);

// REGION, 3DSOLID and BODY bodies, and modeler data inside associative objects (`has_ds_data`
// false there). A SAB payload the parser rejects is kept whole as raw bytes.
ModelerData read_acis_entity(DwgMergedReader& r, DwgVersion family, DxfVersion release, bool has_ds_data);

// Modeler data of solid-history nodes: the empty flag is always stored.
ModelerData read_history_modeler_data(DwgMergedReader& r, DwgVersion family, DxfVersion release);

// Modeler data stored inside another record in `bit_length` bits from the current position, padded
// with at most 7 zero bits. None when the data is not a valid modeler body of exactly that window.
std::optional<ModelerData> read_modeler_data_window(DwgMergedReader& r, DwgVersion family, DxfVersion release,
                                                    std::int64_t bit_length);

// A bare ACIS payload (SAT blocks or SAB). None, with the reader back where it started, when the
// payload is not well-formed.
std::optional<entities::AcisData> read_acis_data_blocks(DwgMergedReader& r, bool windowed, std::int64_t window_end_bit);

entities::Wire read_wire(DwgMergedReader& r);

// The payload and display data of decoded modeler data, as the entity model keeps them (the
// second payload, when one was read, and the revision record included).
entities::AcisData acis_from_modeler_data(ModelerData&& m);

// The byte transform of SAT text in DWG modeler blocks, then UTF-8 (invalid sequences become
// U+FFFD), then the terminator lines dropped.
std::string decode_modeler_sat_bytes(const std::vector<std::uint8_t>& bytes);

}  // namespace drevanto::io::dwg
