#pragma once
// Release-12 drawings decoded into DXF group-code/value pairs: the header variables, the table
// records and the entities of the three regions. The DXF reader builds the document from the
// pairs; the header variables decoded here then replace those of that pass.
#include <span>
#include <string>
#include <vector>

#include "io/dwg/r12/r12_entities.hpp"
#include "io/dwg/r12/r12_header.hpp"
#include "io/dwg/r12/r12_records.hpp"
#include "io/dwg/r12/r12_tables.hpp"

namespace drevanto::io::dwg::r12 {

struct R12Drawing {
  R12Header header;                   // header.variables: the drawing's own header variables
  TableRecords tables;                // descriptor order
  std::vector<EntityRecord> entities;  // entity region, then the extra region
  std::vector<EntityRecord> blocks;    // block region, BLOCK ... ENDBLK
  // What the decoder mended on its way (a block closed, non-finite reals), one line each.
  std::vector<std::string> notes;
};

// The whole file in memory; the first failing step's error, nothing partial.
[[nodiscard]] Result<R12Drawing> decode_drawing(std::span<const std::uint8_t> file);

// The drawing as one ordered DXF pair list: a HEADER holding only $ACADVER, TABLES (the tables
// with records, BLOCK and VX left out), ENTITIES, BLOCKS when there are block records, EOF. This is the
// reader's input; values are raw, so no value can change the pair structure.
[[nodiscard]] std::vector<R12Pair> synthesize_pairs(const R12Drawing& drawing);

// Appends one section (SECTION, name, the records, ENDSEC) to a pair list.
void append_section(std::vector<R12Pair>& out, std::string_view name, std::span<const EntityRecord> records);

// The text form of a pair list: code and value on lines of their own, each ended by a line feed.
// Values are escaped in caret form as the DXF writer does (^ as "^ ", CR "^M", LF "^J", tab "^I",
// other control characters ^ and the character XOR 0x40), so a value holding line ends can never
// split into further pairs and reads back unchanged through a DXF text reader.
[[nodiscard]] std::string render_dxf_text(std::span<const R12Pair> pairs);

// The text render_dxf_text(synthesize_pairs(d)) gives, written without copying the pairs.
[[nodiscard]] std::string synthesize_dxf(const R12Drawing& drawing);

}  // namespace drevanto::io::dwg::r12
