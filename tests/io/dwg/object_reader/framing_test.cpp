/*
 * Checks how the object reader gets from a record's offset to its type code and its separate bit
 * streams, and how damage on that way is reported. Most tests build one record, place it at offset
 * 0 through reader_over, frame it, and then read the common data and the LINE body from the same
 * reader. Those reads share one position, so they must follow stream order. Framing failures come
 * back as the error of the returned value, while failures inside a body are held by the reader
 * until check_error is asked.
 */
#include <gtest/gtest.h>

#include <random>

#include "io/dwg/dwg_stream_readers/object_reader/entities/entity_bodies.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/mod.hpp"
#include "record_builder.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

using test::build_record;
using test::FieldWriter;
using test::RecordSpec;

constexpr Handle kOwn = 0x2F;
constexpr Handle kLayer = 0x10;

// Describes a LINE whose handle, layer, end points, thickness and normal are known to the tests.
// The callbacks run later, when build_record uses the spec, so the version is captured by value
// and not by reference to a parameter that is gone by then.
RecordSpec line_record(DxfVersion v) {
  RecordSpec spec;
  spec.version = v;
  spec.type_code = 19;
  spec.main = [v](FieldWriter& m, std::int64_t s) {
    test::write_common_entity(m, s, kOwn, v);
    // Early releases store both points as plain triples. Later ones interleave them by axis and
    // write each end coordinate against the matching start coordinate as its default: x is 1 then
    // 4 (default 1), and so on.
    if (m.family() <= DwgVersion::AC12) {
      m.bd3({1, 2, 3});
      m.bd3({4, 5, 6});
    } else {
      // This flag would say that both z values are zero and left out. They are 3 and 6 here, so it
      // is false and the z pair follows.
      m.b(false);
      m.rd(1);
      m.dd(4, 1);
      m.rd(2);
      m.dd(5, 2);
      m.rd(3);
      m.dd(6, 3);
    }
    m.bt(0.5);
    m.be({0, 0, 1});
  };
  spec.handles = [](FieldWriter& h) { test::write_common_entity_handles(h, kLayer); };
  return spec;
}

// The handle map has a single entry for the record at offset 0. The tests pass that offset
// themselves, so the map matters only to the index test, which builds its own reader.
DwgObjectReader reader_over(std::vector<std::uint8_t> bytes, DxfVersion v) {
  return DwgObjectReader(test::shared(std::move(bytes)), {{kOwn, 0}}, v);
}

// The record index answers alike whether its map came sorted (from the handle section) or not;
// of two entries for one handle, the first in the map's order holds.
TEST(RecordFraming, OffsetsFoundInSortedAndUnsortedMaps) {
  // Both maps hold handle 0x20 twice, with offset 2 ahead of offset 3. An index that sorts the
  // second map must therefore keep equal handles in their given order.
  const std::vector<std::vector<std::pair<Handle, std::uint64_t>>> maps = {
      {{0x10, 1}, {0x20, 2}, {0x20, 3}, {0x30, 4}},
      {{0x30, 4}, {0x20, 2}, {0x10, 1}, {0x20, 3}},
  };
  for (const auto& map : maps) {
    const DwgObjectReader reader(test::shared({0x00}), map, DxfVersion::AC1015);
    EXPECT_EQ(reader.offset_of(0x10), std::optional<std::uint64_t>(1));
    EXPECT_EQ(reader.offset_of(0x20), std::optional<std::uint64_t>(2));
    EXPECT_EQ(reader.offset_of(0x30), std::optional<std::uint64_t>(4));
    // 0x18 falls between two entries and 0x40 lies past the last, so a search that returns the
    // nearest entry would be caught at both places.
    EXPECT_EQ(reader.offset_of(0x18), std::nullopt);
    EXPECT_EQ(reader.offset_of(0x40), std::nullopt);
    // The duplicate entry is hidden from lookup but not dropped: the reader still lists all four
    // handles.
    EXPECT_EQ(reader.handles().size(), map.size());
  }
}

