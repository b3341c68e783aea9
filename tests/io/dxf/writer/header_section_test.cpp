/*
 * Writes the HEADER section of a DXF file from a set of header variables and checks the text that
 * comes out. Most tests send it through `write` and `variables`, which turn the text back into a
 * list of names with their value groups, and look single names up with `find_var`. They cover
 * which release writes which variable, and the values that are converted, limited or left out on
 * the way. The last test closes the loop: it fills the fields through the shared variable table,
 * reads the written text with the DXF reader and compares field by field.
 */
#include "io/dxf/writer/section_writer/header_section.hpp"

#include <span>
#include <type_traits>
#include <variant>

#include "io/dxf/header_variable_table.hpp"
#include "io/dxf/reader/dxf_reader.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace drevanto::io::dxf::writer::DREVANTO_TEST_FILE_ID {
namespace {

// The (code, value) lines of DXF text, with the padding of codes and values removed.
std::vector<std::pair<std::string, std::string>> pairs_of(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> out;
  std::vector<std::string> lines;
  std::size_t pos = 0;
  // Each line has to end in CR LF, the last one included: the position moves past that pair every
  // time.
  while (pos < text.size()) {
    const std::size_t end = text.find("\r\n", pos);
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 2;
  }
  auto trim = [](std::string s) {
    s.erase(0, s.find_first_not_of(' '));
    return s;
  };
  // Lines are taken in twos, a code and its value; a single line left at the end is dropped.
  for (std::size_t i = 0; i + 1 < lines.size(); i += 2) out.emplace_back(trim(lines[i]), trim(lines[i + 1]));
  return out;
}

// Variable name -> its value groups.
std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> variables(const std::string& text) {
  // A list and not a map, so the order of writing and repeated names stay visible to the tests.
  std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> out;
  for (const auto& p : pairs_of(text)) {
    if (p.first == "9") {
      out.push_back({p.second, {}});
    } else if (!out.empty() && p.first != "0") {
      // Groups join the name opened last. SECTION and HEADER come before the first name and are
      // skipped, and the 0 code keeps ENDSEC out of the last variable.
      out.back().second.push_back(p);
    }
  }
  return out;
}

// Returns null for a name that was not written. The pointer refers into `vars`, so a result from a
// temporary list may be used only within the same expression.
const std::vector<std::pair<std::string, std::string>>* find_var(
    const std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>>& vars,
    const std::string& name) {
  for (const auto& v : vars)
    if (v.first == name) return &v.second;
  return nullptr;
}

std::string write(const document::HeaderVariables& h, DxfVersion v, Handle seed = 0x31) {
  std::string out;
  DxfTextWriter w(out);
  EXPECT_TRUE(write_header_variables(w, h, v, seed));
  return out;
}

TEST(DxfHeaderSection, FrameAndFirstVariables) {
  const std::string out = write(document::HeaderVariables{}, DxfVersion::AC1032, 0x2A7);
  // Compares the raw text, because `pairs_of` strips the padding of the codes and the line ends
  // that are checked here.
  EXPECT_EQ(out.substr(0, 75),
            "  0\r\nSECTION\r\n  2\r\nHEADER\r\n  9\r\n$ACADVER\r\n  1\r\nAC1032\r\n  9\r\n$ACADMAINTVER\r\n");
  EXPECT_EQ(out.substr(out.size() - 13), "  0\r\nENDSEC\r\n");
  const auto vars = variables(out);
  ASSERT_GE(vars.size(), 4u);
  EXPECT_EQ(vars[1].second, (std::vector<std::pair<std::string, std::string>>{{"90", "377"}}));
  EXPECT_EQ(vars[2].first, "$DWGCODEPAGE");
  EXPECT_EQ(vars[2].second[0].second, "ANSI_1252");
  EXPECT_EQ(vars[3].first, "$HANDSEED");
  // The seed 0x2A7 goes out as hexadecimal digits without a prefix.
  EXPECT_EQ(vars[3].second[0].second, "2A7");
}

TEST(DxfHeaderSection, ReleaseGates) {
  document::HeaderVariables h;
  // Empty GUIDs and table styles named Standard are left out in any case. Setting them to other
  // values leaves the release as the only reason for a variable to be missing, which the count of
  // 137 below also needs.
  h.fingerprintguid = "{F}";
  h.versionguid = "{V}";
  h.ctablestyle = "Mine";
  h.cmleaderstyle = "Mine";
  const char* r2000_only[] = {"$XCLIPFRAME", "$TDUCREATE", "$TDUUPDATE", "$FINGERPRINTGUID", "$VERSIONGUID"};
  const char* r2007_only[] = {"$DWFFRAME", "$DGNFRAME", "$SOLIDHIST", "$SHOWHIST"};
  struct Case {
    DxfVersion version;
    const char* acadver;
    bool maintver;
    bool r2000;
    bool r2007;
  };
  // The releases on both sides of each step are covered: AC1014 and AC1015 for the first group of
  // names, AC1018 and AC1021 for the second.
  const Case cases[] = {
      {DxfVersion::AC1012, "AC1012", false, false, false}, {DxfVersion::AC1014, "AC1014", false, false, false},
      {DxfVersion::AC1015, "AC1015", true, true, false},   {DxfVersion::AC1018, "AC1018", true, true, false},
      {DxfVersion::AC1021, "AC1021", true, true, true},    {DxfVersion::AC1032, "AC1032", true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.acadver);
    const auto vars = variables(write(h, c.version));
    EXPECT_EQ(find_var(vars, "$ACADVER")->at(0).second, c.acadver);
    EXPECT_EQ(find_var(vars, "$ACADMAINTVER") != nullptr, c.maintver);
    for (const char* n : r2000_only) EXPECT_EQ(find_var(vars, n) != nullptr, c.r2000) << n;
    for (const char* n : r2007_only) EXPECT_EQ(find_var(vars, n) != nullptr, c.r2007) << n;
    if (c.r2007) {
      EXPECT_EQ(vars.size(), 137u);  // every variable exactly once
    }
  }
}

// Each input is chosen to leave changed, replaced or not at all. The base angle turns from radians
// into degrees, the clip frame 5 is limited to 2, and a negative SKPOLY becomes 0.
TEST(DxfHeaderSection, TransformedAndOmittedValues) {
  document::HeaderVariables h;
  h.angbase = 1.5707963267948966;
  // One past 211, the largest lineweight, so it is written as -1; the loop at the end shows that
  // 211 itself passes.
  h.celweight = 212;
  h.xclipframe = 5;
  h.skpoly = -1;
  // Left out whatever its case, while "Standard2" below is written: the whole name has to match.
  h.ctablestyle = "STANDARD";
  h.cmleaderstyle = "Standard2";
  h.tdcreate = 2459000.5;
  // A universal time of zero is replaced by the local time, so 2459000.5 is expected. The update
  // time is not zero and stays as stored, although its local time differs.
  h.tducreate = 0.0;
  h.tdupdate = 2459001.25;
  h.tduupdate = 2459001.0;
  h.cecolor = Color::true_color(255, 0, 0);
  // Only the low 16 bits are written: 0x2345 is 9029.
  h.osmode = 0x12345;
  const auto vars = variables(write(h, DxfVersion::AC1018));
  EXPECT_EQ(find_var(vars, "$ANGBASE")->at(0), (std::pair<std::string, std::string>{"50", "90.0"}));
  EXPECT_EQ(find_var(vars, "$CELWEIGHT")->at(0).second, "-1");
  EXPECT_EQ(find_var(vars, "$XCLIPFRAME")->at(0), (std::pair<std::string, std::string>{"280", "2"}));
  EXPECT_EQ(find_var(vars, "$SKPOLY")->at(0).second, "0");
  EXPECT_EQ(find_var(vars, "$CTABLESTYLE"), nullptr);
  EXPECT_EQ(find_var(vars, "$CMLEADERSTYLE")->at(0).second, "Standard2");
  EXPECT_EQ(find_var(vars, "$TDUCREATE")->at(0).second, "2459000.5");
  EXPECT_EQ(find_var(vars, "$TDUUPDATE")->at(0).second, "2459001.0");
  // The whole list is compared, so pure red must go out as index 1 alone, without a true-colour
  // group.
  EXPECT_EQ(*find_var(vars, "$CECOLOR"), (std::vector<std::pair<std::string, std::string>>{{"62", "1"}}));
  EXPECT_EQ(find_var(vars, "$OSMODE")->at(0).second, "9029");
  EXPECT_EQ(find_var(vars, "$DIMDSEP")->at(0).second, "46");
  EXPECT_EQ(find_var(vars, "$FINGERPRINTGUID"), nullptr);  // empty
  EXPECT_EQ(find_var(vars, "$EXTMIN")->at(0).second, "1.0000000000000000e20");
  for (const std::int16_t v : {211, -3, 106}) {
    h.celweight = v;
    EXPECT_EQ(find_var(variables(write(h, DxfVersion::AC1018)), "$CELWEIGHT")->at(0).second, std::to_string(v));
  }
}

}  // namespace
}  // namespace drevanto::io::dxf::writer

