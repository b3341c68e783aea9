#pragma once
// The character transform DXF applies to SAT text in its groups 1 and 3: printable characters c
// become 159 - c, tab, line feed, carriage return and space stay, non-ASCII passes unchanged.
#include <string>
#include <string_view>

namespace drevanto::entities::acis {

std::string decode_dxf_acis_text(std::string_view text);
// With `caret_space`, every "A" (which becomes "^") is followed by a space, so that the text
// writer does not take the caret for an escape.
std::string encode_dxf_acis_text(std::string_view text, bool caret_space);

}  // namespace drevanto::entities::acis
