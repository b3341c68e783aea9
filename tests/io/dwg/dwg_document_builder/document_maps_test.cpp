// What the record pass keeps beside the objects: block representations, view-representation handle
// lists, section-definition owners and the section view style; a failed record leaves none of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "classes/dxf_class.hpp"
#include "io/dwg/dwg_document_builder/build_state.hpp"
#include "io/dwg/dwg_document_builder/entity_arm_harness.hpp"
#include "objects/class_object.hpp"
#include "objects/associative.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

using test::FieldWriter;
using test::ObjectRecord;

constexpr DxfVersion kRelease = DxfVersion::AC1027;
constexpr std::uint16_t kViewRep = 500, kSectionDefinition = 501, kSectionStyle = 502, kBlockRepresentation = 503;

// Runs the catalogue and the record pass of a builder over object records laid one after another.
struct ObjectPass {
  document::CadDocument doc = document::CadDocument::bare();
  DwgBuildVisitor visitor;
  std::optional<DwgDocumentBuilder> builder;
  std::optional<BuildRun> run;

  void build(std::vector<ObjectRecord> records) {
    std::vector<std::uint8_t> data;
    HandleMap offsets;
    std::vector<std::pair<Handle, std::uint64_t>> map;
    for (ObjectRecord& rec : records) {
      rec.version = kRelease;
      offsets[rec.handle] = static_cast<std::int64_t>(data.size());
      map.emplace_back(rec.handle, data.size());
      const auto bytes = test::object_record_bytes(rec);
      data.insert(data.end(), bytes.begin(), bytes.end());
    }
    doc.version = kRelease;
    // The block representation comes as a class number, which the catalogue gives its own code.
    auto representation = classes::DxfClass::make("ACDB_BLOCKREPRESENTATION_DATA", "AcDbBlockRepresentationData");
    representation.class_number = static_cast<std::int16_t>(kBlockRepresentation);
    doc.classes.push_preserving(representation);
    builder.emplace(DwgObjectReader(test::shared(data), map, kRelease), offsets);
    builder->set_thread_hint(1);
    run.emplace(BuildRun{*builder, doc, visitor});
    for (const ObjectRecord& rec : records) run->handles.push_back(rec.handle);
    std::sort(run->handles.begin(), run->handles.end());
    run->run_catalogue();
    run->classes.class_dxf_names = {{kViewRep, "AcDbViewRep"},
                                   {kSectionDefinition, "ACDBVIEWREPSECTIONDEFINITION"},
                                   {kSectionStyle, "ACDBSECTIONVIEWSTYLE"}};
    run->run_record_pass();
  }

  bool failed(Handle h) const {
    return std::any_of(run->diagnostics.begin(), run->diagnostics.end(), [h](const auto& d) {
      return d.code == "record-decode-failed" && d.handle == std::optional<std::uint64_t>(h);
    });
  }
};

// ACDB_BLOCKREPRESENTATION_DATA: its flags, then its block; without the block the record fails.
ObjectRecord block_representation(Handle own, Handle block, bool cut = false) {
  ObjectRecord rec;
  rec.stored_type = kBlockRepresentation;
  rec.handle = own;
  rec.body = [](FieldWriter& m, FieldWriter&) { m.bs(1); };
  if (!cut) rec.handles = [block](FieldWriter& h) { h.h(block, 4); };
  return rec;
}

// A record of one of the classes whose body the class reader cannot read (it begins with a
// 32-bit value that is not there), so that it is kept raw; `handles` follow its owner.
ObjectRecord raw_class_record(std::uint16_t type, Handle own, Handle owner, std::vector<Handle> handles = {}) {
  ObjectRecord rec;
  rec.stored_type = type;
  rec.handle = own;
  rec.owner = owner;
  rec.body = [](FieldWriter& m, FieldWriter&) { m.bb(0); };
  rec.handles = [handles](FieldWriter& h) {
    for (const Handle x : handles) h.h(x, 5);
  };
  return rec;
}

// The twenty handles a view representation lists, zero after the given ones.
std::vector<Handle> twenty(std::vector<Handle> first) {
  first.resize(20, 0);
  return first;
}

struct StyleValues {
  double first = 0.24;   // the identifier height
  double last = 0.2;     // the end-line length
  std::int32_t angles = 2;  // the hatch angle count: one the record cannot hold fails the whole read
};