namespace drevanto::io::dxf::writer::DREVANTO_TEST_FILE_ID {
namespace {

// One table serves the reader and the writer: every variable written reads back into the field
// it was written from (values off their defaults, each its own).
TEST(DxfHeaderSection, EveryWrittenVariableReadsBackIntoItsField) {
  using HV = document::HeaderVariables;
  HV h;
  // Numbers the rows, so that doubles, names and vectors get a different value each and a mix-up
  // of two fields is noticed.
  int n = 0;
  for (const HeaderVariableRow& row : kHeaderVariables) {
    // The handle seed comes from the argument of `write` and not from a field, so it has nothing
    // to compare. The loop after reading must skip the same rows.
    if (row.writing == HeaderWriting::None || row.writing == HeaderWriting::HandleSeed) continue;
    ++n;
    std::visit(
        [&](auto field) {
          using F = decltype(field);
          // A row without a field holds monostate, and there is nothing to set.
          if constexpr (!std::is_same_v<F, std::monostate>) {
            auto& v = h.*field;
            using T = std::remove_cvref_t<decltype(v)>;
            // The values must survive the writer's own rules: 25 is a valid lineweight where
            // others would turn into -1, and the code page needs a real name. A bool is flipped,
            // so that a lost value cannot pass as the default.
            if constexpr (std::is_same_v<T, double>) v = 0.25 + n;
            else if constexpr (std::is_same_v<T, std::int16_t>) v = row.writing == HeaderWriting::LineWeight ? 25 : 1;
            else if constexpr (std::is_same_v<T, std::int32_t>) v = 3;
            else if constexpr (std::is_same_v<T, bool>) v = !v;
            else if constexpr (std::is_same_v<T, Color>) v = Color::from_index(5);
            else if constexpr (std::is_same_v<T, char32_t>) v = U',';
            else if constexpr (std::is_same_v<T, std::string>) v = row.reading == HeaderReading::CodePage ? "ANSI_1252" : "N" + std::to_string(n);
            else if constexpr (std::is_same_v<T, Vector2>) v = {1.5 + n, 2.5};
            else if constexpr (std::is_same_v<T, Vector3>) v = {1.5 + n, 2.5, 3.5};
          }
        },
        row.field);
  }
  // AC1032 passes the release gates checked above. `write` gives the section alone, so the EOF
  // record is added to close the file.
  const std::string text = write(h, DxfVersion::AC1032) + "  0\r\nEOF\r\n";
  auto read = reader::read_dxf(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  ASSERT_TRUE(read.has_value()) << read.error().message();
  const HV& back = read->document.header;
  for (const HeaderVariableRow& row : kHeaderVariables) {
    if (row.writing == HeaderWriting::None || row.writing == HeaderWriting::HandleSeed) continue;
    SCOPED_TRACE(std::string(row.name));
    std::visit(
        [&](auto field) {
          if constexpr (!std::is_same_v<decltype(field), std::monostate>) {
            using T = std::remove_cvref_t<decltype(h.*field)>;
            // Doubles get a tolerance because angles go through degrees and back, which can change
            // the last bits. Vectors are compared in x only, the coordinate that differs from row
            // to row.
            if constexpr (std::is_same_v<T, double>) EXPECT_NEAR(back.*field, h.*field, 1e-9);
            else if constexpr (std::is_same_v<T, Vector2> || std::is_same_v<T, Vector3>) EXPECT_EQ((back.*field).x, (h.*field).x);
            else EXPECT_TRUE(back.*field == h.*field);
          }
        },
        row.field);
  }
}

}  // namespace
}  // namespace drevanto::io::dxf::writer::DREVANTO_TEST_FILE_ID
