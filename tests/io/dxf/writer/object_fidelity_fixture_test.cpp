// The objects of a converted drawing, and the common data of its records, against the reference
// DXF that the CAD program which made the drawing wrote of it: for each cause mended, one record
// whose group holds the reference's values. Skipped when the fixtures are absent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "io/dwg/dwg_reader/dwg_reader.hpp"
#include "objects/proxy_object.hpp"
#include "io/dxf/reader/dxf_reader.hpp"
#include "io/dxf/writer/section_writer/document_writer.hpp"
#include "support/fixtures.hpp"

namespace drevanto::testing::DREVANTO_TEST_FILE_ID {
namespace {

using Pairs = std::vector<std::pair<int, std::string>>;

// One DXF record: type is the value of its 0 group, and pairs holds the groups after it in file
// order, the handle group included. Values are stored trimmed, so padded integers compare as plain
// text.
struct Record {
  std::string type;
  Pairs pairs;
};

// Strips the writer's column padding and the carriage return that splitting at the newline leaves,
// so "    -2\r" becomes "-2". A value of "\r" alone gives an empty string, because last is npos
// and the length wraps round to 0.
std::string trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(" \r");
  return s.substr(first, last - first + 1);
}

// Every record of a DXF text by its handle (5, or 105 for a DIMSTYLE).
std::map<std::string, Record> records_by_handle(const std::string& text) {
  std::map<std::string, Record> out;
  std::size_t pos = 0;
  // Hands out one line without its newline but with any carriage return. A last line lacking a
  // newline is still returned, and a newline at the very end yields no extra empty line.
  const auto next_line = [&](std::string& line) {
    if (pos >= text.size()) return false;
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    line.assign(text, pos, end - pos);
    pos = end + 1;
    return true;
  };
  std::string code;
  std::string value;
  Record current;
  bool keyed = false;
  std::string key;
  // Records without a handle, such as section markers, are dropped here. If a handle occurs twice,
  // the later record replaces the earlier one.
  const auto flush = [&] {
    if (keyed) out.insert_or_assign(key, current);
  };
  // Group code and value take one line each, and && reads them in that order. A code without a
  // value at the end of the text is ignored.
  while (next_line(code) && next_line(value)) {
    // atoi skips the padding before a code and stops at the carriage return, so codes need no
    // trimming.
    const int c = std::atoi(code.c_str());
    const std::string v = trimmed(value);
    // A 0 group ends the record before it, so that one must be stored before current is
    // overwritten.
    if (c == 0) {
      flush();
      current = Record{v, {}};
      keyed = false;
      continue;
    }
    // The handle counts only as the first group after the 0. A 5 further on is ordinary data: in
    // the header section, for instance, the section's name group has already filled pairs, so a
    // variable's 5 cannot become a key.
    if ((c == 5 || c == 105) && current.pairs.empty()) {
      key = v;
      keyed = true;
    }
    current.pairs.emplace_back(c, v);
  }
  // The last record has no 0 group after it to trigger the store.
  flush();
  return out;
}

// Keeps file order and repeats, so a code that occurs three times gives three values; a code that
// is absent gives an empty list.
std::vector<std::string> values_of(const Record& r, int code) {
  std::vector<std::string> out;
  for (const auto& [c, v] : r.pairs)
    if (c == code) out.push_back(v);
  return out;
}

// Equal as the values of one group code: numbers within 1e-6 relative, texts exactly; the order
// of the values aside (the CAD program orders the two groups of a record's head either way).
bool same_values(std::vector<std::string> a, std::vector<std::string> b) {
  // Repeats count: two equal values against one is a difference, even though the set of values is
  // the same.
  if (a.size() != b.size()) return false;
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Equal text settles names and handles without parsing them as numbers.
    if (a[i] == b[i]) continue;
    char* end_a = nullptr;
    char* end_b = nullptr;
    const double x = std::strtod(a[i].c_str(), &end_a);
    const double y = std::strtod(b[i].c_str(), &end_b);
    // Both strings must be numbers to their last character, so "2F" against "2E" is a mismatch
    // even though both begin with 2. Empty strings need their own test, since strtod leaves the
    // end pointer on the terminator there and would pass them as 0.
    if (*end_a != '\0' || *end_b != '\0' || a[i].empty() || b[i].empty()) return false;
    // The tolerance grows with the larger magnitude: 1000 against 1000.0005 passes, as the limit
    // is about 0.001. The floor of 1e-9 covers values near zero, where a relative limit would
    // shrink to almost nothing.
    if (std::fabs(x - y) > std::max(1e-9, 1e-6 * std::max(std::fabs(x), std::fabs(y)))) return false;
  }
  return true;
}