// A section view style of release 2013: the model-documentation head, then its own part.
ObjectRecord section_style(Handle own, StyleValues v) {
  ObjectRecord rec;
  rec.stored_type = kSectionStyle;
  rec.handle = own;
  rec.body = [v](FieldWriter& m, FieldWriter& t) {
    m.bs(0);
    t.t("Imperial24");
    m.b(false);
    m.bs(0);
    m.bl(0b1001110);  // bits 1, 2, 3 and 6
    m.cmc_index(7);
    m.bd(v.first);
    m.cmc_index(7);
    m.bd(0.3);
    t.t("I, O");
    m.bd(0.48);
    m.bl(25);
    m.cmc_index(7);
    m.bl(50);
    m.cmc_index(7);
    m.bd(0.24);
    m.bd(0.1);
    m.cmc_index(7);
    m.bd(0.24);
    m.bl(1);
    m.bd(0.75);
    m.bl(1);
    t.t("label");
    m.cmc_index(7);
    m.cmc_index(7);
    t.t("ANSI31");
    m.bd(1.0);
    m.bl(0);
    m.b(false);
    m.b(true);
    m.bl(3);
    m.bd(0.18);
    m.bl(1);
    m.bd(v.last);
    m.bl(v.angles);
    for (std::int32_t i = 0; i < std::min(v.angles, 2); ++i) m.bd(0.25 * i);
  };
  rec.handles = [](FieldWriter& h) {
    for (const Handle x : {0x11, 0x21, 0x22, 0x16, 0x17, 0x11}) h.h(static_cast<Handle>(x), 5);
  };
  return rec;
}

document::SectionViewStyleValues expected_values(StyleValues v) {
  document::SectionViewStyleValues out;
  out.measures = {v.first, 0.3, 0.48, 0.1, 0.18, v.last};
  out.handles = {0x21, 0x22};
  out.values = {3, 1};
  out.flags = {true, true, false};
  out.handles_zero = false;
  return out;
}

TEST(RecordPassDocumentMaps, BlockRepresentationsAndViewRepListsAreKeptAndAFailedRecordLeavesNone) {
  ObjectPass pass;
  pass.build({block_representation(0x200, 0x1F), block_representation(0x201, 0x40, true),
              raw_class_record(kViewRep, 0x202, 0x1C, twenty({0x30, 0, 0x31})),
              raw_class_record(kViewRep, 0x203, 0x1C, twenty({})), raw_class_record(kViewRep, 0x204, 0x1C, {0x30})});
  EXPECT_EQ(pass.doc.block_representations.size(), 1u);
  ASSERT_TRUE(pass.doc.block_representations.contains(0x200));
  EXPECT_EQ(*pass.doc.block_representations.find(0x200), 0x1Fu);
  EXPECT_TRUE(pass.failed(0x201));
  EXPECT_FALSE(pass.doc.objects.contains(0x201));
  // The first twenty handles after the owner, without the zero ones at the end; all zero: empty.
  ASSERT_TRUE(pass.doc.object_handle_lists.contains(0x202));
  EXPECT_EQ(*pass.doc.object_handle_lists.find(0x202), (std::vector<Handle>{0x30, 0, 0x31}));
  ASSERT_TRUE(pass.doc.object_handle_lists.contains(0x203));
  EXPECT_TRUE(pass.doc.object_handle_lists.find(0x203)->empty());
  EXPECT_FALSE(pass.doc.object_handle_lists.contains(0x204)) << "a list cut short is not kept";
  ASSERT_TRUE(pass.doc.objects.contains(0x204));
  ASSERT_TRUE(pass.doc.objects.contains(0x202));
  EXPECT_NE(pass.doc.objects.find(0x202)->as<objects::StoredRecordObject>(), nullptr) << "the record is kept raw";
}

TEST(RecordPassDocumentMaps, SectionDefinitionOwnersAreListedOnceAndNeverZero) {
  ObjectPass pass;
  pass.build({raw_class_record(kSectionDefinition, 0x200, 0x50), raw_class_record(kSectionDefinition, 0x201, 0),
              raw_class_record(kSectionDefinition, 0x202, 0x51), raw_class_record(kSectionDefinition, 0x203, 0x50)});
  EXPECT_EQ(pass.doc.section_definition_owners, (std::vector<Handle>{0x50, 0x51}));
}

// A failed record takes back only what it added: an owner that an earlier record of the chunk
// listed stays, even when the failed record has that owner's handle.
TEST(RecordPassDocumentMaps, AFailedRecordKeepsTheOwnersEarlierRecordsListed) {
  ObjectPass pass;
  pass.build({raw_class_record(kSectionDefinition, 0x200, 0x300), block_representation(0x300, 0x1F, true),
              raw_class_record(kSectionDefinition, 0x301, 0x51)});
  EXPECT_TRUE(pass.failed(0x300));
  EXPECT_EQ(pass.doc.section_definition_owners, (std::vector<Handle>{0x300, 0x51}));
}

// The chunk's roll-back against the mark taken before a record: the record's entries go, its
// notes with them, and what came before stays.
TEST(RecordPassDocumentMaps, RollBackReturnsTheChunkToItsMark) {
  DecodedChunk chunk;
  chunk.section_definition_owners = {0x300};
  chunk.failures.push_back({"earlier note", "record-kept-raw", 0x200, 0, 500, false});
  chunk.object_reactors[0x200] = {0x1C};
  const DecodedChunk::Mark mark = chunk.mark();
  chunk.section_definition_owners.push_back(0x52);
  chunk.failures.push_back({"note of the failed record", "class-object-kept-raw", 0x300, 0, 500, false});
  chunk.object_reactors[0x300] = {0x1C};
  chunk.object_handle_lists[0x300] = {0x31};
  chunk.context_data_links[0x300] = 0x40;
  chunk.not_yet_built.emplace_back(0x300, 600);
  chunk.raw_copies.push_back({{1, 2}, 0x300, 500, 0});
  chunk.section_view_style = document::SectionViewStyleValues{};
  chunk.roll_back(mark, 0x300);
  EXPECT_EQ(chunk.section_definition_owners, (std::vector<Handle>{0x300}));
  ASSERT_EQ(chunk.failures.size(), 1u);
  EXPECT_EQ(chunk.failures[0].message, "earlier note");
  EXPECT_TRUE(chunk.object_reactors.contains(0x200));
  EXPECT_FALSE(chunk.object_reactors.contains(0x300));
  EXPECT_TRUE(chunk.object_handle_lists.empty());
  EXPECT_TRUE(chunk.context_data_links.empty());
  EXPECT_TRUE(chunk.not_yet_built.empty());
  EXPECT_TRUE(chunk.raw_copies.empty());
  EXPECT_FALSE(chunk.section_view_style.has_value());
}

TEST(RecordPassDocumentMaps, SectionViewStyleValues) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const StyleValues whole{}, other{.first = 0.5}, cut{.angles = 0x7FFFFFFF};
  struct Case {
    const char* name;
    std::vector<StyleValues> styles;
    std::optional<document::SectionViewStyleValues> expected;
  } cases[] = {
      {"decoded whole", {whole}, expected_values(whole)},
      {"the later of two decoded whole", {whole, other}, expected_values(other)},
      // Read up to its last single value when the whole record does not read.
      {"read as far as its values", {cut}, expected_values(cut)},
      {"one decoded whole is not replaced by one read in part", {whole, {.first = 0.5, .angles = 0x7FFFFFFF}},
       expected_values(whole)},
      {"a first measure that is no number gives none", {{.first = nan, .angles = 0x7FFFFFFF}}, std::nullopt},
      {"a last measure that is no number becomes 0", {{.last = nan, .angles = 0x7FFFFFFF}},
       expected_values({.last = 0.0})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<ObjectRecord> records;
    for (const StyleValues& v : c.styles) records.push_back(section_style(0x200 + records.size(), v));
    ObjectPass pass;
    pass.build(records);
    EXPECT_EQ(pass.doc.section_view_style, c.expected);
    EXPECT_EQ(pass.doc.objects.size(), c.styles.size()) << "every style is kept, whole or raw";
  }
}

TEST(RecordPassDocumentMaps, TheFirstChunkWithASectionViewStyleGivesTheDocumentsStyle) {
  // More records than one chunk holds: a style in the first chunk, another in the second.
  const StyleValues first{}, second{.first = 0.5};
  std::vector<ObjectRecord> records{section_style(0x200, first)};
  for (Handle h = 0x201; h < 0x201 + 530; ++h) records.push_back(block_representation(h, 0x1F));
  records.push_back(section_style(0x201 + 530, second));
  ObjectPass pass;
  pass.build(records);
  EXPECT_EQ(pass.doc.block_representations.size(), 530u);
  EXPECT_EQ(pass.doc.section_view_style, expected_values(first));
}

}  // namespace
}  // namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID
