#pragma once
// The multileader annotation context block (CONTEXT_DATA{ with its LEADER{ and LEADER_LINE{
// groups), shared by the multileader context-data object and the MULTILEADER entity.
#include "entities/multileader.hpp"
#include "error/error.hpp"
#include "io/dxf/reader/section_reader.hpp"

namespace drevanto::io::dxf::reader {

// Called after the 300 pair that opens the block; reads up to and including the closing 301, or
// up to the next group-0 pair (given back), or the end of the stream.
[[nodiscard]] Result<void> read_mleader_context(SectionReader& sr, entities::MultiLeaderContext& c);

// A colour group of 32 bits: the raw colour word (top byte 0xC0 by layer, 0xC1 by block, 0xC2 true
// colour, 0xC3 palette index, 0xC8 none), else a colour number in the low 16 bits; none when the
// value is not an integer.
std::optional<Color> raw_color_of_pair(const DxfCodePair& p);
// The colour words of multileaders, signed or unsigned: the same top bytes, and for any other top
// byte 0 by block, 256 by layer, 1..255 that index, else a true colour of the low 24 bits.
std::optional<Color> mleader_color_of_pair(const DxfCodePair& p);

}  // namespace drevanto::io::dxf::reader
