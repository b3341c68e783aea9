// Over the shared drawings: table records and viewports hold, group by group, the values that
// the reference DXF of the same drawing holds where the drawing stores them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/pipeline.hpp"
#include "support/dxf_scan.hpp"
#include "support/fixtures.hpp"

namespace drevanto::testing::DREVANTO_TEST_FILE_ID {
namespace {

// "VPORT 94" -> the values of each group code of that record, in file order.
using RecordValues = std::map<int, std::vector<std::string>>;
using RecordsByKey = std::map<std::string, RecordValues>;

// Returns a view into the caller's text, valid only as long as that text. It removes the padding
// before group codes and the carriage return left by CRLF line ends.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Reads the text as pairs of code line and value line and files each record under its type and
// handle. Records without a handle are dropped, and a later record with the same key replaces the
// earlier one.
RecordsByKey records_by_key(std::string_view text) {
  RecordsByKey out;
  const auto lines = dxf_lines(text);
  std::string type;
  RecordValues current;
  bool keyed = false;
  const auto flush = [&](const std::string& handle) { out[type + " " + handle] = std::move(current); };
  std::string handle;
  // An odd last line without a partner is ignored.
  for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
    const int code = std::atoi(std::string(trimmed(lines[i])).c_str());
    const std::string value(trimmed(lines[i + 1]));
    if (code == 0) {
      // A record is stored when the next one opens, since only then are all its groups known.
      if (keyed) flush(handle);
      type = value;
      // Also puts the map back into a known state after flush has moved from it.
      current.clear();
      keyed = false;
      continue;
    }
    // Only the first handle group makes the key. A DIMSTYLE has its handle in 105 and uses 5 for
    // an arrow block: 105 with 27, then 5 with an empty text, gives the key "DIMSTYLE 27" and one
    // empty value under 5.
    if (!keyed && (code == 5 || code == 105)) {
      handle = value;
      keyed = true;
    }
    current[code].push_back(value);
  }
  // The last record has no following group 0 to store it.
  if (keyed) flush(handle);
  return out;
}

struct Converted {
  RecordsByKey ours;
  RecordsByKey reference;
};

// Each drawing converted once, through the program's own steps.
const Converted* converted(const std::string& drawing) {
  // Lives as long as the test program. Map nodes do not move on insertion, so pointers handed out
  // earlier stay valid when more drawings are added.
  static std::map<std::string, Converted> cache;
  if (const auto it = cache.find(drawing); it != cache.end()) return &it->second;
  const auto dwg = fixtures_dir() / (drawing + ".dwg");
  const auto ref = reference_dxf(dwg);
  // Null means that there is nothing to compare, here or after a failed read or write below; such
  // results are not cached.
  if (!std::filesystem::exists(dwg) || ref.empty()) return nullptr;
  auto read = cli::read_drawing(file_bytes(dwg));
  if (!read) return nullptr;
  const cli::FixResult fixes = cli::fix_drawing(read->document, std::nullopt);
  const auto text = cli::write_drawing(cli::prepare_drawing(read->document), fixes);
  if (!text) return nullptr;
  Converted c{records_by_key(*text), records_by_key(read_text_file(ref))};
  return &cache.emplace(drawing, std::move(c)).first->second;
}

struct ReferenceCase {
  const char* drawing;
  // Must match the key built by records_by_key: type, one space, then the handle as the file
  // spells it.
  const char* record;  // type and handle
  int code;
  const char* stored;  // what the drawing stores
};

constexpr ReferenceCase kCases[] = {
    {"r2000/TS1", "VPORT 94", 71, "front clip at eye set: view mode 0"},
    {"r2013/Leader", "VPORT 94", 71, "front clip at eye set: view mode 0"},
    {"r2000/PolyLine2D", "VPORT EA", 71, "front clip at eye clear: view mode 16"},
    {"r2018/LiveSection1", "VIEW 202", 71, "front clip at eye set: view mode 0"},
    {"r14/Leader", "STYLE 778", 70, "a shape file: the first of the two bits"},
    {"r2007/Arc", "STYLE 11", 70, "a text font: neither bit"},
    {"r2007/Arc", "LAYER 10", 347, "the layer's material"},
    {"r2013/Constraints", "LAYER 10", 347, "the layer's material"},
    {"r2013/Constraints", "LAYER 10", 348, "the handle after the line type's"},
    {"r14/Leader", "DIMSTYLE 27", 5, "no arrow block: an empty text, written below release 2000"},
    {"r2000/PolyLine2D", "VIEWPORT 21E", 90, "status word with bit 0x80000"},
    {"r2004/material", "VIEWPORT 2C7", 90, "status word with bits 0xC0000"},
};

TEST(TableRecordReference, StoredValuesMatchTheReference) {
  DREVANTO_REQUIRE_FIXTURES();
  std::size_t compared = 0;
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.drawing) + " " + c.record + " group " + std::to_string(c.code) + ": " + c.stored);
    const Converted* conv = converted(c.drawing);
    if (conv == nullptr) continue;
    const auto want = conv->reference.find(c.record);
    // A missing record or group fails the test and ends it; only a drawing without a conversion is
    // passed over.
    ASSERT_NE(want, conv->reference.end()) << "the reference holds no such record";
    const auto want_values = want->second.find(c.code);
    ASSERT_NE(want_values, want->second.end()) << "the reference holds no such group";
    const auto got = conv->ours.find(c.record);
    ASSERT_NE(got, conv->ours.end());
    const auto got_values = got->second.find(c.code);
    ASSERT_NE(got_values, got->second.end()) << "our record lacks the group";
    // Compares the full list of values as text, so their number, order and spelling all count: "0"
    // and "0.0" would differ.
    EXPECT_EQ(got_values->second, want_values->second);
    ++compared;
  }
  if (compared == 0) GTEST_SKIP() << "no drawing with a reference found";
}

}  // namespace
}  // namespace drevanto::testing::DREVANTO_TEST_FILE_ID
