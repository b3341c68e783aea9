/*
 * Checks the bit-level writer of DWG data against bit patterns worked out by hand, then against
 * the bit reader. The helpers turn both the writer's output and the expected bytes into strings of
 * 0 and 1, so a failure shows the exact bit. Further tests cover values that cross a byte
 * boundary, the difference between a snapshot and a flush, and reading back extreme values. The
 * last two look at the writers built on top: one that holds separate main, text and handle
 * streams, and one that takes its version family from a drawing.
 */
#include "io/dwg/dwg_stream_writers/bit_writer.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/cad_document.hpp"
#include "io/dwg/dwg_stream_readers/bit_reader.hpp"
#include "io/dwg/dwg_stream_writers/merged_writer.hpp"
#include "io/dwg/dwg_stream_writers/object_writer.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The writer's output as a bit string ("0101..."), pending bits included.
std::string bit_string(const DwgBitWriter& w) {
  // The snapshot pads its last byte, so the loop stops at the bit position and not at the end of
  // the bytes. Bit 0 is the highest bit of the first byte, hence the shift by 7 - i % 8.
  std::string s;
  const Bytes b = w.to_bytes_snapshot();
  for (std::uint64_t i = 0; i < w.position_in_bits(); ++i) s += ((b[i / 8] >> (7 - i % 8)) & 1) ? '1' : '0';
  return s;
}

std::string bits_of_bytes(std::initializer_list<std::uint8_t> bytes) {
  std::string s;
  for (auto b : bytes)
    for (int i = 7; i >= 0; --i) s += ((b >> i) & 1) ? '1' : '0';
  return s;
}

// A two-bit code in front of a BS, BL or BD picks the form. Zero is the code alone, and 256 has a
// code of its own as a BS but needs all four bytes as a BL. Numbers are stored low byte first. A
// handle is the other way round: code 3 with 0x1234 gives a byte 0x32, code and byte count, and
// then 0x12, 0x34.
TEST(DwgBitWriterTest, EncodingsBitForBit) {
  struct Case {
    const char* name;
    // A plain function pointer is enough, since none of the lambdas captures anything.
    void (*write)(DwgBitWriter&);
    std::string bits;
  } cases[] = {
      {"BS 0", [](DwgBitWriter& w) { w.write_bit_short(0); }, "10"},
      {"BS 256", [](DwgBitWriter& w) { w.write_bit_short(256); }, "11"},
      {"BS 255", [](DwgBitWriter& w) { w.write_bit_short(255); }, "01" + bits_of_bytes({0xFF})},
      {"BS -1", [](DwgBitWriter& w) { w.write_bit_short(-1); }, "00" + bits_of_bytes({0xFF, 0xFF})},
      {"BS 257", [](DwgBitWriter& w) { w.write_bit_short(257); }, "00" + bits_of_bytes({0x01, 0x01})},
      {"BL 0", [](DwgBitWriter& w) { w.write_bit_long(0); }, "10"},
      {"BL 255", [](DwgBitWriter& w) { w.write_bit_long(255); }, "01" + bits_of_bytes({0xFF})},
      {"BL 256", [](DwgBitWriter& w) { w.write_bit_long(256); }, "00" + bits_of_bytes({0x00, 0x01, 0x00, 0x00})},
      {"BL -2", [](DwgBitWriter& w) { w.write_bit_long(-2); }, "00" + bits_of_bytes({0xFE, 0xFF, 0xFF, 0xFF})},
      {"BD 0", [](DwgBitWriter& w) { w.write_bit_double(0.0); }, "10"},
      {"BD -0", [](DwgBitWriter& w) { w.write_bit_double(-0.0); }, "10"},
      {"BD 1", [](DwgBitWriter& w) { w.write_bit_double(1.0); }, "01"},
      {"BD 2", [](DwgBitWriter& w) { w.write_bit_double(2.0); },
       "00" + bits_of_bytes({0, 0, 0, 0, 0, 0, 0x00, 0x40})},
      {"3BD", [](DwgBitWriter& w) { w.write_3bit_double({0.0, 1.0, 0.0}); }, "100110"},
      {"BLL 0", [](DwgBitWriter& w) { w.write_bit_long_long(0); }, "000"},
      {"BLL 0x1FF", [](DwgBitWriter& w) { w.write_bit_long_long(0x1FF); }, "010" + bits_of_bytes({0xFF, 0x01})},
      {"BLL beyond seven bytes saturates", [](DwgBitWriter& w) { w.write_bit_long_long(~std::uint64_t{0}); },
       "111" + bits_of_bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})},
      {"H 0 code 5", [](DwgBitWriter& w) { w.write_handle(5, 0); }, bits_of_bytes({0x50})},
      {"H 0x1234 code 3", [](DwgBitWriter& w) { w.write_handle(3, 0x1234); }, bits_of_bytes({0x32, 0x12, 0x34})},
      {"H 0x100 code 4", [](DwgBitWriter& w) { w.write_handle(4, 0x100); }, bits_of_bytes({0x42, 0x01, 0x00})},
      {"H eight bytes", [](DwgBitWriter& w) { w.write_handle(2, 0x0102030405060708ull); },
       bits_of_bytes({0x28, 1, 2, 3, 4, 5, 6, 7, 8})},
      {"BB", [](DwgBitWriter& w) { w.write_2bits(0xFE); }, "10"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DwgBitWriter w;
    c.write(w);
    EXPECT_EQ(bit_string(w), c.bits);
  }
}

