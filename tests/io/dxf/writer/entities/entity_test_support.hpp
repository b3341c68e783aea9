#pragma once
#include <string>
#include <utility>
#include <vector>

#include "io/dxf/writer/section_writer/dxf_section_writer.hpp"
#include "io/dxf/writer/text_writer/dxf_text_writer.hpp"

namespace drevanto::io::dxf::writer::testing {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// The (code, value) lines of DXF text, padding of the code line removed.
inline Pairs pairs_of(const std::string& text) {
  Pairs out;
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 2;
  }
  for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
    std::string code = lines[i];
    code.erase(0, code.find_first_not_of(' '));
    out.emplace_back(code, lines[i + 1]);
  }
  return out;
}

// A section-writer state over its own buffer.
struct WriterHarness {
  explicit WriterHarness(DxfVersion v = DxfVersion::AC1032) : text(out), s(text, v) {}
  std::string out;
  DxfTextWriter text;
  DxfSectionWriter s;
  Pairs pairs() const { return pairs_of(out); }
};

}  // namespace drevanto::io::dxf::writer::testing