TEST(RecordFraming, LineRoundTripsInEveryRelease) {
  for (const DxfVersion v : test::all_releases()) {
    SCOPED_TRACE(as_str(v));
    const DwgObjectReader objects = reader_over(build_record(line_record(v)), v);
    ASSERT_EQ(objects.type_code_at(0).value(), 19);
    auto framed = objects.read_record_at(0);
    ASSERT_TRUE(framed.has_value()) << framed.error().text();
    // Bound by reference because the reads below move this reader forward and leave their error in
    // it.
    auto& [type, reader] = *framed;
    EXPECT_EQ(type, 19);
    // The common data must be read first: it comes ahead of the body in the main stream and leaves
    // the reader at the body's first field.
    const DwgEntityCommonData common = objects.read_common_entity_data(reader, type);
    const LineBody line = read_line(reader, objects.dwg_version());
    ASSERT_TRUE(reader.check_error().has_value()) << reader.check_error().error().text();
    EXPECT_EQ(common.common.handle, kOwn);
    EXPECT_EQ(common.entity_mode, 2);
    EXPECT_EQ(common.layer_handle, kLayer);
    EXPECT_FALSE(common.xdictionary_handle.has_value());
    EXPECT_EQ(common.color, Color::index(1));
    EXPECT_DOUBLE_EQ(common.linetype_scale, 1.0);
    // The line weight is stored only from R2000; before that the field keeps its zero.
    EXPECT_EQ(common.line_weight, v >= DxfVersion::AC1015 ? 5 : 0);
    EXPECT_EQ(line.start, (Vector3{1, 2, 3}));
    EXPECT_EQ(line.end, (Vector3{4, 5, 6}));
    EXPECT_DOUBLE_EQ(line.thickness, 0.5);
    EXPECT_EQ(line.normal, (Vector3{0, 0, 1}));
  }
}

// The record loops frame every record into one slot: a failure leaves it empty, and the next
// record is framed there as a fresh reader would be.
TEST(RecordFraming, FramingIntoOneSlotReplacesTheStreams) {
  for (const DxfVersion v : test::all_releases()) {
    SCOPED_TRACE(as_str(v));
    std::vector<std::uint8_t> bytes = build_record(line_record(v));
    const std::size_t size = bytes.size();
    const DwgObjectReader objects = reader_over(std::move(bytes), v);
    std::optional<DwgMergedReader> slot;
    // The second round starts from the slot that the failure at the end of the first round
    // emptied, so framing is tried both into an empty slot and over a used one.
    for (int round = 0; round < 2; ++round) {
      // Framed, read to its end, then framed again over the used streams.
      for (int pass = 0; pass < 2; ++pass) {
        const auto type = objects.frame_record(0, slot);
        ASSERT_TRUE(type.has_value()) << type.error().text();
        EXPECT_EQ(*type, 19);
        ASSERT_TRUE(slot.has_value());
        auto fresh = objects.read_record_at(0);
        ASSERT_TRUE(fresh.has_value());
        // A reader from read_record_at serves as the reference. Equal stream bounds and an equal
        // start position mean that nothing of the earlier use survived.
        EXPECT_EQ(slot->has_text_reader(), fresh->second.has_text_reader());
        EXPECT_EQ(slot->handle_start_bit(), fresh->second.handle_start_bit());
        EXPECT_EQ(slot->main_data_end_bit(), fresh->second.main_data_end_bit());
        EXPECT_EQ(slot->main().position_in_bits(), fresh->second.main().position_in_bits());
        EXPECT_EQ(objects.read_common_entity_data(*slot, *type).common.handle, kOwn);
        (void)read_line(*slot, objects.dwg_version());
        EXPECT_TRUE(slot->check_error().has_value());
      }
      // The offset lies past the end of the data. The slot must be empty afterwards, or a caller
      // could go on reading the previous record under the new one's name.
      EXPECT_FALSE(objects.frame_record(size + 10, slot).has_value());
      EXPECT_FALSE(slot.has_value());
    }
  }
}

TEST(RecordFraming, PrefixFailuresCarryTheirMessages) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::uint64_t offset;
    std::string type_error;
    // Left empty where only the type lookup is checked, as in the "size 0" case.
    std::string record_error;
  };
  // The size prefix is a modular short: 16-bit words, low byte first, 15 bits of value each, the
  // top bit meaning that another word follows. 02 00 is size 2. FF FF twice asks for a third word
  // that is not there. Five words of FF FF and a closing FF 7F carry 6 * 15 = 90 bits, more than
  // 64. In the last case size 3 is claimed with two bytes left.
  const std::vector<Case> cases = {
      {"offset at end", {0x02, 0x00, 0x40, 0x40}, 4, "Object offset 4 out of range (data len 4)",
       "Object offset 4 out of range (data len 4)"},
      {"MS never ends", {0xFF, 0xFF, 0xFF, 0xFF}, 0, "Truncated DWG record framing", "Truncated DWG record framing"},
      {"MS beyond 64 bits",
       {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F},
       0,
       "DWG record framing integer overflow",
       "DWG record framing integer overflow"},
      {"size 0", {0x00, 0x00, 0x40}, 0, "Object record at 0 has no type prefix", ""},
      {"one byte too long", {0x03, 0x00, 0x40, 0x40}, 0, "Object record at 0 has no type prefix",
       "Object record extends past data: offset=0, size=3, data_len=4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DwgObjectReader objects = reader_over(c.bytes, DxfVersion::AC1015);
    auto type = objects.type_code_at(c.offset);
    ASSERT_FALSE(type.has_value());
    EXPECT_EQ(type.error().kind(), DxfError::Kind::Parse);
    EXPECT_EQ(type.error().text(), c.type_error);
    if (!c.record_error.empty()) {
      auto rec = objects.read_record_at(c.offset);
      ASSERT_FALSE(rec.has_value());
      EXPECT_EQ(rec.error().text(), c.record_error);
    }
  }
}

TEST(RecordFraming, ObjectTypeRuleFrom2010) {
  // 01 + 0x12 -> 0x202; 10 + 0x34 0x12 -> 0x1234 (bits packed from the first bit of the data).
  const DwgObjectReader a = reader_over({0x02, 0x00, 0x00, 0x44, 0x80}, DxfVersion::AC1024);
  EXPECT_EQ(a.type_code_at(0).value(), 0x202);
  // 8D 04 80 is 10 00110100 00010010 and padding: selector 2, then the bytes 0x34 and 0x12, taken
  // low byte first as 0x1234.
  const DwgObjectReader b = reader_over({0x03, 0x00, 0x00, 0x8D, 0x04, 0x80}, DxfVersion::AC1024);
  EXPECT_EQ(b.type_code_at(0).value(), 0x1234);
}

TEST(RecordFraming, NegativeExtendedDataLengthEndsTheList) {
  RecordSpec spec;
  spec.version = DxfVersion::AC1015;
  spec.type_code = 42;
  spec.main = [](FieldWriter& m, std::int64_t) {
    m.h(kOwn, 0);
    m.bs(3);  // one chunk of three bytes (one-byte form)
    m.h(0x12, 5);
    m.rc(1);
    m.rc(2);
    m.rc(3);
    // Selector 0 announces a full 16-bit value, low byte first. 01 80 is thus 0x8001, or -32767 as
    // a signed number, and is written by hand to fix this form.
    m.bb(0);  // two-byte size with the high byte 0x80
    m.rc(0x01);
    m.rc(0x80);
  };
  const DwgObjectReader objects = reader_over(build_record(spec), spec.version);
  auto framed = objects.read_record_at(0);
  ASSERT_TRUE(framed.has_value());
  auto& reader = framed->second;
  const DwgCommonData common = objects.read_common_data(reader, framed->first);
  // The chunk read before the bad length is kept, and the error sits in the reader; a caller that
  // looks only at the list would not notice it.
  ASSERT_EQ(common.extended_data.size(), 1u);
  EXPECT_EQ(common.extended_data[0].application_handle, 0x12u);
  EXPECT_EQ(common.extended_data[0].data, (std::vector<std::uint8_t>{1, 2, 3}));
  ASSERT_FALSE(reader.check_error().has_value());
  EXPECT_EQ(reader.check_error().error().text(), "Negative DWG extended-data length");
}

TEST(RecordFraming, OversizedGraphicsIsRejectedWithoutReading) {
  RecordSpec spec;
  spec.version = DxfVersion::AC1015;
  spec.type_code = 19;
  spec.main = [](FieldWriter& m, std::int64_t) {
    m.h(kOwn, 0);
    // A zero length ends the extended data, so the next bit is read as the flag that says graphics
    // follow.
    m.bs(0);
    m.b(true);
    // Claims a million bytes in a record that holds only a few, so the count has to be refused
    // before the bytes are read.
    m.rl(1000000);
  };
  const DwgObjectReader objects = reader_over(build_record(spec), spec.version);
  auto framed = objects.read_record_at(0);
  ASSERT_TRUE(framed.has_value());
  const auto common = objects.read_common_entity_data(framed->second, 19);
  EXPECT_FALSE(common.graphics.has_value());
  ASSERT_FALSE(framed->second.check_error().has_value());
  EXPECT_NE(framed->second.check_error().error().text().find("Invalid DWG count 1000000"), std::string::npos);
}

// Truncations and random bit flips of a valid record: every outcome is a value, never a fault.
TEST(RecordFraming, DamagedRecordsFailAsValues) {
  // The fixed seed makes each run flip the same bits, so a failure can be repeated.
  std::mt19937 rng(7);
  for (const DxfVersion v : test::all_releases()) {
    SCOPED_TRACE(as_str(v));
    const std::vector<std::uint8_t> good = build_record(line_record(v));
    // True only if the record frames and both bodies read without an error. The body reads run
    // even on damaged fields, since a reader with an error must still be usable without faulting.
    auto decode = [&](std::vector<std::uint8_t> bytes) {
      const DwgObjectReader objects = reader_over(std::move(bytes), v);
      (void)objects.type_code_at(0);
      auto framed = objects.read_record_at(0);
      if (!framed) return false;
      auto& reader = framed->second;
      (void)objects.read_common_entity_data(reader, framed->first);
      (void)read_line(reader, objects.dwg_version());
      return reader.check_error().has_value();
    };
    ASSERT_TRUE(decode(good));
    // A record cut anywhere past its size prefix no longer frames.
    for (std::size_t len = 0; len < good.size(); ++len) {
      EXPECT_FALSE(decode(std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(len))));
    }
    // The outcome is ignored on purpose: a flip in a coordinate leaves a readable record, while
    // one in the size or a flag may not. Only a crash or an escaping exception would fail here.
    for (int i = 0; i < 300; ++i) {
      std::vector<std::uint8_t> bad = good;
      const std::size_t bit = rng() % (bad.size() * 8);
      bad[bit / 8] ^= static_cast<std::uint8_t>(0x80 >> (bit % 8));
      (void)decode(std::move(bad));
    }
  }
}


// From R2000 the size after the type code places the handle stream; one that lands inside the
// type code or the size itself is damage, not an empty main stream.
TEST(RecordFraming, HandleStreamStartInsideThePrefixIsRejected) {
  for (const DxfVersion v : {DxfVersion::AC1015, DxfVersion::AC1018}) {
    const std::vector<std::uint8_t> good = build_record(line_record(v));
    FieldWriter type(v);
    type.ot(19);
    // The size field sits behind the prefix and the type code. For type 19 that is 16 + 10 = 26
    // bits into the record, not on a byte boundary, which is why the patch below works bit by bit.
    const std::uint64_t size_at = 8 * test::modular_short(good.size() - 2).size() + type.position_in_bits();
    const auto with_start = [&](std::uint32_t start) {
      std::vector<std::uint8_t> bytes = good;
      for (std::uint64_t k = 0; k < 32; ++k) {
        const std::uint64_t pos = size_at + k;
        // The 32-bit value is stored low byte first, each byte from its top bit. For start 41
        // (0x29) the bits k = 0 to 7 are 0010 1001 and the other 24 are zero.
        const bool bit = (static_cast<std::uint8_t>(start >> (8 * (k / 8))) >> (7 - k % 8)) & 1;
        const auto mask = static_cast<std::uint8_t>(0x80 >> (pos & 7));
        bytes[pos >> 3] = static_cast<std::uint8_t>(bit ? bytes[pos >> 3] | mask : bytes[pos >> 3] & ~mask);
      }
      return bytes;
    };
    // The handle stream can start no earlier than the end of the type code and the size, counted
    // from behind the prefix: 10 + 32 = 42. The loop tries 0, 1 and 41, the last value that is
    // still too small.
    const auto least = static_cast<std::uint32_t>(type.position_in_bits() + 32);
    for (const std::uint32_t start : {0u, 1u, least - 1}) {
      SCOPED_TRACE(std::string(as_str(v)) + " start " + std::to_string(start));
      const DwgObjectReader objects = reader_over(with_start(start), v);
      auto rec = objects.read_record_at(0);
      ASSERT_FALSE(rec.has_value());
      EXPECT_EQ(rec.error().text(), "Invalid DWG object handle-stream boundary");
    }
    // The patch itself is sound: the record's own start frames as before.
    const DwgObjectReader objects = reader_over(good, v);
    auto rec = objects.read_record_at(0);
    ASSERT_TRUE(rec.has_value());
    const std::int64_t own_start = rec->second.handle_start_bit();
    ASSERT_GE(own_start, least);
    // Writing back the start the record already has must change nothing. This shows that the
    // failures above come from the values and not from a patch at the wrong bits.
    EXPECT_TRUE(reader_over(with_start(static_cast<std::uint32_t>(own_start)), v).read_record_at(0).has_value());
  }
}

}  // namespace
}  // namespace drevanto::io::dwg