TEST(DwgBitWriterTest, BitCodesAndBytesAcrossTheBoundary) {
  // Six bits used: a bit code completes the byte.
  DwgBitWriter six;
  for (int i = 0; i < 6; ++i) six.write_bit(true);
  // Six ones followed by 01 make 11111101, which is 0xFD.
  six.write_2bits(1);
  EXPECT_EQ(six.completed_bytes(), (Bytes{0xFD}));
  EXPECT_EQ(six.bit_index(), 0);
  // Seven bits used: one bit spills into the next byte.
  DwgBitWriter seven;
  for (int i = 0; i < 7; ++i) seven.write_bit(false);
  // Only the first bit of the code fits into the byte, giving 0x01; the second becomes the top bit
  // of the next, 0x80 once padded.
  seven.write_2bits(3);
  EXPECT_EQ(seven.completed_bytes(), (Bytes{0x01}));
  EXPECT_EQ(seven.bit_index(), 1);
  EXPECT_EQ(seven.to_bytes_snapshot(), (Bytes{0x01, 0x80}));
  // An RC off the boundary: its high bits finish the byte, its low bits start the next.
  DwgBitWriter rc;
  rc.write_bit(true);
  // The set bit followed by 10101011 splits into 11010101 (0xD5) and a single 1, padded to 0x80.
  rc.write_byte(0xAB);
  EXPECT_EQ(rc.to_bytes_snapshot(), (Bytes{0xD5, 0x80}));
  const Bytes run{1, 2, 3};
  // The pending 1 stays in front of the run, so each byte is shifted by one bit: 1, 2, 3 come out
  // as 0x80, 0x81, 0x01 and a last bit 1.
  rc.write_bytes(run);
  EXPECT_EQ(rc.to_bytes_snapshot(), (Bytes{0xD5, 0x80, 0x81, 0x01, 0x80}));
}

