// Drawings holding TOLERANCE and OLE2FRAME records: every one becomes an entity of the document.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "entities/ole2_frame.hpp"
#include "entities/tolerance.hpp"
#include "io/dwg/dwg_reader/dwg_reader.hpp"
#include "support/fixtures.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

// Records named `name` in the reference DXF (ENTITIES and BLOCKS alike).
std::size_t reference_count(const std::filesystem::path& dxf, const std::string& name) {
  // Reads the file as pairs of lines, a group code and then its value. A path that cannot be
  // opened gives 0 rather than an error, so callers check first that the reference path is not
  // empty.
  std::ifstream in(dxf, std::ios::binary);
  std::string code, value;
  std::size_t n = 0;
  auto trim = [](std::string& s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.pop_back();
    // For a blank line the loop above has already emptied the string; the search then returns
    // npos, and erasing from 0 on an empty string is harmless.
    s.erase(0, s.find_first_not_of(' '));
  };
  // Taking two lines per turn keeps codes and values in step, so a value that happens to be "0" is
  // not mistaken for a code. Binary mode may leave a '\r', so "  0\r" has to be trimmed to "0"
  // before it compares equal.
  while (std::getline(in, code) && std::getline(in, value)) {
    trim(code);
    trim(value);
    if (code == "0" && value == name) ++n;
  }
  return n;
}

// The cast is unchecked: T must be the class that `kind` stands for. The pointers are borrowed
// from `doc` and must not outlive it.
template <typename T>
std::vector<const T*> entities_of(const document::CadDocument& doc, entities::EntityType kind) {
  std::vector<const T*> out;
  for (const auto& e : doc.entities)
    if (e && e->kind() == kind) out.push_back(static_cast<const T*>(e.get()));
  return out;
}

struct Drawing {
  read_result::ReadOutcome outcome;
  std::filesystem::path reference;
};

// Gives nullopt both for an absent file and for a failed read, but only the failed read marks the
// test as failed. ADD_FAILURE is used because the fatal assertions cannot return from a function
// with a result.
std::optional<Drawing> read_fixture(const std::string& relative) {
  const auto path = drevanto::testing::fixtures_dir() / relative;
  if (!std::filesystem::exists(path)) return std::nullopt;
  const std::vector<std::uint8_t> bytes = drevanto::testing::file_bytes(path);
  DwgReader reader(bytes);
  reader.failsafe = true;
  auto read = reader.read();
  if (!read) {
    ADD_FAILURE() << relative << ": " << read.error().message();
    return std::nullopt;
  }
  return Drawing{std::move(*read), drevanto::testing::reference_dxf(path)};
}

void expect_no_record_failures(const read_result::ReadOutcome& o) {
  // rfind with position 0 tests for a prefix: "record-x" gives 0 and fails, while "kind-not-built"
  // gives npos and passes.
  for (const auto& d : o.stats.diagnostics) EXPECT_NE(d.code.rfind("record-", 0), 0u) << d.code << ": " << d.message;
}

TEST(FrameFixtures, TolerancesMatchTheReference) {
  DREVANTO_REQUIRE_FIXTURES();
  for (const char* name : {"r13/example_r13.dwg", "r14/example_r14.dwg", "r2010/Leader.dwg"}) {
    SCOPED_TRACE(name);
    auto d = read_fixture(name);
    if (!d) continue;
    expect_no_record_failures(d->outcome);
    const auto found = entities_of<entities::Tolerance>(d->outcome.document, entities::EntityType::Tolerance);
    ASSERT_FALSE(d->reference.empty());
    EXPECT_EQ(found.size(), reference_count(d->reference, "TOLERANCE"));
    // Equal counts would also hold at 0 and 0, and front() needs an element.
    ASSERT_FALSE(found.empty());
    const entities::Tolerance& t = *found.front();
    EXPECT_EQ(t.text.rfind("{\\Fgdt;", 0), 0u) << t.text;
    EXPECT_EQ(t.normal, (Vector3{0, 0, 1}));
    ASSERT_TRUE(t.dimension_style_handle.has_value());
    // The std::string makes this a comparison of text; two plain char pointers would compare
    // addresses.
    if (std::string(name) == "r2010/Leader.dwg") {
      EXPECT_NEAR(t.insertion_point.x, 20.04893464846821, 1e-9);
      EXPECT_NEAR(t.insertion_point.y, 16.80016719146989, 1e-9);
      EXPECT_EQ(t.dimension_style_name, "Standard");
    } else {
      EXPECT_NEAR(t.insertion_point.x, 9682.61740949763, 1e-8);
      EXPECT_NEAR(t.insertion_point.y, 2086.095339255015, 1e-8);
      EXPECT_EQ(t.dimension_style_name, "ISO-25");
      EXPECT_EQ(t.common.layer, "TAVOLO_3");
    }
  }
}

TEST(FrameFixtures, Ole2FrameMatchesTheReference) {
  DREVANTO_REQUIRE_FIXTURES();
  auto d = read_fixture("r2000/TS1.dwg");
  if (!d) GTEST_SKIP() << "r2000/TS1.dwg not found";
  expect_no_record_failures(d->outcome);
  const auto found = entities_of<entities::Ole2Frame>(d->outcome.document, entities::EntityType::Ole2Frame);
  ASSERT_FALSE(d->reference.empty());
  ASSERT_EQ(found.size(), reference_count(d->reference, "OLE2FRAME"));
  // With exactly one frame, front() below is the one the expected values belong to.
  ASSERT_EQ(found.size(), 1u);
  const entities::Ole2Frame& f = *found.front();
  EXPECT_EQ(f.common.handle, 0x255u);
  EXPECT_EQ(f.object_type, 2);
  EXPECT_EQ(f.tile_mode, 0);
  EXPECT_EQ(f.trailing_byte, 1);
  EXPECT_TRUE(std::holds_alternative<entities::Ole2FrameHeaderData>(f.data));
  EXPECT_NEAR(f.upper_left.x, 30.13602472538446, 1e-9);
  EXPECT_NEAR(f.upper_left.y, -18.98882829402869, 1e-9);
  EXPECT_NEAR(f.lower_right.x, 35.27188116753285, 1e-9);
  EXPECT_NEAR(f.lower_right.y, -22.39344715050545, 1e-9);
  EXPECT_TRUE(f.storage.has_file()) << "the embedded compound file is decoded";
}

}  // namespace
}  // namespace drevanto::io::dwg
