/*
 * Writes the bodies of small objects such as groups, scales, sort tables, book colours and image
 * definitions, and checks that each reader returns the stored values. Each test fills a
 * BodyBuilder in the order in which the reader consumes the fields, takes a reader from it and
 * compares the resulting record. Counts that the record cannot hold must give an empty list and an
 * error, and colours are checked in both their storage forms.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "io/dwg/dwg_stream_readers/object_reader/objects/book_color.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/objects/group.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/objects/image_definition.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/objects/raster_variables.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/objects/scale.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/objects/sort_entities_table.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/objects/underlay_definition.hpp"
#include "record_builder.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

using testing::BodyBuilder;

TEST(GroupReader, ReadsDescriptionFlagsAndHandlesPerRelease) {
  for (const DxfVersion release : {DxfVersion::AC1015, DxfVersion::AC1021, DxfVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(release));
    BodyBuilder b(release);
    // The three handles carry the reference codes 5, 4 and 3, yet come back as plain values, so
    // these codes do not alter the handle. The short 2 shows that any nonzero value makes the
    // group selectable.
    b.text("doors").bs(1).bs(2).bl(3).h(0x31).h(0x32, 4).h(0x33, 3);
    auto reader = b.reader();
    const GroupData g = read_group(reader);
    ASSERT_TRUE(reader.check_error().has_value());
    EXPECT_EQ(g.description, "doors");
    EXPECT_EQ(g.unnamed, 1);
    EXPECT_TRUE(g.selectable);
    EXPECT_EQ(g.entity_handles, (std::vector<Handle>{0x31, 0x32, 0x33}));
  }
}

TEST(GroupReader, CountBeyondTheRecordReadsNoHandles) {
  BodyBuilder b(DxfVersion::AC1018);
  // Promises 5000 handles but holds one; not even that one may end up in the list.
  b.text("").bs(0).bs(0).bl(5000).h(0x31);
  auto reader = b.reader();
  const GroupData g = read_group(reader);
  EXPECT_TRUE(g.entity_handles.empty());
  const auto err = reader.check_error();
  ASSERT_FALSE(err.has_value());
  EXPECT_NE(err.error().message().find("Invalid DWG array count 5000:"), std::string::npos);
}

TEST(ScaleReader, KeepsTheStoredUnitScaleFlag) {
  BodyBuilder b(DxfVersion::AC1021);
  // One paper unit equals one drawing unit here, yet the flag is stored as false. The reader must
  // return the stored bit and not derive it from the units.
  b.bs(4).text("1:1").bd(1.0).bd(1.0).bit(false);
  auto reader = b.reader();
  const ScaleData s = read_scale(reader);
  ASSERT_TRUE(reader.check_error().has_value());
  EXPECT_EQ(s.scale_value, 4);
  EXPECT_EQ(s.name, "1:1");
  EXPECT_EQ(s.paper_units, 1.0);
  EXPECT_EQ(s.drawing_units, 1.0);
  EXPECT_FALSE(s.unit_scale);
}

TEST(SortEntitiesTableReader, ResolvesRelativeSortHandlesAgainstTheRecord) {
  BodyBuilder b(DxfVersion::AC1018);
  b.bl(2);
  // Sort handles lie inline in the main stream and are relative to the record's own handle 0x40:
  // code 6 gives 0x41 and code 8 gives 0x3F.
  b.main().write_handle(6, 0);  // own + 1
  b.main().write_handle(8, 0);  // own - 1
  // The block owner comes first, then the entity handles, which are paired by position with the
  // sort handles above: 0x70 with 0x41, 0x71 with 0x3F.
  b.h(0x1F, 4).h(0x70, 4).h(0x71, 4);
  auto reader = b.reader(0x40);
  const SortEntitiesTableData t = read_sort_entities_table(reader);
  ASSERT_TRUE(reader.check_error().has_value());
  EXPECT_EQ(t.block_owner, 0x1Fu);
  EXPECT_EQ(t.entries, (std::vector<SortEntitiesEntry>{{0x70, 0x41}, {0x71, 0x3F}}));
}

TEST(SortEntitiesTableReader, EmptyOrInvalidCountStillReadsTheOwner) {
  for (const std::int32_t count : {0, -3, 99999}) {
    SCOPED_TRACE(count);
    BodyBuilder b(DxfVersion::AC1018);
    b.bl(count).h(0x1F, 4);
    auto reader = b.reader();
    const SortEntitiesTableData t = read_sort_entities_table(reader);
    EXPECT_TRUE(t.entries.empty());
    // Zero is a valid count; the negative and the oversized one must both leave an error on the
    // reader.
    EXPECT_EQ(reader.check_error().has_value(), count == 0);
    if (count == 0) {
      EXPECT_EQ(t.block_owner, 0x1Fu);
    }
  }
}

TEST(BookColorReader, IndexBeforeR2004) {
  // Out-of-range indexes are mapped rather than refused: 300 falls back to 7, and -5 loses its
  // sign and becomes 5. The values 0 and 256 mean by-block and by-layer.
  struct Case {
    std::int16_t index;
    Color expected;
  } cases[] = {{300, Color::index(7)}, {-5, Color::index(5)}, {0, Color::by_block()}, {256, Color::by_layer()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    BodyBuilder b(DxfVersion::AC1015);
    b.bs(c.index);
    auto reader = b.reader();
    const BookColorData d = read_book_color(reader);
    ASSERT_TRUE(reader.check_error().has_value());
    EXPECT_EQ(d.color, c.expected);
    EXPECT_TRUE(d.color_name.empty());
    EXPECT_TRUE(d.book_name.empty());
  }
}

TEST(BookColorReader, ColourValueAndNamesFromR2004) {
  // The top byte selects the meaning. 0xC2 holds red, green and blue, so FF 80 00 is (255, 128,
  // 0); 0xC3 holds an index, where 0 means by-block. For 0xC0, 0xC1 and 0xC8 the low bits are
  // ignored, and an unknown top byte such as 0x01 is read as a true colour.
  struct Case {
    std::uint32_t value;
    Color expected;
  } cases[] = {
      {0xC2FF8000u, Color::true_color(255, 128, 0)}, {0xC3000000u, Color::by_block()},
      {0xC3000005u, Color::index(5)},                {0xC0000012u, Color::by_layer()},
      {0xC1000009u, Color::by_block()},              {0xC8000001u, Color::no_color()},
      {0x01020304u, Color::true_color(2, 3, 4)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    BodyBuilder b(DxfVersion::AC1018);
    // The leading index 12 has no influence on the result, because the colour value decides. In
    // the byte after it, bit 1 announces the colour name and bit 2 the book name, so 3 brings both
    // texts.
    b.bs(12).bl(static_cast<std::int32_t>(c.value)).rc(3).text("RED 01").text("PANTONE");
    auto reader = b.reader();
    const BookColorData d = read_book_color(reader);
    ASSERT_TRUE(reader.check_error().has_value());
    EXPECT_EQ(d.color, c.expected);
    EXPECT_EQ(d.color_name, "RED 01");
    EXPECT_EQ(d.book_name, "PANTONE");
  }
  BodyBuilder b(DxfVersion::AC1027);
  // With flags 2 only the book name is stored. A reader that always took two texts would put BOOK
  // into color_name.
  b.bs(0).bl(static_cast<std::int32_t>(0xC2010203u)).rc(2).text("BOOK");
  auto reader = b.reader();
  const BookColorData d = read_book_color(reader);
  EXPECT_TRUE(d.color_name.empty());
  EXPECT_EQ(d.book_name, "BOOK");
}

TEST(ImageDefinitionReader, ReadsFieldsInOrder) {
  BodyBuilder b(DxfVersion::AC1024);
  // For AC1024 the path goes to the string stream, so in the main stream the loaded bit follows
  // the height directly.
  b.bl(0).rd(640.0).rd(480.0).text("C:\\img\\a.png").bit(true).rc(5).rd(0.5).rd(0.25);
  auto reader = b.reader();
  const ImageDefinitionData d = read_image_definition(reader);
  ASSERT_TRUE(reader.check_error().has_value());
  EXPECT_EQ(d.image_size, (Vector2{640.0, 480.0}));
  EXPECT_EQ(d.file_path, "C:\\img\\a.png");
  EXPECT_TRUE(d.loaded);
  EXPECT_EQ(d.resolution_units, 5);
  EXPECT_EQ(d.pixel_size, (Vector2{0.5, 0.25}));
}

TEST(RasterVariablesAndUnderlayReaders, ReadTheirFields) {
  BodyBuilder b(DxfVersion::AC1018);
  b.bl(1).bs(1).bs(0).bs(5);
  auto reader = b.reader();
  const RasterVariablesData v = read_raster_variables(reader);
  EXPECT_EQ(v.class_version, 1);
  EXPECT_EQ(v.display_frame, 1);
  EXPECT_EQ(v.display_quality, 0);
  EXPECT_EQ(v.units, 5);

  // Both texts go to the string stream in this release, so the main stream stays empty and the
  // reader must still succeed.
  BodyBuilder u(DxfVersion::AC1032);
  u.text("plan.pdf").text("1");
  auto ur = u.reader();
  const UnderlayDefinitionData d = read_underlay_definition(ur);
  ASSERT_TRUE(ur.check_error().has_value());
  EXPECT_EQ(d.file_name, "plan.pdf");
  EXPECT_EQ(d.item_name, "1");
}

}  // namespace
}  // namespace drevanto::io::dwg