TEST(DwgBitWriterTest, SnapshotLeavesTheWriterGoingAndFlushPads) {
  DwgBitWriter w;
  w.write_bit(true);
  w.write_bit(false);
  w.write_bit(true);
  EXPECT_EQ(w.to_bytes_snapshot(), (Bytes{0xA0}));
  EXPECT_EQ(w.bit_index(), 3);
  EXPECT_TRUE(w.completed_bytes().empty());
  // The earlier snapshot padded only its copy, so this bit joins the three pending ones: 101
  // becomes 1011, or 0xB0.
  w.write_bit(true);
  EXPECT_EQ(w.to_bytes_snapshot(), (Bytes{0xB0}));
  w.flush();
  EXPECT_EQ(w.completed_bytes(), (Bytes{0xB0}));
  EXPECT_EQ(w.bit_index(), 0);
  // On a byte boundary a flush has nothing to pad and adds no byte.
  w.flush();
  EXPECT_EQ(w.completed_bytes(), (Bytes{0xB0}));
}

// The stream carries no field names or types, so the reads have to follow the writes in the same
// order. The values sit at the ends of the ranges; the BLL fills the seven bytes that its length
// code can count.
TEST(DwgBitWriterTest, ReadsBackWhatItWrites) {
  DwgBitWriter w;
  w.write_bit(true);
  w.write_bit_short(-32768);
  w.write_bit_long(std::numeric_limits<std::int32_t>::min());
  w.write_bit_long_long(0x00ABCDEF01234567ull);
  w.write_bit_double(-0.0);
  w.write_3bit_double({1.5, -2.25, 1e-300});
  w.write_handle(12, 0xFFFFFFFFFFFFFFFFull);
  DwgBitReader r = DwgBitReader::from_bytes(w.to_bytes_snapshot(), DwgVersion::AC15, DxfVersion::AC1015);
  EXPECT_TRUE(r.read_bit());
  EXPECT_EQ(r.read_bit_short(), -32768);
  EXPECT_EQ(r.read_bit_long(), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(r.read_bit_long_long(), 0x00ABCDEF01234567ull);
  const double z = r.read_bit_double();
  EXPECT_EQ(z, 0.0);
  EXPECT_FALSE(std::signbit(z));  // negative zero reads back as positive zero
  EXPECT_EQ(r.read_3bit_double(), (Vector3{1.5, -2.25, 1e-300}));
  EXPECT_EQ(r.read_handle_reference(0), (HandleReference{1, 12}));  // 0 - 0xFF..FF wraps to 1
  EXPECT_FALSE(r.has_error());
}

TEST(DwgMergedWriterTest, StreamsStartEmptyWithRoom) {
  DwgMergedWriter m;
  EXPECT_EQ(m.main.position_in_bits(), 0u);
  EXPECT_GE(m.main.completed_bytes().capacity(), 4096u);
  EXPECT_GE(m.text.completed_bytes().capacity(), 4096u);
  EXPECT_GE(m.handle.completed_bytes().capacity(), 4096u);
  // A write on the merged writer itself goes to the main stream and leaves the text stream empty.
  m.write_byte(7);
  EXPECT_EQ(m.main.completed_bytes(), (Bytes{7}));
  EXPECT_TRUE(m.text.completed_bytes().empty());
}

TEST(DwgObjectWriterTest, FamilyFromTheDrawingsRelease) {
  document::CadDocument doc = document::CadDocument::bare();
  doc.version = DxfVersion::AC1018;
  auto w = DwgObjectWriter::create(doc);
  ASSERT_TRUE(w.has_value());
  EXPECT_EQ(w->dwg_version(), DwgVersion::AC18);
  EXPECT_EQ(w->dxf_version(), DxfVersion::AC1018);
  // The writer refers to the caller's drawing and holds no copy, so the drawing has to outlive it.
  EXPECT_EQ(&w->document(), &doc);
  doc.version = DxfVersion::Unknown;
  // A drawing without a known release gets no writer, and the error carries the name of the
  // release.
  auto bad = DwgObjectWriter::create(doc);
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error().kind(), DxfError::Kind::UnsupportedVersion);
  EXPECT_EQ(bad.error().text(), "Unknown");
}

}  // namespace
}  // namespace drevanto::io::dwg
