// TOLERANCE, OLE2FRAME and OLEFRAME bodies on hand-built streams.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "entities/structured_storage.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/entities/frames.hpp"
#include "record_builder.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

using test::FieldWriter;
using test::Streams;
using test::error_of;

// Each test that loops over this list picks its expected fields from s.family(), so the list needs
// releases on both sides of R2000.
const std::vector<DxfVersion> kReleases = {DxfVersion::AC1012, DxfVersion::AC1014, DxfVersion::AC1015,
                                           DxfVersion::AC1018, DxfVersion::AC1021, DxfVersion::AC1024,
                                           DxfVersion::AC1032};

// An OLE2FRAME payload: the 16-bit value, four corners of the rectangle (ul, lr) and `tail`.
std::vector<std::uint8_t> frame_payload(Vector3 ul, Vector3 lr, const std::vector<std::uint8_t>& tail) {
  // Stored low byte first, so these two bytes read back as 0x5580. With the twelve doubles behind
  // them the fixed part is 2 + 12 * 8 = 98 bytes, and `tail` starts at offset 98.
  std::vector<std::uint8_t> out = {0x80, 0x55};
  auto put = [&out](double d) {
    // Shifting an integer copy of the double puts the low byte first whatever the byte order of
    // the host.
    auto u = std::bit_cast<std::uint64_t>(d);
    for (int i = 0; i < 8; ++i, u >>= 8) out.push_back(static_cast<std::uint8_t>(u));
  };
  // The corners run round the rectangle: for ul (1, 4) and lr (6, 2) they are (1, 4), (6, 4), (6,
  // 2), (1, 2). Neighbours share a coordinate, and the raw-data test below breaks exactly that
  // agreement.
  for (const Vector3& p : {ul, Vector3{lr.x, ul.y, ul.z}, lr, Vector3{ul.x, lr.y, lr.z}}) {
    put(p.x);
    put(p.y);
    put(p.z);
  }
  out.insert(out.end(), tail.begin(), tail.end());
  return out;
}

void write_data(FieldWriter& m, const std::vector<std::uint8_t>& data) {
  // The size is a count of bytes, and each byte goes through the bit writer because the stream
  // need not be at a byte boundary here.
  m.bl(static_cast<std::int32_t>(data.size()));
  for (const std::uint8_t b : data) m.rc(b);
}

TEST(ToleranceBody, LegacyFieldsOnlyBeforeR2000) {
  for (const DxfVersion v : kReleases) {
    SCOPED_TRACE(as_str(v));
    Streams s(v);
    const bool legacy = s.family() <= DwgVersion::AC12;
    if (legacy) {
      s.main.bs(7);
      s.main.bd(2.5);
      s.main.bd(0.625);
    }
    s.main.bd3({10, 20, 0});
    s.main.bd3({0, 1, 0});
    s.main.bd3({0, 0, -1});
    s.texts().t("{\\Fgdt;j}%%v1");
    s.handles.h(0x27, 5);
    DwgMergedReader r = s.reader();
    const ToleranceData d = read_tolerance(r, s.family());
    ASSERT_EQ(error_of(r), "");
    // Zero bits left over shows that the reader took the legacy fields exactly where they were
    // written, and nothing more.
    EXPECT_EQ(r.main_remaining_bits(), 0);
    EXPECT_EQ(d.legacy_word, legacy ? 7 : 0);
    // 0.18 and 0.09 are the values the result holds when the record carries no such fields.
    EXPECT_DOUBLE_EQ(d.text_height, legacy ? 2.5 : 0.18);
    EXPECT_DOUBLE_EQ(d.dimension_gap, legacy ? 0.625 : 0.09);
    EXPECT_EQ(d.insertion_point, (Vector3{10, 20, 0}));
    EXPECT_EQ(d.x_direction, (Vector3{0, 1, 0}));
    EXPECT_EQ(d.normal, (Vector3{0, 0, -1}));
    EXPECT_EQ(d.tolerance_text, "{\\Fgdt;j}%%v1");
    EXPECT_EQ(d.dimstyle_handle, 0x27u);
  }
}

