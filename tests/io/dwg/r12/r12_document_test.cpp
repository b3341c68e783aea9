// Release-12 drawings read into documents: the decoded pairs through the DXF reader, the drawing's
// header in place, and what the reference DXF files hold.
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "cli/pipeline.hpp"
#include "entities/all_entities.hpp"
#include "io/dwg/dwg_reader/dwg_reader.hpp"
#include "io/dwg/r12/r12_document.hpp"
#include "io/dwg/r12/r12_header.hpp"
#include "io/dwg/r12/r12_records.hpp"
#include "io/dxf/reader/dxf_reader.hpp"
#include "support/fixtures.hpp"
#include "tables/table_key.hpp"

namespace drevanto::io::dwg::r12::DREVANTO_TEST_FILE_ID {
namespace {

// Entities by DXF record name, block contents included (attributes live in their inserts).
std::map<std::string, std::size_t> kinds(const document::CadDocument& doc) {
  // Two documents can be compared through this map whatever order their entities are in.
  // Dimensions are folded into one name and a solid flagged as a trace is counted apart, since DXF
  // writes them as DIMENSION and TRACE.
  std::map<std::string, std::size_t> out;
  for (const auto& e : doc.entities) {
    std::string name(e->type_name());
    if (e->kind() == entities::EntityType::Dimension) name = "DIMENSION";
    if (e->kind() == entities::EntityType::Solid && static_cast<const entities::Solid&>(*e).is_trace) name = "TRACE";
    ++out[name];
  }
  return out;
}

template <typename Table>
std::set<std::string> names(const Table& t) {
  // The names go through table_key before they are compared, and the set drops order. Records
  // without a name are left out, as they have nothing to match on.
  std::set<std::string> out;
  for (const auto& [key, rec] : t)
    if (!rec.name.empty()) out.insert(tables::table_key(rec.name));
  return out;
}

// Each fixture is read twice: decode_drawing gives the raw header values, and DwgReader gives the
// finished document, which is then checked against them.
TEST(R12Document, EveryFixtureReadsAsRelease12) {
  const auto drawings = drevanto::testing::fixture_drawings("r12");
  if (drawings.empty()) GTEST_SKIP() << "no release-12 fixtures";
  for (const auto& path : drawings) {
    SCOPED_TRACE(path.filename().string());
    const auto bytes = drevanto::testing::file_bytes(path);
    const auto decoded = decode_drawing(bytes);
    ASSERT_TRUE(decoded.has_value()) << decoded.error().message();
    DwgReader reader(bytes);
    reader.failsafe = true;
    auto outcome = reader.read();
    ASSERT_TRUE(outcome.has_value()) << outcome.error().message();
    const document::CadDocument& doc = outcome->document;
    EXPECT_EQ(outcome->stats.source_version, "AC1009");
    EXPECT_EQ(doc.version, DxfVersion::AC1009);
    // The drawing's own variables, with the seed past every handle the read gave out.
    EXPECT_EQ(doc.header.dwgcodepage, decoded->header.variables.dwgcodepage);
    EXPECT_EQ(doc.header.extmin, decoded->header.variables.extmin);
    // The seed may rise above the stored one, because objects that get a handle during the read
    // use up numbers, but it may not fall below it.
    EXPECT_GE(doc.header.handseed, decoded->header.variables.handseed);
    // HANDSEED is the next handle to be given out, so the comparison is strict: an entity whose
    // handle equals the seed would share it with the next new object.
    for (const auto& e : doc.entities) EXPECT_LT(e->handle(), doc.header.handseed);
    // A block record owns three handles: its own and those of its BLOCK and ENDBLK. They are
    // checked here because the loop over entities doesn't look at block records.
    for (const auto& [k, br] : doc.block_records) {
      EXPECT_LT(br.handle, doc.header.handseed) << br.name;
      EXPECT_LT(br.block_entity_handle, doc.header.handseed) << br.name;
      EXPECT_LT(br.block_end_handle, doc.header.handseed) << br.name;
    }
    // An empty document would pass the loops above without a single check.
    EXPECT_GT(cli::count_entities(doc), 0u);
  }
}

TEST(R12Document, MatchesTheReferenceDrawings) {
  // The numbers are the entity counts expected from cli::count_entities for each fixture.
  const std::pair<const char*, std::uint64_t> cases[] = {{"entities-2d", 23}, {"entities-3d", 24}};
  const auto root = drevanto::testing::fixtures_dir();
  if (root.empty()) GTEST_SKIP() << "no fixtures";
  for (const auto& [name, entity_count] : cases) {
    SCOPED_TRACE(name);
    const auto dwg = root / "r12" / (std::string(name) + ".dwg");
    const auto ref_path = drevanto::testing::reference_dxf(dwg);
    // GTEST_SKIP returns from the whole test, so an absent file in the first case also leaves the
    // second one unread.
    if (!std::filesystem::exists(dwg) || ref_path.empty()) GTEST_SKIP() << "fixture absent";
    auto ours = read_document(drevanto::testing::file_bytes(dwg));
    ASSERT_TRUE(ours.has_value()) << ours.error().message();
    const auto ref_bytes = drevanto::testing::file_bytes(ref_path);
    auto ref = io::dxf::reader::read_dxf(ref_bytes);
    ASSERT_TRUE(ref.has_value()) << ref.error().message();
    const document::CadDocument& a = *ours;
    const document::CadDocument& b = ref->document;
    // The fixed count backs up the comparison with the reference: if both readers lost the same
    // entity, the kinds would still agree.
    EXPECT_EQ(cli::count_entities(a), entity_count);
    EXPECT_EQ(kinds(a), kinds(b));
    EXPECT_EQ(names(a.layers), names(b.layers));
    EXPECT_EQ(names(a.block_records), names(b.block_records));
    EXPECT_EQ(names(a.text_styles), names(b.text_styles));
    // A shape is drawn from a shape file, which it reaches through a text style. The handle must
    // therefore be present, which is asserted before it is dereferenced, and must lead to a record
    // in this document.
    for (const auto& e : a.entities) {
      if (e->kind() != entities::EntityType::Shape) continue;
      const auto& shape = static_cast<const entities::Shape&>(*e);
      EXPECT_EQ(shape.shape_number, 131);
      ASSERT_TRUE(shape.style_handle.has_value()) << "the shape keeps its shape file's style";
      EXPECT_NE(a.text_styles.find_by_handle(*shape.style_handle), nullptr);
    }
  }
}

// Values holding line ends, carets or group-0 text reach the document as they are: the pairs are
// never turned into text, so no value becomes further pairs.
TEST(R12Document, HostileValuesStayValues) {
  const auto root = drevanto::testing::fixtures_dir();
  const auto path = root / "r12" / "entities-2d.dwg";
  // The empty root is tested first, as the path built from it would be relative to the working
  // directory.
  if (root.empty() || !std::filesystem::exists(path)) GTEST_SKIP() << "fixture absent";
  auto decoded = decode_drawing(drevanto::testing::file_bytes(path));
  ASSERT_TRUE(decoded.has_value());
  // Written out as DXF text, this value would end at "a" and go on as group 0 LINE and group 8,
  // that is, as an extra entity. ^J is the DXF caret form of a line feed and must stay two
  // characters.
  const std::string hostile = "a\r\n0\nLINE\n8\nX^J^\t\n";
  EntityRecord text{"TEXT", {{8, "0"}, {10, "1"}, {20, "2"}, {40, "1"}, {1, hostile}}};
  // Appended last, so the final TEXT met in model space further down is this one.
  decoded->entities.push_back(text);
  // Both record types count, since either one becomes a Line entity. The count has to be taken
  // now, because decoded is moved into read_decoded next.
  const std::size_t lines_before = [&] {
    std::size_t n = 0;
    for (const auto& e : decoded->entities) n += e.type == "LINE" || e.type == "3DLINE";
    return n;
  }();
  auto doc = read_decoded(std::move(*decoded));
  ASSERT_TRUE(doc.has_value()) << doc.error().message();
  std::size_t lines = 0;
  const entities::Text* last_text = nullptr;
  for (const Handle h : doc->model_space()->entity_handles) {
    const auto* e = doc->get_entity(h);
    if (e->kind() == entities::EntityType::Line) ++lines;
    if (e->kind() == entities::EntityType::Text) last_text = static_cast<const entities::Text*>(e);
  }
  // One line more than before would mean that part of the value had been read as pairs.
  EXPECT_EQ(lines, lines_before);
  ASSERT_NE(last_text, nullptr);
  EXPECT_EQ(last_text->value, hostile);
}

TEST(R12Document, KeepsTheReleaseAndTheFormatByteOfItsFileHeader) {
  const auto drawings = drevanto::testing::fixture_drawings("r12");
  if (drawings.empty()) GTEST_SKIP() << "no release-12 fixtures";
  // A local copy of the file, changed in place: both rounds of the loop patch the same bytes, so
  // each one has to set the flag and the CRC afresh.
  auto bytes = drevanto::testing::file_bytes(drawings.front());
  ASSERT_GT(bytes.size(), 0x0Bu);
  for (const std::uint8_t flag : {std::uint8_t{0}, std::uint8_t{0x5A}}) {
    SCOPED_TRACE(static_cast<int>(flag));
    bytes[0x0B] = flag;
    // The byte lies inside the header's CRC: seal it again, as a writer of that byte would.
    const std::size_t crc_at = header_crc_offset(static_cast<std::uint16_t>(bytes[0x11] | (bytes[0x12] << 8)));
    // The CRC covers the bytes from the start of the file up to its own position, which depends on
    // the variable count stored at 0x11. It is stored low byte first, right after the bytes it
    // covers.
    const std::uint16_t crc = crc16(std::span<const std::uint8_t>(bytes).first(crc_at));
    bytes[crc_at] = static_cast<std::uint8_t>(crc & 0xFF);
    bytes[crc_at + 1] = static_cast<std::uint8_t>(crc >> 8);
    const auto doc = read_document(bytes);
    ASSERT_TRUE(doc.has_value()) << doc.error().message();
    EXPECT_EQ(doc->source_format_flag, flag);
    EXPECT_EQ(doc->source_version, std::optional<DxfVersion>(DxfVersion::AC1009));
  }
}

}  // namespace
}  // namespace drevanto::io::dwg::r12