// Built from an iterator range, so the text keeps its full length even if it holds NUL bytes.
std::string file_text(const std::filesystem::path& p) {
  const std::vector<std::uint8_t> bytes = file_bytes(p);
  return {bytes.begin(), bytes.end()};
}

// The drawing as the converter writes it, in its own release.
std::string converted(const std::filesystem::path& dwg) {
  const std::vector<std::uint8_t> bytes = file_bytes(dwg);
  io::dwg::DwgReader reader(bytes);
  reader.failsafe = true;
  auto out = reader.read();
  // A failed read and a failed write both come back as an empty string, and partly written text is
  // thrown away. Callers must therefore assert that the result is not empty before they parse it.
  if (!out) return {};
  std::string text;
  io::dxf::writer::DxfTextWriter w(text);
  if (!io::dxf::writer::write_dxf_document(w, out->document, out->document.version)) return {};
  return text;
}

// One expectation: in the named drawing, the record with this handle and type holds the
// reference's values for this group code. The drawing is a path below the fixtures directory
// without its extension, and the handle is spelled as in the DXF text, upper-case hex without
// leading zeros, because it is looked up as a string. The cause appears only in the failure trace.
struct Case {
  const char* drawing;
  const char* handle;
  const char* type;
  int code;
  const char* cause;
};

// A record may have several rows, one per group code. A new row must name a code that the
// reference record really holds, as the test rejects a row with nothing to compare.
constexpr Case kCases[] = {
    {"r2000/Constraints", "B7", "SCALE", 102, "the reactors are written from the record"},
    {"r2000/Constraints", "B7", "SCALE", 330, "the reactors are written from the record"},
    {"r2000/Constraints", "E5", "MLEADERSTYLE", 330, "the reactors are written from the record"},
    {"r13/example_r13", "257", "GROUP", 330, "the reactors are written from the record"},
    {"r2000/Leader", "E1", "DIMSTYLE", 330, "a dimension style's reactors"},
    {"r2000/Constraints", "9A", "VISUALSTYLE", 40, "the older layout writes the opacity as stored"},
    {"r2000/Constraints", "9A", "VISUALSTYLE", 62, "the older layout's face colour"},
    {"r2000/Constraints", "9A", "VISUALSTYLE", 93, "the older DWG list's display settings"},
    {"r2000/Constraints", "A5", "VISUALSTYLE", 44, "the older DWG list's brightness"},
    {"r2000/Constraints", "9E", "VISUALSTYLE", 291, "the older record's internal-use flag"},
    {"r2007/Arc", "9F", "VISUALSTYLE", 291, "release 2007's number before that flag"},
    {"r2004/Constraints", "9F", "VISUALSTYLE", 421, "a colour group's own true-colour group"},
    {"r2010/Constraints", "9F", "VISUALSTYLE", 421, "a colour group's own true-colour group"},
    {"r2013/Constraints", "9F", "VISUALSTYLE", 177, "the record version of the 2013 layout"},
    {"r2010/Constraints", "E5", "MLEADERSTYLE", 179, "the style version"},
    {"r2010/Constraints", "E5", "MLEADERSTYLE", 272, "the text attachments of release 2010"},
    {"r2018/sample_2018", "E5", "MLEADERSTYLE", 298, "the flag of release 2013"},
    {"r13/example_r13", "18", "MLINESTYLE", 6, "the by-layer line type in capitals"},
    {"r2004/material", "98", "MATERIAL", 43, "a reserved material's mapping matrix"},
    {"r13/example_r13", "271", "MATERIAL", 73, "a reserved material's map projection"},
    {"r13/example_r13", "2C0", "DICTIONARY", 360, "entries of a dictionary treated as hard owner"},
    {"r2007/Constraints", "98", "MATERIAL", 1000, "an extended-data text ends at its first NUL"},
    {"r14/example_r14", "29D", "ACAD_PROXY_OBJECT", 310, "a kind release 14 lacks: its bits, the text without NUL"},
    {"r14/example_r14", "29D", "ACAD_PROXY_OBJECT", 93, "a kind release 14 lacks: its bits, the text without NUL"},
    {"r14/example_r14", "287", "ACAD_PROXY_OBJECT", 91, "the class number in the output's class list"},
    {"r14/example_r14", "287", "ACAD_PROXY_OBJECT", 310, "a visual style as release 14 carries it"},
    {"r14/example_r14", "2B8", "ACAD_PROXY_OBJECT", 310, "an XRECORD holding a group code of release 2000"},
    {"r14/example_r14", "42F", "ACAD_PROXY_OBJECT", 330, "the proxy's references"},
    {"r14/Leader", "1AC", "ACAD_PROXY_OBJECT", 310, "a record with two texts"},
    {"r13/example_r13", "29D", "ACAD_PROXY_OBJECT", 310, "a kind release 13 lacks"},
    {"r13/example_r13", "2DF", "ACAD_PROXY_OBJECT", 91, "a release-13 proxy record's class id"},
    {"r13/example_r13", "2DF", "ACAD_PROXY_OBJECT", 100, "release 13's proxy marker"},
    {"r2018/Constraints", "3E0", "ACAD_PROXY_OBJECT", 100, "proxy data in DXF form written as its groups"},
    {"r2018/Constraints", "3E0", "ACAD_PROXY_OBJECT", 360, "proxy data in DXF form: handles from the references"},
    {"r2018/Constraints", "3E3", "ACAD_PROXY_OBJECT", 90, "proxy data in DXF form written as its groups"},
    {"r2018/Constraints", "3E3", "ACAD_PROXY_OBJECT", 1, "proxy data in DXF form: texts from the string stream"},
    {"r2018/Constraints", "3E3", "ACAD_PROXY_OBJECT", 290, "proxy data in DXF form: flags filed as BS"},
    {"r2018/Constraints", "3E3", "ACAD_PROXY_OBJECT", 280, "proxy data in DXF form: 8-bit values filed as BS"},
    {"r2018/Constraints", "3E3", "ACAD_PROXY_OBJECT", 10, "proxy data in DXF form: a point under one code"},
    {"r2018/Constraints", "3E3", "ACAD_PROXY_OBJECT", 21, "proxy data in DXF form: a point under one code"},
    {"r2018/Constraints", "3E3", "ACAD_PROXY_OBJECT", 40, "proxy data in DXF form written as its groups"},
    {"r2018/Constraints", "87", "TABLESTYLE", 71, "bit 8 of the 2010 flag word is no DXF flag"},
    {"r2018/sample_2018", "D1", "TABLESTYLE", 71, "bit 8 of the 2010 flag word is no DXF flag"},
    {"r2018/Constraints", "87", "TABLESTYLE", 40, "a table cell style without margins: its data cells'"},
    {"r2018/Leader", "87", "TABLESTYLE", 41, "a table cell style without margins: its data cells'"},
    {"r2000/PolyLine2D", "358", "DICTIONARY", 3, "an entry naming the entity the dictionary holds"},
    {"r2000/PolyLine2D", "358", "DICTIONARY", 360, "an entry naming the entity the dictionary holds"},
    {"r2000/PolyLine2D", "359", "LAYOUTPRINTCONFIG", 93, "an entity a dictionary holds, among the objects"},
    {"r2000/PolyLine2D", "359", "LAYOUTPRINTCONFIG", 92, "an entity a dictionary holds, with its graphics"},
    {"r2000/PolyLine2D", "359", "LAYOUTPRINTCONFIG", 310, "an entity a dictionary holds, with its graphics"},
    {"r2000/PolyLine2D", "359", "LAYOUTPRINTCONFIG", 330, "an entity a dictionary holds, with its reactor"},
    {"r2018/LiveSection1", "22A", "SECTION_SETTINGS", 42, "the hatch scale is 42, the spacing 43"},
    {"r2018/LiveSection1", "22A", "SECTION_SETTINGS", 43, "the hatch scale is 42, the spacing 43"},
};

TEST(ObjectFidelityFixtures, RecordsHoldTheReferenceValues) {
  DREVANTO_REQUIRE_FIXTURES();
  // Parsed records by drawing name, the reference first and the converter's output second. Many
  // rows share a drawing, so each is converted and parsed once.
  std::map<std::string, std::pair<std::map<std::string, Record>, std::map<std::string, Record>>> drawings;
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.drawing) + " " + c.handle + " " + std::to_string(c.code) + ": " + c.cause);
    const auto dwg = fixtures_dir() / (std::string(c.drawing) + ".dwg");
    const auto ref = reference_dxf(dwg);
    // Once fixtures are present, a drawing without a reference is a failure rather than a skip.
    ASSERT_FALSE(ref.empty());
    // fresh is true only for the first row that names the drawing; later rows reuse the stored
    // pair.
    auto [it, fresh] = drawings.try_emplace(c.drawing);
    if (fresh) {
      const std::string ours = converted(dwg);
      ASSERT_FALSE(ours.empty());
      it->second = {records_by_handle(file_text(ref)), records_by_handle(ours)};
    }
    const auto& [expected, actual] = it->second;
    const auto e = expected.find(c.handle);
    const auto a = actual.find(c.handle);
    // These checks must be fatal, since the iterators are dereferenced next. They end the whole
    // test at the first broken row, whereas the value comparison at the end of the loop is an
    // EXPECT and lets the remaining rows run.
    ASSERT_NE(e, expected.end());
    ASSERT_NE(a, actual.end());
    ASSERT_EQ(e->second.type, c.type);
    ASSERT_EQ(a->second.type, c.type);
    const auto want = values_of(e->second, c.code);
    const auto got = values_of(a->second, c.code);
    // Without this, a code missing from both records would compare as two empty lists and pass.
    ASSERT_FALSE(want.empty());
    EXPECT_TRUE(same_values(want, got)) << "reference " << ::testing::PrintToString(want) << ", ours "
                                        << ::testing::PrintToString(got);
  }
}

// The group codes after a record's subclass marker (its head groups aside), in order.
std::vector<int> codes_after_marker(const Record& r) {
  std::vector<int> out;
  bool seen = false;
  for (const auto& [c, v] : r.pairs) {
    if (seen) out.push_back(c);
    // Updated after the push, so the first 100 is left out but later ones are kept: codes 5, 330,
    // 100, 90, 100, 310 give 90, 100, 310. A record without a 100 gives an empty list.
    seen = seen || c == 100;
  }
  return out;
}

// Release 13 and 14 proxies: no format word or data-format flag, the reference list closed by
// 94 only where there is one, as the CAD program's files of those releases hold them.
TEST(ObjectFidelityFixtures, ReleaseFourteenProxiesHoldTheReferenceGroups) {
  DREVANTO_REQUIRE_FIXTURES();
  for (const char* drawing : {"r13/example_r13", "r14/example_r14", "r14/Leader"}) {
    SCOPED_TRACE(drawing);
    const auto dwg = fixtures_dir() / (std::string(drawing) + ".dwg");
    const auto ref = reference_dxf(dwg);
    ASSERT_FALSE(ref.empty());
    const auto expected = records_by_handle(file_text(ref));
    const std::string ours = converted(dwg);
    ASSERT_FALSE(ours.empty());
    const auto actual = records_by_handle(ours);
    // Counts the proxies found on both sides, because the skips below could otherwise leave
    // nothing compared and the test would still pass.
    std::size_t compared = 0;
    for (const auto& [handle, e] : expected) {
      if (e.type != "ACAD_PROXY_OBJECT") continue;
      SCOPED_TRACE(handle);
      // Records the CAD program makes while saving have handles the drawing does not hold.
      const auto a = actual.find(handle);
      if (a == actual.end()) continue;
      EXPECT_EQ(a->second.type, "ACAD_PROXY_OBJECT");
      // Compares codes and their order, not values; the table test above checks values for chosen
      // records.
      EXPECT_EQ(codes_after_marker(a->second), codes_after_marker(e));
      ++compared;
    }
    EXPECT_GT(compared, 20u);
  }
}

// Proxies whose data is in DXF form go out as the groups the CAD program writes, with no binary
// run; a read of that file files the groups as the drawing's bits again, so a second write is the
// same.
TEST(ObjectFidelityFixtures, ProxyDataInDxfFormSurvivesADxfReadAndWrite) {
  DREVANTO_REQUIRE_FIXTURES();
  const auto dwg = fixtures_dir() / "r2018" / "Constraints.dwg";
  const std::vector<std::uint8_t> dwg_bytes = file_bytes(dwg);
  io::dwg::DwgReader reader(dwg_bytes);
  reader.failsafe = true;
  auto drawing = reader.read();
  ASSERT_TRUE(drawing.has_value());
  std::string first;
  io::dxf::writer::DxfTextWriter w(first);
  ASSERT_TRUE(io::dxf::writer::write_dxf_document(w, drawing->document, drawing->document.version));

  // Views the bytes of first without copying them, so first must stay unchanged while the reader
  // uses them.
  const std::span<const std::uint8_t> text(reinterpret_cast<const std::uint8_t*>(first.data()), first.size());
  auto read = io::dxf::reader::read_dxf(text);
  ASSERT_TRUE(read.has_value()) << read.error().message();
  std::string second;
  io::dxf::writer::DxfTextWriter w2(second);
  ASSERT_TRUE(io::dxf::writer::write_dxf_document(w2, read->document, read->document.version));

  const auto written = records_by_handle(first);
  const auto again = records_by_handle(second);
  std::size_t compared = 0;
  // Walks the objects read from the DWG, which serve as the standard for the object read back as
  // well as for picking the records to compare in both texts.
  for (const auto& [handle, box] : drawing->document.objects) {
    const auto* proxy = box.as<objects::ProxyObject>();
    if (proxy == nullptr || !proxy->original_data_is_dxf) continue;
    SCOPED_TRACE(handle);
    const auto* back = read->document.get_object_as<objects::ProxyObject>(handle);
    ASSERT_NE(back, nullptr);
    // The stored bits, the strings and the references must each return exactly, although the DXF
    // text between carried them only as groups.
    EXPECT_EQ(back->data, proxy->data);
    EXPECT_EQ(back->string_data, proxy->string_data);
    EXPECT_EQ(back->references, proxy->references);
    char key[24];
    // The record maps are keyed by DXF text, so the numeric handle is formatted the same way:
    // 0x3E0 becomes "3E0". A 64-bit handle needs at most 16 digits and a terminator, which fits in
    // the buffer.
    std::snprintf(key, sizeof key, "%llX", static_cast<unsigned long long>(handle));
    const auto a = written.find(key);
    const auto b = again.find(key);
    ASSERT_NE(a, written.end());
    ASSERT_NE(b, again.end());
    // Stricter than same_values: codes, values and their order must all match between the two
    // writes.
    EXPECT_EQ(a->second.pairs, b->second.pairs);
    // None of these codes may appear in the first write. The second needs no check of its own, as
    // its pairs were just required to be equal.
    for (const int code : {93, 161, 162, 310}) EXPECT_TRUE(values_of(a->second, code).empty()) << code;
    ++compared;
  }
  // An exact count, so a proxy that is no longer recognised as holding DXF data fails here instead
  // of being passed over by the loop.
  EXPECT_EQ(compared, 5u);
}

// The reactor group of each record, as (102, 330...) values in order.
std::vector<std::string> reactor_group(const Record& r) {
  // Only the 330 handles are returned; the 102 groups merely mark where the list starts and ends.
  // A 330 outside the braces, such as the owner's, is left out, and a "}" that closes some other
  // 102 group is ignored because open is still false.
  std::vector<std::string> out;
  bool open = false;
  for (const auto& [c, v] : r.pairs) {
    if (c == 102 && v == "{ACAD_REACTORS") open = true;
    else if (c == 102 && v == "}" && open) break;
    else if (open && c == 330) out.push_back(v);
  }
  return out;
}

// Starts from the reference DXF instead of the DWG, so only the DXF reader and writer take part. A
// lost reactor here cannot come from the DWG side.
TEST(ObjectFidelityFixtures, ReactorsSurviveADxfReadAndWrite) {
  DREVANTO_REQUIRE_FIXTURES();
  const auto ref = reference_dxf(fixtures_dir() / "r2000" / "Leader.dwg");
  ASSERT_FALSE(ref.empty());
  const std::vector<std::uint8_t> bytes = file_bytes(ref);
  auto read = io::dxf::reader::read_dxf(bytes);
  ASSERT_TRUE(read.has_value()) << read.error().message();
  std::string text;
  io::dxf::writer::DxfTextWriter w(text);
  ASSERT_TRUE(io::dxf::writer::write_dxf_document(w, read->document, read->document.version));
  const auto expected = records_by_handle(file_text(ref));
  const auto actual = records_by_handle(text);
  std::map<std::string, std::size_t> compared;
  for (const auto& [handle, e] : expected) {
    if (e.type != "SCALE" && e.type != "MLEADERSTYLE" && e.type != "GROUP") continue;
    const auto want = reactor_group(e);
    // Records without reactors in the reference prove nothing and are not counted.
    if (want.empty()) continue;
    SCOPED_TRACE(e.type + " " + handle);
    const auto a = actual.find(handle);
    ASSERT_NE(a, actual.end());
    // The handles must come back in the same order, unlike in same_values, which sorts first.
    EXPECT_EQ(reactor_group(a->second), want);
    ++compared[e.type];
  }
  // One total over all types could hide a type that was never compared, so each has its own count.
  // Indexing the map adds a zero for a type that never came up, and that zero fails the check.
  EXPECT_GT(compared["SCALE"], 0u);
  EXPECT_GT(compared["MLEADERSTYLE"], 0u);
  EXPECT_GT(compared["GROUP"], 0u);
}

}  // namespace
}  // namespace drevanto::testing::DREVANTO_TEST_FILE_ID