TEST(ToleranceBody, TruncatedRecordFailsSoft) {
  Streams s(DxfVersion::AC1015);
  s.main.bd3({10, 20, 0});
  s.main.bd(1.5);  // the direction stops after x
  DwgMergedReader r = s.reader();
  const ToleranceData d = read_tolerance(r, s.family());
  EXPECT_NE(error_of(r), "");
  // What was read before the cut is kept. The normal comes back as all zeros rather than as a
  // default axis, so callers must check the reader's error before using the result.
  EXPECT_EQ(d.insertion_point, (Vector3{10, 20, 0}));
  EXPECT_EQ(d.normal, (Vector3{0, 0, 0}));
  EXPECT_EQ(d.tolerance_text, "");
}

TEST(Ole2FrameBody, HeaderWordsAndTrailingByteByRelease) {
  const std::vector<std::uint8_t> tail = {1, 2, 3, 4, 5};
  const auto data = frame_payload({1, 4, 0}, {6, 2, 0}, tail);
  for (const DxfVersion v : kReleases) {
    SCOPED_TRACE(as_str(v));
    Streams s(v);
    const bool r2000 = s.family() >= DwgVersion::AC15;
    s.main.bs(3);
    // From R2000 a second word follows the flags, and one more byte follows the data. A reader
    // that missed the word would take it for the start of the size.
    if (r2000) s.main.bs(1);
    write_data(s.main, data);
    if (r2000) s.main.rc(0x5A);
    DwgMergedReader r = s.reader();
    const Ole2FrameData d = read_ole2frame(r, s.family());
    ASSERT_EQ(error_of(r), "");
    EXPECT_EQ(r.main_remaining_bits(), 0);
    EXPECT_EQ(d.ole_flags, 3);
    EXPECT_EQ(d.ole_mode, r2000 ? 1 : 0);
    EXPECT_EQ(d.ole_extra_byte, r2000 ? 0x5A : 0);
    const auto* header = std::get_if<entities::Ole2FrameHeaderData>(&d.ole_payload.data);
    ASSERT_NE(header, nullptr);
    // Finding the header alternative here means the payload was recognised, with the bytes after
    // the corners kept as records that join back to `tail`.
    EXPECT_EQ(header->header_value, 0x5580);
    EXPECT_EQ(entities::BinaryRecord::join(header->records), tail);
    EXPECT_EQ(d.ole_payload.upper_left, (Vector3{1, 4, 0}));
    EXPECT_EQ(d.ole_payload.lower_right, (Vector3{6, 2, 0}));
  }
}

TEST(Ole2FrameBody, DataThatIsNoFrameHeaderStaysRaw) {
  auto bent = frame_payload({1, 4, 0}, {6, 2, 0}, {});
  // Skips the two leading bytes and four doubles (corner 1's x, y, z and corner 2's x) to reach
  // corner 2's y, then its top byte. That byte is 0x40 for 4.0, so the flip clears it and leaves a
  // tiny number instead of 4.
  bent[2 + 8 * 4 + 7] ^= 0x40;  // corner 2's y no longer matches corner 1's
  // The first case is far shorter than the 98 fixed bytes; the second has the full length but
  // corners that disagree.
  const std::vector<std::vector<std::uint8_t>> cases = {{9, 8, 7}, bent};
  for (const auto& data : cases) {
    SCOPED_TRACE(data.size());
    Streams s(DxfVersion::AC1015);
    s.main.bs(2);
    s.main.bs(0);
    write_data(s.main, data);
    s.main.rc(0);
    DwgMergedReader r = s.reader();
    const Ole2FrameData d = read_ole2frame(r, s.family());
    ASSERT_EQ(error_of(r), "");
    EXPECT_FALSE(std::holds_alternative<entities::Ole2FrameHeaderData>(d.ole_payload.data));
    // The rectangle keeps its default corner, since none could be taken from the data.
    EXPECT_EQ(d.ole_payload.upper_left, (Vector3{1, 1, 0}));
    // Nothing is lost: the frame gives back the bytes it was read from.
    entities::Ole2Frame frame;
    frame.storage = d.ole_payload.storage;
    frame.data = d.ole_payload.data;
    EXPECT_EQ(frame.encoded_payload(), data);
  }
}

