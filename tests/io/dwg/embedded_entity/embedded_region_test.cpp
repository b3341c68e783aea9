// Embedded regions: modeler data kept as the bits of another record, decoded to a region only when
// writing it again gives the stored bits back.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "entities/acis/parser.hpp"
#include "entities/acis/sab_writer.hpp"
#include "io/dwg/embedded_entity/embedded_entity.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

// The two records refer to each other by position: the body's $1 names the lump, record 1, and the
// lump's $0 names the body, record 0.
constexpr std::string_view kRegionSat =
    "700 0 1 0\n"
    "8 drevanto 8 ACIS 7.0 24 Thu Jan 01 00:00:00 2023\n"
    "10 1e-006 1e-010\n"
    "body $-1 -1 $-1 $1 $-1 $-1 #\n"
    "lump $-1 -1 $-1 $-1 $-1 $0 #\n";

// Fills one of the two storage forms, SAB bytes or SAT text, from the same source text. Point and
// wire are set either way, so each release has wireframe data to carry.
entities::Region sample_region(bool binary) {
  entities::Region r;
  if (binary) {
    // Both results are dereferenced unchecked, so kRegionSat must stay text that SatParser accepts
    // and SabWriter can write.
    r.acis.sab_data = *entities::acis::SabWriter::write(*entities::acis::SatParser::parse(kRegionSat));
    r.acis.is_sab = true;
    r.acis.version = 2;
  } else {
    r.acis.sat_text = std::string(kRegionSat);
  }
  r.acis.dwg_flag_1 = true;
  r.acis.dwg_point = {1, 2, 3};
  r.point = r.acis.dwg_point;
  entities::Wire w;
  w.points = {{0, 0, 0}, {5, 0, 0}};
  r.acis.wires = {w};
  return r;
}

TEST(EmbeddedRegion, DecodesAndEncodesBackInEveryFamily) {
  for (const DxfVersion v : {DxfVersion::AC1014, DxfVersion::AC1015, DxfVersion::AC1018, DxfVersion::AC1021,
                             DxfVersion::AC1024, DxfVersion::AC1027, DxfVersion::AC1032}) {
    SCOPED_TRACE(as_str(v));
    const DwgVersion family = embedded_family_for(v);
    // Releases before AC1018 get the text form, AC1018 and later the binary one.
    const entities::Region region = sample_region(v >= DxfVersion::AC1018);
    const EncodedEmbeddedEntity enc = encode_embedded_entity(entities::EmbeddedEntity(region), family, v);
    EXPECT_EQ(enc.type_code, 37);
    ASSERT_GT(enc.bit_count, 0u);
    const auto dec = decode_embedded_entity(enc.type_code, enc.bit_count, enc.bytes, family, v);
    ASSERT_TRUE(dec.has_value());
    const auto* back = dec->get<entities::Region>();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->acis.is_sab, region.acis.is_sab);
    // Tells something for the binary releases; the text sample sets no SAB bytes. The SAT text is
    // left uncompared because writing for an old release may lower its header version.
    EXPECT_EQ(back->acis.sab_data, region.acis.sab_data);
    EXPECT_EQ(back->point, region.point);
    ASSERT_EQ(back->acis.wires.size(), 1u);
    EXPECT_EQ(back->acis.wires[0].points, region.acis.wires[0].points);
    // Encoding the decoded region must give the same bits, which is the condition for decoding to
    // a region at all.
    const EncodedEmbeddedEntity again = encode_embedded_entity(*dec, family, v);
    EXPECT_EQ(again.bytes, enc.bytes);
    EXPECT_EQ(again.bit_count, enc.bit_count);
  }
}

// What cannot be written back identically stays the stored bits.
TEST(EmbeddedRegion, StoredBitsThatDoNotComeBackStayUnknown) {
  const DxfVersion v = DxfVersion::AC1018;
  const DwgVersion family = embedded_family_for(v);
  const EncodedEmbeddedEntity enc = encode_embedded_entity(entities::EmbeddedEntity(sample_region(true)), family, v);
  // Bit length of the whole buffer. The bits from enc.bit_count up to here are padding, and the
  // cases below need at least one.
  const std::uint64_t padded = enc.bytes.size() * 8;
  ASSERT_LT(enc.bit_count, padded) << "the sample must end inside a byte";
  std::vector<std::uint8_t> set_pad = enc.bytes;
  // The lowest bit of the last byte comes last in the stream, so it is a padding bit and no field
  // changes.
  set_pad.back() |= 1;
  std::vector<std::uint8_t> cut = enc.bytes;
  struct Case {
    const char* name;
    std::uint64_t bits;
    std::vector<std::uint8_t> bytes;
    DwgVersion family;
    std::int32_t code;
    bool region;
  };
  // Each row but the first changes one input. Zero padding may be counted in, but a set bit there
  // would be lost on writing. Dropping 9 bits removes more than a byte of data. 0x10025 has 0x25,
  // or 37, in its low bits, so a type code narrowed before the comparison would wrongly match.
  const Case cases[] = {
      {"exact", enc.bit_count, enc.bytes, family, 37, true},
      {"zero padding to the byte", padded, enc.bytes, family, 37, true},
      {"a set padding bit", padded, set_pad, family, 37, false},
      {"a family other than the release's", enc.bit_count, enc.bytes, DwgVersion::AC15, 37, false},
      {"cut short", enc.bit_count - 9, enc.bytes, family, 37, false},
      {"type code with high bits", enc.bit_count, enc.bytes, family, 0x10025, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto dec = decode_embedded_entity(c.code, c.bits, c.bytes, c.family, v);
    // Refusing the region is no error: decoding still succeeds and hands over the raw bits with
    // their type code.
    ASSERT_TRUE(dec.has_value());
    EXPECT_EQ(dec->get<entities::Region>() != nullptr, c.region);
    if (c.region) continue;
    const auto* u = dec->unknown_bits();
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->bit_count, c.bits);
    EXPECT_EQ(u->type_code, c.code);
    const EncodedEmbeddedEntity kept = encode_embedded_entity(*dec, c.family, v);
    EXPECT_EQ(kept.bit_count, c.bits);
    // The byte count is rounded up from the bit count, so 17 bits take 3 bytes. The "cut short"
    // row passes the full buffer, which has to be trimmed to this size.
    EXPECT_EQ(kept.bytes.size(), (c.bits + 7) / 8);
  }
  // SAT blocks before 2004 come back: a 7.0 header written down to 4.0 stays 4.0.
  const EncodedEmbeddedEntity sat_r2000 =
      encode_embedded_entity(entities::EmbeddedEntity(sample_region(false)), DwgVersion::AC15, DxfVersion::AC1015);
  const auto dec = decode_embedded_entity(37, sat_r2000.bit_count, sat_r2000.bytes, DwgVersion::AC15, DxfVersion::AC1015);
  ASSERT_TRUE(dec.has_value());
  EXPECT_NE(dec->get<entities::Region>(), nullptr);
}

}  // namespace
}  // namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID
