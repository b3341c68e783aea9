// SAT text groups: the line wrapper cuts at blanks, never inside a counted string, and a huge count
// never runs past the line; overlong lines without blanks go out as group 1 then groups 3.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "entities/acis/dxf_text.hpp"
#include "io/dxf/writer/section_writer/entities/acis_entities.hpp"
#include "io/dxf/writer/text_writer/dxf_text_writer.hpp"

namespace drevanto::io::dxf::writer::DREVANTO_TEST_FILE_ID {
namespace {

std::string wrap_joined(const std::vector<std::string_view>& pieces) {
  std::string out;
  for (std::string_view p : pieces) out += p;
  return out;
}

std::string words_of(std::size_t n) {
  std::string s;
  while (s.size() < n) s += "word ";
  s.resize(n);
  return s;
}

TEST(SatLineWrap, CutsOnlyAtBlanksOutsideCountedStrings) {
  const std::string counted = "@300 " + words_of(300);
  struct Case {
    const char* name;
    std::string line;
    std::size_t pieces;  // 0: more than one
    std::size_t first_at_least = 0;
  };
  const Case cases[] = {
      {"255 bytes stay whole", words_of(255), 1},
      {"256 bytes with blanks are cut", words_of(256), 0},
      {"no blanks, however long", std::string(5000, 'x'), 1},
      {"a counted string of 300 bytes is never cut", counted, 1},
      {"a count that does not fit in 64 bits counts as 0", "@99999999999999999999999 " + words_of(600), 0},
      {"a count past the line ends the line", "@18446744073709551615 " + words_of(600), 1},
      {"a counted string inside the line is kept whole", "@250 " + words_of(250) + words_of(400), 0, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto pieces = wrap_sat_line(c.line);
    EXPECT_EQ(wrap_joined(pieces), c.line);
    if (c.pieces != 0) {
      EXPECT_EQ(pieces.size(), c.pieces);
    } else {
      EXPECT_GT(pieces.size(), 1u);
    }
    // A cut falls at the last blank once a piece has run 240 bytes.
    if (c.first_at_least == 0) {
      for (std::size_t i = 0; i + 1 < pieces.size(); ++i) EXPECT_LE(pieces[i].size(), 240u);
    }
    EXPECT_GE(pieces.front().size(), c.first_at_least);
    for (std::size_t i = 1; i < pieces.size(); ++i) EXPECT_EQ(pieces[i].front(), ' ');
  }
}

// The (code, value) pairs of written groups.
std::vector<std::pair<std::string, std::string>> groups_of(const std::string& out) {
  std::vector<std::pair<std::string, std::string>> groups;
  std::size_t pos = 0;
  while (pos < out.size()) {
    const std::size_t e1 = out.find('\n', pos);
    const std::size_t e2 = out.find('\n', e1 + 1);
    std::string code = out.substr(pos, e1 - pos);
    code.erase(0, code.find_first_not_of(' '));
    if (!code.empty() && code.back() == '\r') code.pop_back();
    std::string value = out.substr(e1 + 1, e2 - e1 - 1);
    if (!value.empty() && value.back() == '\r') value.pop_back();
    groups.emplace_back(code, value);
    pos = e2 + 1;
  }
  return groups;
}

TEST(SatLineWrap, OverlongLineGoesAsGroupOneThenThree) {
  entities::AcisData a;
  a.sat_text = std::string(5000, 'x') + "\n";
  a.version = 2;  // not transformed: the bytes are seen as they are
  std::string out;
  DxfTextWriter w(out);
  ASSERT_TRUE(write_acis_text(w, a));
  std::vector<std::pair<std::string, std::size_t>> groups;
  for (const auto& [code, value] : groups_of(out)) groups.emplace_back(code, value.size());
  ASSERT_EQ(groups.size(), 4u);
  EXPECT_EQ(groups[0], (std::pair<std::string, std::size_t>{"1", 2049}));
  EXPECT_EQ(groups[1], (std::pair<std::string, std::size_t>{"3", 2049}));
  EXPECT_EQ(groups[2], (std::pair<std::string, std::size_t>{"3", 902}));
  EXPECT_EQ(groups[3], (std::pair<std::string, std::size_t>{"1", 16}));  // the terminator line
}

// An "A" of transformed text goes out as a caret and a space: a cut between the two would make
// the writer add a space to the caret, and the model read back would hold a blank it never had.
TEST(SatLineWrap, AnOverlongLineIsNeverCutAfterACaret) {
  for (const std::size_t before : {2047u, 2048u, 2049u}) {
    SCOPED_TRACE(before);
    entities::AcisData a;
    const std::string line = std::string(before, 'x') + "A" + std::string(300, 'x');
    a.sat_text = line + "\n";
    a.version = 1;
    std::string out;
    DxfTextWriter w(out);
    ASSERT_TRUE(write_acis_text(w, a));
    const auto groups = groups_of(out);
    ASSERT_GE(groups.size(), 3u);
    std::string joined;
    for (std::size_t i = 0; i + 1 < groups.size(); ++i) {
      EXPECT_NE(groups[i].second.back(), '^') << i;
      joined += groups[i].second;
    }
    EXPECT_EQ(joined, entities::acis::encode_dxf_acis_text(line, true));
  }
}

}  // namespace
}  // namespace drevanto::io::dxf::writer::DREVANTO_TEST_FILE_ID
