/*
 * Writes modeler records field by field, reads them back and checks both the decoded values and
 * the number of bits left over. The fields carry no tags, so the order of the writer calls is the
 * format itself, and one missing or extra bit shifts all that follows it. Main data goes into one
 * writer and handles into another, which are then joined into a single reader. The release decides
 * which fields exist, and the version number inside the record chooses between SAT text blocks and
 * a SAB blob. Further tests cover bounded windows, refused counts and random input.
 */
#include "io/dwg/dwg_stream_readers/object_reader/entities/acis.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "../../../entities/acis/sab_builder.hpp"
#include "record_builder.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

using test::FieldWriter;

// Text as DWG modeler blocks store it.
std::vector<std::uint8_t> sat_bytes(std::string_view text) {
  std::vector<std::uint8_t> out;
  for (const char ch : text) {
    const auto c = static_cast<std::uint8_t>(ch);
    // Codes below 33, such as space and newline, stay as they are; the others are mirrored, so 'A'
    // (65) becomes 94. Applying the rule to printable text twice gives the text back.
    out.push_back(c < 33 ? c : static_cast<std::uint8_t>(159 - c));
  }
  return out;
}

// Writes one length-prefixed block. The caller ends a run of blocks with a zero length.
void block(FieldWriter& m, std::string_view text) {
  const auto bytes = sat_bytes(text);
  m.bl(static_cast<std::int32_t>(bytes.size()));
  m.write_bytes(bytes);
}

// One small record between a header and a terminator. The tests write no length in front of it, so
// the reader has to find its end by parsing.
std::vector<std::uint8_t> sab_blob() {
  entities::acis::test::SabBuilder b;
  b.header().name({"body"}).byte(12).u32(0xFFFFFFFF).byte(11).byte(17).terminator();
  return b.bytes();
}

DwgMergedReader reader_of(const FieldWriter& m, const FieldWriter& h, DxfVersion v) {
  return test::streams_reader(m, nullptr, h, v);
}

// Writes the fields in the order read_wire takes them. The points are (0,1,2), (1,1,2) and so on,
// and the final false bit says that no transform follows.
void write_wire(FieldWriter& m, std::uint8_t type, std::int16_t color, int points) {
  m.rc(type);
  m.bl(42);
  m.bs(color);
  m.bl(3);
  m.bl(points);
  for (int i = 0; i < points; ++i) m.bd3({double(i), 1, 2});
  m.b(false);
}

