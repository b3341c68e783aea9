/*
 * Builds multiline style bodies and reads them back with read_mlinestyle, mainly to pin how an
 * element names its linetype: by a short index up to AC1027, by a handle in AC1032. write_head
 * writes everything in front of the elements, including their count, and each test then appends
 * the elements itself.
 */
#include "io/dwg/dwg_stream_readers/object_reader/objects/mlinestyle.hpp"

#include <cstdint>

#include <gtest/gtest.h>

#include "record_builder.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

using testing::BodyBuilder;

// The count is written as given and need not match the elements that the caller adds afterwards.
void write_head(BodyBuilder& b, std::uint8_t elements) {
  b.text("WALL").text("double wall").bs(0x0113);
  if (b.release() >= DxfVersion::AC1018) b.cmc_raw(0xC3000003u); else b.cmc_index(3);
  b.bd(1.0).bd(2.0).rc(elements);
}

TEST(MLineStyleReader, ElementLinetypeIsAnIndexBeforeR2018) {
  for (const DxfVersion release : {DxfVersion::AC1015, DxfVersion::AC1021, DxfVersion::AC1027}) {
    SCOPED_TRACE(static_cast<int>(release));
    BodyBuilder b(release);
    write_head(b, 2);
    b.bd(0.5);
    if (release >= DxfVersion::AC1018) b.cmc_raw(0xC3000001u); else b.cmc_index(1);
    // As a signed short 0xFFFF is -1, the linetype_index expected below; 0x7FFF of the second
    // element is the largest positive short and stays as it is.
    b.bs(static_cast<std::int16_t>(0xFFFF));
    b.bd(-0.5);
    // Both forms mean by-layer: the bare index 256, and the top byte 0xC0 in the colour value.
    if (release >= DxfVersion::AC1018) b.cmc_raw(0xC0000000u); else b.cmc_index(256);
    b.bs(0x7FFF);
    auto reader = b.reader();
    const MLineStyleData s = read_mlinestyle(reader, release);
    ASSERT_TRUE(reader.check_error().has_value());
    EXPECT_EQ(s.name, "WALL");
    EXPECT_EQ(s.description, "double wall");
    EXPECT_EQ(s.flags, 0x0113);
    EXPECT_EQ(s.fill_color, Color::index(3));
    EXPECT_EQ(s.start_angle, 1.0);
    EXPECT_EQ(s.end_angle, 2.0);
    ASSERT_EQ(s.elements.size(), 2u);
    EXPECT_EQ(s.elements[0].offset, 0.5);
    EXPECT_EQ(s.elements[0].color, Color::index(1));
    EXPECT_EQ(s.elements[0].linetype_index, -1);
    EXPECT_EQ(s.elements[1].color, Color::by_layer());
    EXPECT_EQ(s.elements[1].linetype_index, 0x7FFF);
  }
}

TEST(MLineStyleReader, ElementEndsWithAHandleFromR2018) {
  BodyBuilder b(DxfVersion::AC1032);
  write_head(b, 1);
  b.bd(0.25).cmc_raw(0xC2102030u).h(0x16, 5);
  b.bs(99);  // would be an index before R2018; not read
  auto reader = b.reader();
  const MLineStyleData s = read_mlinestyle(reader, DxfVersion::AC1032);
  ASSERT_TRUE(reader.check_error().has_value());
  ASSERT_EQ(s.elements.size(), 1u);
  EXPECT_EQ(s.elements[0].linetype_handle, 0x16u);
  EXPECT_EQ(s.elements[0].linetype_index, 0);
  EXPECT_EQ(s.elements[0].color, Color::true_color(0x10, 0x20, 0x30));
  // The short 99 must still be unread, so the main stream cannot be used up.
  EXPECT_GT(reader.main().remaining_bits(), 0);
}

TEST(MLineStyleReader, MoreElementsThanBitsFailsTheRecord) {
  BodyBuilder b(DxfVersion::AC1027);
  write_head(b, 255);
  b.bd(0.5);
  auto reader = b.reader();
  const MLineStyleData s = read_mlinestyle(reader, DxfVersion::AC1027);
  // The list keeps its promised length and reads past the end yield 0.0, so the size alone does
  // not reveal the damage; check_error does.
  EXPECT_EQ(s.elements.size(), 255u);
  EXPECT_EQ(s.elements.back().offset, 0.0);
  EXPECT_FALSE(reader.check_error().has_value());
}

}  // namespace
}  // namespace drevanto::io::dwg