TEST(Ole2FrameBody, SizeBeyondTheMainStreamIsRefused) {
  // Only 8 bytes follow the size. 40 bytes would need 320 bits, which the 512 handle bits written
  // below could cover, so this case fails only if the check looks at the main stream alone.
  for (const std::int32_t size : {0x7FFFFFFF, -1, 40}) {
    SCOPED_TRACE(size);
    Streams s(DxfVersion::AC1018);
    s.main.bs(2);
    s.main.bs(0);
    s.main.bl(size);
    for (int i = 0; i < 8; ++i) s.main.rc(0xEE);
    // Plenty of handle-stream bits: they do not count for data read from the main stream.
    for (int i = 0; i < 64; ++i) s.handles.rc(0);
    DwgMergedReader r = s.reader();
    const Ole2FrameData d = read_ole2frame(r, s.family());
    // rfind with position 0 matches only at the start of the text, so this is a prefix test.
    EXPECT_EQ(error_of(r).rfind("Invalid DWG count " + std::to_string(size) + ": needs 8 main bits per item", 0),
              0u)
        << error_of(r);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(d.ole_payload.data));
    EXPECT_TRUE(d.ole_payload.storage.leading_records.empty());
    // The read stops at the refused size, so the trailing byte keeps its zero.
    EXPECT_EQ(d.ole_extra_byte, 0);
  }
}

TEST(OleFrameBody, HeaderWordsByRelease) {
  const std::vector<std::uint8_t> data = {0xD0, 0xCF, 0x11, 0xE0, 0x42};
  for (const DxfVersion v : kReleases) {
    SCOPED_TRACE(as_str(v));
    Streams s(v);
    const bool r2000 = s.family() >= DwgVersion::AC15;
    s.main.bs(2);
    if (r2000) s.main.bs(1);
    // Unlike OLE2FRAME, no byte follows the data in any release; the check for zero remaining bits
    // below holds the reader to that.
    write_data(s.main, data);
    DwgMergedReader r = s.reader();
    const OleFrameData d = read_ole_frame(r, s.family());
    ASSERT_EQ(error_of(r), "");
    EXPECT_EQ(r.main_remaining_bits(), 0);
    EXPECT_EQ(d.ole_flags, 2);
    EXPECT_EQ(d.ole_mode, r2000 ? 1 : 0);
    EXPECT_EQ(d.ole_payload.encode(), data);
  }
}

// Two checks act in turn. The 300 bytes need 2400 bits, more than the 72 bytes written to both
// streams, yet the expected error is the later truncation: the first check must count less than
// eight bits for an item. It stops absurd and negative sizes, and the read itself stops the rest.
TEST(OleFrameBody, SizeIsCheckedAgainstEveryStreamThenAgainstTheMainData) {
  struct Case {
    const char* name;
    std::int32_t size;
    const char* error_prefix;
  };
  // Main holds 8 data bytes; the handle stream another 64 bytes.
  const std::vector<Case> cases = {
      {"fits", 8, ""},
      {"beyond all streams", 0x7FFFFFFF, "Invalid DWG array count 2147483647"},
      {"negative", -3, "Invalid DWG array count -3"},
      {"fits the streams, not the main data", 300, "Truncated DWG stream at bit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Streams s(DxfVersion::AC1015);
    s.main.bs(2);
    s.main.bs(0);
    s.main.bl(c.size);
    for (int i = 0; i < 8; ++i) s.main.rc(static_cast<std::uint8_t>(i));
    for (int i = 0; i < 64; ++i) s.handles.rc(0);
    DwgMergedReader r = s.reader();
    const OleFrameData d = read_ole_frame(r, s.family());
    EXPECT_EQ(error_of(r).rfind(c.error_prefix, 0), 0u) << error_of(r);
    // A failed read must leave no partial bytes behind, so the payload holds either all 8 bytes or
    // none.
    EXPECT_EQ(d.ole_payload.encode().size(), *c.error_prefix ? 0u : 8u);
  }
}

}  // namespace
}  // namespace drevanto::io::dwg