TEST(ModelerData, SatBlocksWithWireframeData) {
  for (const DxfVersion v : {DxfVersion::AC1014, DxfVersion::AC1015, DxfVersion::AC1018}) {
    SCOPED_TRACE(as_str(v));
    FieldWriter m(v), h(v);
    m.b(false);  // not empty
    m.b(false);
    // Version 1 selects SAT text blocks; version 2 selects a SAB blob.
    m.bs(1);
    // The word "body" is split across two blocks, so the blocks must be joined before the text is
    // interpreted. The expected text also shows CR LF reduced to LF, and the end marker dropped
    // with everything behind it.
    block(m, "400 0 1 0\r\nbo");
    block(m, "dy $-1 #\nEnd-of-ACIS-data\nafter\n");
    // The zero length ends the run of blocks; without it the next bits would be taken for another
    // block size.
    m.bl(0);
    m.b(true);  // wireframe
    m.b(true);
    m.bd3({1, 2, 3});
    m.bl(4);
    // Announces a wire list, whose count comes next. When this bit is false the count is left out
    // and the silhouette count follows directly.
    m.b(true);
    m.bl(1);
    m.rc(7);  // out of range: 0
    m.bl(42);
    m.bs(257);
    m.bl(3);
    m.bl(2);
    m.bd3({0, 0, 0});
    m.bd3({1, 1, 1});
    // A transform follows: five vectors, then the rotation, reflection and shear flags. The loop
    // gives each vector its own x value, so the expected scale (4,0,0) proves that the fifth one
    // was taken.
    m.b(true);
    for (int i = 0; i < 5; ++i) m.bd3({double(i), 0, 0});
    m.b(true);
    m.b(false);
    m.b(true);
    // One silhouette with id -3 and three vectors that differ, so that the check on view_direction
    // proves it is the second. A true bit then announces the silhouette's own wire list.
    m.bl(1);  // silhouettes
    m.bl(-3);
    m.bd3({1, 0, 0});
    m.bd3({0, 0, 1});
    m.bd3({0, 1, 0});
    m.b(false);
    m.b(true);
    m.bl(1);
    write_wire(m, 2, 0, 1);
    // True means that no trailing payload follows; window_body writes false here and then a
    // payload.
    m.b(true);  // trailing flag
    DwgMergedReader r = reader_of(m, h, v);
    const ModelerData d = read_acis_entity(r, m.family(), v, false);
    // check_error holds a value as long as no read has failed, so has_value() being true means
    // success.
    ASSERT_TRUE(r.check_error().has_value()) << r.check_error().error().text();
    // Nothing left over shows that the reader consumed each field at its full width.
    EXPECT_EQ(r.main_remaining_bits(), 0);
    EXPECT_FALSE(d.acis_empty);
    EXPECT_EQ(d.modeler_version, 1);
    EXPECT_FALSE(d.is_binary);
    EXPECT_EQ(d.sat_text, "400 0 1 0\nbody $-1 #\n");
    EXPECT_TRUE(d.point_present);
    EXPECT_EQ(d.point, (Vector3{1, 2, 3}));
    EXPECT_EQ(d.isoline_count, 4);
    ASSERT_EQ(d.wires.size(), 1u);
    const entities::Wire& w = d.wires[0];
    EXPECT_EQ(w.wire_type, 0);
    EXPECT_EQ(w.selection_marker, 42);
    EXPECT_EQ(w.color, Color::index(1));
    EXPECT_EQ(w.points.size(), 2u);
    EXPECT_TRUE(w.transform_present);
    ASSERT_TRUE(w.transform.has_value());
    EXPECT_EQ(w.transform->scale, (Vector3{4, 0, 0}));
    EXPECT_TRUE(w.transform->has_rotation);
    EXPECT_FALSE(w.transform->has_reflection);
    EXPECT_TRUE(w.transform->has_shear);
    ASSERT_EQ(d.silhouettes.size(), 1u);
    EXPECT_EQ(d.silhouettes[0].viewport_id, -3);
    EXPECT_EQ(d.silhouettes[0].view_direction, (Vector3{0, 0, 1}));
    ASSERT_EQ(d.silhouettes[0].wires.size(), 1u);
    EXPECT_EQ(d.silhouettes[0].wires[0].wire_type, 2);
    EXPECT_EQ(d.silhouettes[0].wires[0].color, Color::by_block());
    EXPECT_TRUE(d.trailing_empty);
    EXPECT_FALSE(d.trailing_acis.has_value());
  }
}

// Before R2013 emptiness is a stored bit. From R2013 the bit is gone and emptiness follows from
// has_ds, so the records are built differently while acis_empty is expected to be !has_ds in each
// row.
TEST(ModelerData, EmptyAndDataStoreGates) {
  struct Case {
    const char* name;
    DxfVersion v;
    bool has_ds;
    bool stored_empty;  // the empty flag is stored (before R2013) and set
  };
  const Case cases[] = {
      {"R2013 with DS data", DxfVersion::AC1027, true, false},
      {"R2013 without DS data", DxfVersion::AC1027, false, false},
      {"R2018 with DS data", DxfVersion::AC1032, true, false},
      {"R2007 empty", DxfVersion::AC1021, false, true},
      {"R2000 empty", DxfVersion::AC1015, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FieldWriter m(c.v), h(c.v);
    const bool r2013 = c.v >= DxfVersion::AC1027;
    if (c.stored_empty) m.b(true);
    m.b(false);  // no wireframe
    // The R2013 records here have no wireframe and leave this bit out; the one in
    // SilhouetteIdIsBllFromR2013 has a wireframe and carries it.
    if (!r2013) m.b(false);  // trailing flag
    if (m.family() >= DwgVersion::AC21) m.bl(0);  // dropped
    // From R2013 a revision block follows: a presence bit, three numbers, eight bytes and an end
    // marker. The values differ so that swapped fields show up.
    if (r2013) {
      m.b(true);
      m.bl(9);
      m.bs(1);
      m.bs(2);
      for (std::uint8_t i = 1; i <= 8; ++i) m.rc(i);
      m.bl(77);
    }
    DwgMergedReader r = reader_of(m, h, c.v);
    const ModelerData d = read_acis_entity(r, m.family(), c.v, c.has_ds);
    ASSERT_TRUE(r.check_error().has_value()) << r.check_error().error().text();
    EXPECT_EQ(r.main_remaining_bits(), 0);
    EXPECT_EQ(d.acis_empty, !c.has_ds);
    // With data in the data store the entity counts as binary, version 2, although the record
    // holds no payload bytes and sab_data stays empty.
    EXPECT_EQ(d.modeler_version, r2013 && c.has_ds ? 2 : 0);
    EXPECT_EQ(d.is_binary, r2013 && c.has_ds);
    EXPECT_TRUE(d.sab_data.empty());
    EXPECT_TRUE(d.sat_text.empty());
    if (r2013) {
      EXPECT_TRUE(d.has_revision_guid);
      EXPECT_EQ(d.revision_major, 9);
      EXPECT_EQ(d.revision_minor2, 2);
      EXPECT_EQ(d.revision_bytes[7], 8);
      EXPECT_EQ(d.end_marker, 77);
    }
  }
}

TEST(ModelerData, SabPayloadBeforeR2007) {
  const std::vector<std::uint8_t> blob = sab_blob();
  {
    SCOPED_TRACE("parsed: the reader goes back to the end of the blob");
    FieldWriter m, h;
    m.b(false);
    m.b(false);
    m.bs(2);
    m.write_bytes(blob);
    m.b(true);  // wireframe
    m.b(false);
    m.bl(12);
    m.b(false);
    m.bl(0);
    m.b(false);  // trailing
    // The reader first takes the whole bytes it can get, then returns to where the blob ended.
    // This extra byte shows that it does not stay at the end: 8 bits must remain.
    m.rc(0xAB);  // whole bytes behind the fields
    DwgMergedReader r = reader_of(m, h, DxfVersion::AC1015);
    const ModelerData d = read_acis_entity(r, DwgVersion::AC15, DxfVersion::AC1015, false);
    ASSERT_TRUE(r.check_error().has_value()) << r.check_error().error().text();
    EXPECT_EQ(d.sab_data, blob);
    EXPECT_TRUE(d.is_binary);
    EXPECT_EQ(d.modeler_version, 2);
    EXPECT_EQ(d.isoline_count, 12);
    EXPECT_EQ(r.main_remaining_bits(), 8);
  }
  {
    SCOPED_TRACE("rejected: every whole byte kept, the flags read from the bits behind them");
    FieldWriter m, h;
    m.b(false);
    m.b(false);
    m.bs(2);
    // These bytes do not parse as SAB, so no end can be found. From the payload's start 58 bits
    // remain: 7 whole bytes are kept as data, and the last 2 bits are read as the wireframe and
    // trailing flags.
    const std::vector<std::uint8_t> junk = {'n', 'o', 't', ' ', 's', 'a', 'b'};
    m.write_bytes(junk);
    m.b(false);
    m.b(false);
    DwgMergedReader r = reader_of(m, h, DxfVersion::AC1015);
    const ModelerData d = read_acis_entity(r, DwgVersion::AC15, DxfVersion::AC1015, false);
    ASSERT_TRUE(r.check_error().has_value()) << r.check_error().error().text();
    EXPECT_EQ(d.sab_data, junk);
    EXPECT_TRUE(d.is_binary);
    EXPECT_EQ(r.main_remaining_bits(), 0);
  }
}

TEST(ModelerData, SabPayloadFromR2007) {
  const std::vector<std::uint8_t> blob = sab_blob();
  const DxfVersion v = DxfVersion::AC1021;
  {
    SCOPED_TRACE("the payload fills the record: nothing read behind it");
    FieldWriter m(v), h(v);
    m.b(false);
    m.b(false);
    m.bs(2);
    m.write_bytes(blob);
    m.b(false);  // text-stream flag
    DwgMergedReader r = reader_of(m, h, v);
    // Marks where the main data ends, so that the reader does not run on into the handle stream.
    r.set_handle_start_bit(static_cast<std::int64_t>(m.position_in_bits()));
    const ModelerData d = read_acis_entity(r, DwgVersion::AC21, v, false);
    ASSERT_TRUE(r.check_error().has_value()) << r.check_error().error().text();
    EXPECT_EQ(d.sab_data, blob);
    EXPECT_TRUE(d.is_binary);
    EXPECT_FALSE(d.wireframe_present);
    // The one remaining bit is the text-stream flag, which does not belong to the modeler data.
    EXPECT_EQ(r.main_remaining_bits(), 1);
  }
  {
    SCOPED_TRACE("fields behind the payload, materials with their handles");
    FieldWriter m(v), h(v);
    m.b(false);
    m.b(false);
    m.bs(2);
    m.write_bytes(blob);
    m.b(false);
    m.b(false);
    // One material: the count, then its array index and id. Its handle is not stored here but
    // comes from the handle stream, so both streams must stay in step.
    m.bl(1);
    m.bl(5);
    m.bl(6);
    m.rc(0);  // padding up to the flag
    m.b(false);
    h.h(0x33, 5);
    DwgMergedReader r = reader_of(m, h, v);
    r.set_handle_start_bit(static_cast<std::int64_t>(m.position_in_bits()));
    const ModelerData d = read_acis_entity(r, DwgVersion::AC21, v, false);
    ASSERT_TRUE(r.check_error().has_value()) << r.check_error().error().text();
    EXPECT_EQ(d.sab_data, blob);
    ASSERT_EQ(d.materials.size(), 1u);
    EXPECT_EQ(d.materials[0].array_index, 5);
    EXPECT_EQ(d.materials[0].material_id, 6);
    EXPECT_EQ(d.materials[0].material_handle, 0x33u);
  }
}

// A modeler body of one SAT block with a trailing payload, in a window padded by `padding` bits.
FieldWriter window_body(int version, std::uint64_t& bits, const std::vector<bool>& padding) {
  FieldWriter m;
  m.b(false);
  m.b(false);
  m.bs(static_cast<std::int16_t>(version));
  block(m, "700 0 1 0\n");
  m.bl(0);
  m.b(false);  // no wireframe
  // A false bit is followed by a second modeler block with its own version and text blocks, in the
  // form read_acis_data_blocks reads.
  m.b(false);  // trailing payload follows
  m.b(false);
  m.bs(1);
  block(m, "trailing\n");
  m.bl(0);
  for (const bool p : padding) m.b(p);
  // Taken before the last byte is written, so the window ends ahead of it.
  bits = m.position_in_bits();
  m.rc(0xFF);  // the record goes on behind the window
  return m;
}

// A window is accepted when its fields fit and fewer than eight bits, all zero, are left over. A
// whole spare byte or a set bit means that the fields did not account for the window's content.
TEST(ModelerData, WindowMode) {
  struct Case {
    const char* name;
    int version;
    std::vector<bool> padding;
    std::int64_t length_change;
    bool ok;
  };
  // Taking off 4 bits cuts into the closing zero length, and -100000 makes the window length
  // negative. Version 3 is neither text nor binary.
  const Case cases[] = {
      {"three zero padding bits", 1, {false, false, false}, 0, true},
      {"no padding", 1, {}, 0, true},
      {"a padding bit set", 1, {false, true}, 0, false},
      {"eight padding bits", 1, std::vector<bool>(8, false), 0, false},
      {"version 3", 3, {}, 0, false},
      {"window ends inside the data", 1, {}, -4, false},
      {"negative length", 1, {}, -100000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::uint64_t bits = 0;
    // window_body sets bits, so it has to run before the window length is computed from it.
    FieldWriter m = window_body(c.version, bits, c.padding);
    FieldWriter h;
    DwgMergedReader r = reader_of(m, h, DxfVersion::AC1015);
    const auto d = read_modeler_data_window(r, DwgVersion::AC15, DxfVersion::AC1015,
                                            static_cast<std::int64_t>(bits) + c.length_change);
    EXPECT_EQ(d.has_value(), c.ok);
    if (d && c.ok) {
      EXPECT_EQ(d->sat_text, "700 0 1 0\n");
      ASSERT_TRUE(d->trailing_acis.has_value());
      EXPECT_EQ(d->trailing_acis->sat_text, "trailing\n");
      EXPECT_EQ(d->trailing_acis->version, 1);
      // On success the reader stands at the window's end, behind the padding, ready for whatever
      // the record stores next.
      EXPECT_EQ(static_cast<std::uint64_t>(r.main().position_in_bits()), bits);
    }
  }
}

TEST(ModelerData, AcisDataBlocksRestorePositionOnFailure) {
  {
    FieldWriter m, h;
    m.b(false);
    m.bs(1);
    // A run without blocks holds no data and is refused. The reader then goes back to bit 0 and
    // reports no error, so a caller can read the same bits in another way.
    m.bl(0);  // no block at all
    m.bl(99);
    DwgMergedReader r = reader_of(m, h, DxfVersion::AC1015);
    EXPECT_FALSE(read_acis_data_blocks(r, false, 0).has_value());
    EXPECT_EQ(r.main().position_in_bits(), 0);
    EXPECT_TRUE(r.check_error().has_value());
  }
  {
    FieldWriter m, h;
    m.b(false);
    m.bs(2);
    m.write_bytes(sab_blob());
    m.rc(1);
    DwgMergedReader r = reader_of(m, h, DxfVersion::AC1015);
    r.set_handle_start_bit(static_cast<std::int64_t>(m.position_in_bits()));
    const auto a = read_acis_data_blocks(r, false, 0);
    ASSERT_TRUE(a.has_value());
    EXPECT_TRUE(a->is_sab);
    EXPECT_EQ(a->version, 2);
    EXPECT_EQ(a->sab_data, sab_blob());
    // The byte behind the blob must stay unread.
    EXPECT_EQ(r.main_remaining_bits(), 8);
  }
}

TEST(ModelerData, ImpossibleCountsAreRefusedWithoutAllocating) {
  {
    SCOPED_TRACE("SAT block larger than the record");
    FieldWriter m, h;
    m.b(false);
    m.b(false);
    m.bs(1);
    // Claims 1073741824 bytes while a single byte follows. The count has to be checked against the
    // bits left before memory is reserved.
    m.bl(0x40000000);
    m.rc(1);
    DwgMergedReader r = reader_of(m, h, DxfVersion::AC1015);
    const ModelerData d = read_acis_entity(r, DwgVersion::AC15, DxfVersion::AC1015, false);
    ASSERT_FALSE(r.check_error().has_value());
    EXPECT_NE(r.check_error().error().text().find("Invalid DWG count 1073741824"), std::string::npos);
    EXPECT_TRUE(d.sat_text.empty());
  }
  {
    SCOPED_TRACE("wire with a million points");
    FieldWriter m, h;
    m.rc(1);
    m.bl(0);
    m.bs(256);
    m.bl(0);
    // A point takes at least 6 bits, two for each coordinate, so a million points need 6,000,000
    // bits and the record holds one point.
    m.bl(1000000);
    m.bd3({1, 2, 3});
    DwgMergedReader r = reader_of(m, h, DxfVersion::AC1015);
    const entities::Wire w = read_wire(r);
    EXPECT_FALSE(r.check_error().has_value());
    // Not even the one stored point is returned once the count is refused, while the color, read
    // before the count, is kept.
    EXPECT_TRUE(w.points.empty());
    EXPECT_EQ(w.color, Color::by_layer());
  }
}

TEST(ModelerData, SilhouetteIdIsBllFromR2013) {
  for (const DxfVersion v : {DxfVersion::AC1024, DxfVersion::AC1027}) {
    SCOPED_TRACE(as_str(v));
    FieldWriter m(v), h(v);
    if (v < DxfVersion::AC1027) m.b(true);  // empty; from R2013 the flag is not stored
    m.b(true);                               // wireframe
    m.b(false);
    m.bl(0);
    m.b(false);
    m.bl(1);
    // 0x123456789 needs 33 bits, so a 32-bit read would give 0x23456789. The -2 checks that the
    // older, shorter form keeps its sign.
    if (v >= DxfVersion::AC1027) m.write_bit_long_long(0x123456789ull); else m.bl(-2);
    for (int i = 0; i < 3; ++i) m.bd3({0, 0, 1});
    m.b(false);
    m.b(false);
    m.b(false);  // trailing
    m.bl(0);     // dropped (R2007+)
    if (v >= DxfVersion::AC1027) {
      m.b(false);
      m.bl(0);
      m.bs(0);
      m.bs(0);
      for (int i = 0; i < 8; ++i) m.rc(0);
      m.bl(0);
    }
    DwgMergedReader r = reader_of(m, h, v);
    const ModelerData d = read_acis_entity(r, family_or(v, DwgVersion::AC15), v, false);
    ASSERT_TRUE(r.check_error().has_value()) << r.check_error().error().text();
    EXPECT_EQ(r.main_remaining_bits(), 0);
    ASSERT_EQ(d.silhouettes.size(), 1u);
    EXPECT_EQ(d.silhouettes[0].viewport_id, v >= DxfVersion::AC1027 ? 0x123456789ll : -2);
  }
}

}  // namespace
}  // namespace drevanto::io::dwg

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

// Random record data of every release and length: the reader ends on its own and keeps within
// the record, whatever the bits say.
TEST(ModelerData, RandomRecordDataEndsWithinTheRecord) {
  // The fixed seed makes each run produce the same records, so a failure can be repeated. It must
  // not be zero, because this xorshift generator would then return zero forever.
  std::uint64_t seed = 0x9E3779B97F4A7C15ull;
  auto next = [&seed] {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    return seed;
  };
  for (const DxfVersion v : test::all_releases()) {
    SCOPED_TRACE(as_str(v));
    const DwgVersion f = family_or(v, DwgVersion::AC15);
    for (int round = 0; round < 300; ++round) {
      FieldWriter m(v), h(v);
      const int n = static_cast<int>(next() % 96);
      // Mostly small values, so that flags, counts and sizes take many paths.
      for (int i = 0; i < n; ++i) m.rc(static_cast<std::uint8_t>(next() % 4 == 0 ? next() : next() % 3));
      for (int i = 0; i < 4; ++i) h.rc(static_cast<std::uint8_t>(next()));
      DwgMergedReader r = reader_of(m, h, v);
      r.set_handle_start_bit(static_cast<std::int64_t>(m.position_in_bits()));
      const bool ds = (next() & 1) != 0;
      const ModelerData d = read_acis_entity(r, f, v, ds);
      // SAB bytes are copied from the main data, so there can be no more of them than the n bytes
      // written.
      EXPECT_LE(d.sab_data.size(), static_cast<std::size_t>(n));
      // A read that runs over the end may move the position past it, but by no more than 64 bits.
      EXPECT_LE(r.main().position_in_bits(), static_cast<std::int64_t>(m.position_in_bits()) + 64);
      // Each function gets a fresh reader, because the one before has already moved. Window
      // lengths run from 0 to 8 * n + 8, one byte more than the record holds. The results are
      // ignored: returning at all is the test.
      DwgMergedReader w = reader_of(m, h, v);
      (void)read_modeler_data_window(w, f, v, static_cast<std::int64_t>(next() % (8 * n + 9)));
      DwgMergedReader hr = reader_of(m, h, v);
      (void)read_history_modeler_data(hr, f, v);
    }
  }
}


// Shows how stored numbers map to colors: 257 is 256 + 1 and gives index 1, while 512 and 768 have
// a low byte of 0 and give 7. The low byte of -256 is 0 as well, yet it gives 255.
TEST(ModelerData, WireColourNumbers) {
  struct Case {
    std::int16_t stored;
    Color expected;
  };
  // A low byte of 0 beyond 0 and 256 names no palette entry: never palette index 0, which reads
  // back as by block.
  const Case cases[] = {{0, Color::by_block()},   {256, Color::by_layer()}, {257, Color::index(1)},
                        {5, Color::index(5)},      {512, Color::index(7)},   {768, Color::index(7)},
                        {-256, Color::index(255)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    FieldWriter m, h;
    // No points are needed, since the color is stored ahead of them.
    write_wire(m, 1, c.stored, 0);
    DwgMergedReader r = reader_of(m, h, DxfVersion::AC1015);
    const entities::Wire w = read_wire(r);
    ASSERT_TRUE(r.check_error().has_value());
    EXPECT_EQ(w.color, c.expected);
  }
}

}  // namespace
}  // namespace drevanto::io::dwg
