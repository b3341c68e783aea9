/*
 * Checks DwgBitReader by writing values with DwgBitWriter and the encoder helpers and reading them
 * back, and by feeding it hand-laid bytes for truncation, seeks, string streams and code pages. A
 * test usually fills a byte vector, wraps it through reader_over, then compares three things: the
 * value, the bit position and the error slot. The position matters as much as the value, since a
 * read of the wrong width shifts whatever follows it. The reader keeps its first error and fails
 * later reads, so one has_error() check after a run of reads covers the whole run. The random test
 * at the end compares no values, just the rules for position, limit and error.
 */
#include "io/dwg/dwg_stream_readers/bit_reader.hpp"

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "io/dwg/dwg_stream_readers/bit_test_encoder.hpp"
#include "io/dwg/dwg_stream_writers/bit_writer.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

using namespace drevanto::io::dwg::testing;

// Tests that name no release get AC1015, so their texts take one byte a character and their
// colours are plain numbers.
DwgBitReader reader_over(std::vector<std::uint8_t> bytes, DxfVersion release = DxfVersion::AC1015) {
  return DwgBitReader::from_bytes(std::move(bytes), family_or(release, DwgVersion::AC15), release);
}

// The bytes an ASCII text is stored as after its length: one a character, or two from R2007.
std::vector<std::uint8_t> stored_of(const std::string& text, DxfVersion release) {
  std::vector<std::uint8_t> bytes;
  for (const char c : text) {
    bytes.push_back(static_cast<std::uint8_t>(c));
    // The high byte of a little-endian 16-bit unit. Zero is right because the texts passed in are
    // ASCII: 'x' is stored as 78 00.
    if (release >= DxfVersion::AC1021) bytes.push_back(0);
  }
  return bytes;
}

// An R2007 record: one main bit (set), then the string stream `fill` writes, its size and its
// flag; the reader at the main data's start.
template <typename Fill>
DwgBitReader over_string_stream(Fill fill) {
  DwgBitWriter w;
  w.write_bit(true);
  const std::uint64_t start = w.position_in_bits();
  fill(w);
  // The size counts the bits of the string data alone, so it is taken before the size word itself
  // is written. It must stay below 0x8000, because the top bit of this word announces a second
  // size word (see make_string_stream_record).
  write_raw_short(w, static_cast<std::uint16_t>(w.position_in_bits() - start));
  const auto flag = static_cast<std::int64_t>(w.position_in_bits());
  w.write_bit(true);
  DwgBitReader r = reader_over(w.to_bytes_snapshot(), DxfVersion::AC1021);
  // The string stream is found backwards from its flag bit: the size word stands just before the
  // flag, and the texts just before that. Going back to bit 0 afterwards lets a test read main
  // data while the texts keep a cursor of their own.
  r.set_position_by_flag(flag);
  r.set_position_in_bits(0);
  return r;
}

// Two hex digits and a space for a byte, so 0xA5 gives "A5 ". It serves the failure message of the
// round-trip test.
std::string bytes_hex(const std::vector<std::uint8_t>& v) {
  std::string s;
  for (auto b : v) {
    static const char* d = "0123456789ABCDEF";
    s += d[b >> 4];
    s += d[b & 15];
    s += ' ';
  }
  return s;
}

// Chosen to stand on both sides of the releases where encodings change: colours at AC1018, texts
// at AC1021, object types at AC1024. Leaving one side out would leave that branch of the reader
// untested, in the random test as well.
const DxfVersion kReleases[] = {DxfVersion::AC1012, DxfVersion::AC1015, DxfVersion::AC1018, DxfVersion::AC1021,
                                DxfVersion::AC1024, DxfVersion::AC1032};

// One value with the way to write it and the way to read it back. Both functions get the same
// release, and check must read exactly what write wrote, because the caller compares the bit
// position right after it.
struct RoundTrip {
  std::string name;
  std::function<void(DwgBitWriter&, DxfVersion)> write;
  std::function<void(DwgBitReader&, DxfVersion)> check;
};

// Compares bit patterns, since == would take -0.0 for 0.0 and so hide a lost sign bit.
bool same_double(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

std::vector<RoundTrip> round_trip_cases() {
  std::vector<RoundTrip> cases;
  // The functions are stored here and run after the loops below have ended, so they must capture
  // their values by copy; a reference to a loop variable would dangle.
  auto add = [&](std::string name, auto write, auto check) { cases.push_back({std::move(name), write, check}); };

  for (bool b : {false, true})
    add("B " + std::to_string(b), [b](DwgBitWriter& w, DxfVersion) { w.write_bit(b); },
        [b](DwgBitReader& r, DxfVersion) { EXPECT_EQ(r.read_bit(), b); });
  for (std::uint8_t v = 0; v < 4; ++v)
    add("BB " + std::to_string(v), [v](DwgBitWriter& w, DxfVersion) { w.write_2bits(v); },
        [v](DwgBitReader& r, DxfVersion) { EXPECT_EQ(r.read_2bits(), v); });
  for (int v : {0x00, 0x01, 0x7F, 0x80, 0xA5, 0xFF})
    add("RC " + std::to_string(v), [v](DwgBitWriter& w, DxfVersion) { w.write_byte(static_cast<std::uint8_t>(v)); },
        [v](DwgBitReader& r, DxfVersion) { EXPECT_EQ(r.read_byte(), v); });
  for (std::uint16_t v : {std::uint16_t{0}, std::uint16_t{0x1234}, std::uint16_t{0xFFFF}})
    add("RS " + std::to_string(v), [v](DwgBitWriter& w, DxfVersion) { write_raw_short(w, v); },
        [v](DwgBitReader& r, DxfVersion) { EXPECT_EQ(r.read_raw_short(), v); });
  // The extremes and -1 show that the 32 bits come back as a signed number, with the top bit as
  // its sign.
  for (std::int32_t v : {0, 1, -1, 0x12345678, std::numeric_limits<std::int32_t>::min(),
                         std::numeric_limits<std::int32_t>::max()})
    add("RL " + std::to_string(v), [v](DwgBitWriter& w, DxfVersion) { write_raw_long(w, static_cast<std::uint32_t>(v)); },
        [v](DwgBitReader& r, DxfVersion) { EXPECT_EQ(r.read_raw_long(), v); });
  // -0.0 and the smallest denormal would be lost by a reader that did arithmetic on the value
  // instead of moving its 64 bits.
  for (double v : {0.0, -0.0, 1.5, -123456.789, std::numeric_limits<double>::denorm_min(),
                   std::numeric_limits<double>::infinity()})
    add("RD " + std::to_string(v), [v](DwgBitWriter& w, DxfVersion) { write_raw_double(w, v); },
        [v](DwgBitReader& r, DxfVersion) { EXPECT_TRUE(same_double(r.read_raw_double(), v)); });
  add("2RD", [](DwgBitWriter& w, DxfVersion) { write_raw_double(w, 2.5); write_raw_double(w, -7.0); },
      [](DwgBitReader& r, DxfVersion) { EXPECT_EQ(r.read_2raw_double(), (Vector2{2.5, -7.0})); });
  // 0 and 256 have two-bit codes with no payload, 255 is the largest value that fits one unsigned
  // byte, and 257 and the negative numbers need all 16 bits.
  for (std::int16_t v : {std::int16_t{0}, std::int16_t{1}, std::int16_t{255}, std::int16_t{256}, std::int16_t{257},
                         std::int16_t{-1}, std::int16_t{0x7FFF}, std::numeric_limits<std::int16_t>::min()})
    add("BS " + std::to_string(v), [v](DwgBitWriter& w, DxfVersion) { w.write_bit_short(v); },
        [v](DwgBitReader& r, DxfVersion) { EXPECT_EQ(r.read_bit_short(), v); });
  // Unlike in BS, 256 has no code of its own here (prefix 11 reads as 0), so it must come through
  // as a full 32-bit value.
  for (std::int32_t v : {0, 1, 255, 256, -1, 0x7FFFFFFF, std::numeric_limits<std::int32_t>::min()})
    add("BL " + std::to_string(v), [v](DwgBitWriter& w, DxfVersion) { w.write_bit_long(v); },
        [v](DwgBitReader& r, DxfVersion) { EXPECT_EQ(r.read_bit_long(), v); });
  // The values have 0, 1, 1, 2, 5 and 7 significant bytes, which varies the length that the reader
  // must take from the stream.
  for (std::uint64_t v : {0ull, 1ull, 0xFFull, 0x1FFull, 0x123456789Aull, 0x00FFFFFFFFFFFFFFull})
    add("BLL " + std::to_string(v), [v](DwgBitWriter& w, DxfVersion) { w.write_bit_long_long(v); },
        [v](DwgBitReader& r, DxfVersion) { EXPECT_EQ(r.read_bit_long_long(), v); });
  // 0.0 and 1.0 have two-bit codes; the others need their 64 bits. -1.0 makes sure that the code
  // for 1.0 is not used for its negative.
  for (double v : {0.0, 1.0, -1.0, 0.1, 1e300, -std::numeric_limits<double>::min()})
    add("BD " + std::to_string(v), [v](DwgBitWriter& w, DxfVersion) { w.write_bit_double(v); },
        [v](DwgBitReader& r, DxfVersion) { EXPECT_TRUE(same_double(r.read_bit_double(), v)); });
  struct DdCase {
    double value, def;
  };
  // The default is pi, 0x400921FB54442D18, and the values share less and less of it. 3.25 equals
  // its own default; 0x400921FB00000001 differs in the low four bytes; 0x4009AAAA12345678 keeps
  // just the top two; -2.0, 0xC000000000000000, differs from the top byte on and needs all eight.
  for (const DdCase c : {DdCase{3.25, 3.25}, DdCase{std::bit_cast<double>(0x400921FB00000001ull), 3.141592653589793},
                         DdCase{std::bit_cast<double>(0x4009AAAA12345678ull), 3.141592653589793},
                         DdCase{-2.0, 3.141592653589793}})
    add("DD " + std::to_string(c.value), [c](DwgBitWriter& w, DxfVersion) { write_dd(w, c.value, c.def); },
        [c](DwgBitReader& r, DxfVersion) { EXPECT_TRUE(same_double(r.read_bit_double_with_default(c.def), c.value)); });
  add("2BD", [](DwgBitWriter& w, DxfVersion) { w.write_bit_double(1.0); w.write_bit_double(-4.5); },
      [](DwgBitReader& r, DxfVersion) { EXPECT_EQ(r.read_2bit_double(), (Vector2{1.0, -4.5})); });
  add("3BD", [](DwgBitWriter& w, DxfVersion) { w.write_3bit_double({0.0, 2.0, 1.0}); },
      [](DwgBitReader& r, DxfVersion) { EXPECT_EQ(r.read_3bit_double(), (Vector3{0.0, 2.0, 1.0})); });
  // Unit Z is the common direction, which newer releases store in a single bit. Its opposite
  // differs from it in one sign, so a reader that took the short form for both would be caught.
  for (const Vector3 v : {Vector3::unit_z(), Vector3{0.0, 0.0, -1.0}, Vector3{0.6, 0.0, 0.8}})
    add("BE", [v](DwgBitWriter& w, DxfVersion rel) { write_be(w, v, rel); },
        [v](DwgBitReader& r, DxfVersion) { EXPECT_EQ(r.read_bit_extrusion(), v); });
  for (double t : {0.0, 1.0, 12.5})
    add("BT " + std::to_string(t), [t](DwgBitWriter& w, DxfVersion rel) { write_bt(w, t, rel); },
        [t](DwgBitReader& r, DxfVersion) { EXPECT_EQ(r.read_bit_thickness(), t); });
  // From R2010 the type has a two-bit prefix. Prefix 1 means one byte with 0x1F0 added, which
  // spans 0x1F0 to 0x2EF, so 0x1F2 and 0x200 lie inside that range and 0x2F0 is the first value
  // past it.
  for (std::uint16_t t : {std::uint16_t{1}, std::uint16_t{0x4D}, std::uint16_t{0x1F2}, std::uint16_t{0x200},
                          std::uint16_t{0x2F0}, std::uint16_t{0x300}, std::uint16_t{0xFFFF}})
    add("OT " + std::to_string(t), [t](DwgBitWriter& w, DxfVersion rel) { write_ot(w, t, rel); },
        [t](DwgBitReader& r, DxfVersion) { EXPECT_EQ(r.read_object_type(), t); });

  // CMC: the number form before R2004, the colour-value form from R2004 on.
  struct CmcCase {
    std::int16_t number;  // before R2004
    std::uint32_t raw;    // from R2004
    Color before, after;
  };
  // In the number form 0, 256 and 257 are by block, by layer and no colour, the sign is dropped
  // (-3 gives index 3), and a number out of range such as 300 gives index 7. In the value form the
  // top byte picks the kind: 0xC2 is RGB, 0xC3 an index with 0 as by block, 0xC8 no colour. 0xC0
  // is by layer just when the rest is zero: 0xC0000001 reads as RGB (0, 0, 1).
  for (const CmcCase c : {CmcCase{256, 0xC0000000u, Color::by_layer(), Color::by_layer()},
                          CmcCase{0, 0xC3000000u, Color::by_block(), Color::by_block()},
                          CmcCase{5, 0xC3000005u, Color::index(5), Color::index(5)},
                          CmcCase{257, 0xC8000000u, Color::no_color(), Color::no_color()},
                          CmcCase{-3, 0xC2112233u, Color::index(3), Color::true_color(0x11, 0x22, 0x33)},
                          CmcCase{300, 0xC0000001u, Color::index(7), Color::true_color(0, 0, 1)}})
    add("CMC " + std::to_string(c.raw),
        [c](DwgBitWriter& w, DxfVersion rel) {
          if (rel < DxfVersion::AC1018) {
            w.write_bit_short(c.number);
          } else {
            // The names belong to the record but not to the colour compared, so the reader has to
            // get past them for the position check to hold.
            const std::string name = "Name", book = "Book";
            write_cmc_2004(w, c.raw, &name, &book, rel);
          }
        },
        [c](DwgBitReader& r, DxfVersion rel) { EXPECT_EQ(r.read_cm_color(), rel < DxfVersion::AC1018 ? c.before : c.after); });

  // ENC from R2004 on; before R2004 a plain colour number.
  struct EncCase {
    // The low 12 bits hold the colour number and the high bits are flags: 0x8000 for a colour
    // value, 0x4000 for a book colour, 0x2000 for a transparency.
    std::uint16_t word;
    std::uint32_t rgb;       // written when 0x8000 without 0x4000
    std::uint32_t alpha;     // written when 0x2000
    EnColor want;
  };
  // With 0x8000 alone the colour comes from the value that follows, read much as in CMC, except
  // that 0xC8000000 gives black here and not "no colour". The top byte of the transparency picks
  // its kind: 1 is by block, 2 a value stored inverted (0x33 is 51, and 255 - 51 = 204 = 0xCC),
  // while 5 falls back to by layer. A number out of range such as 0x0FFF becomes index 7.
  for (const EncCase c :
       {EncCase{0, 0, 0, {Color::by_block(), Transparency::by_layer(), false}},
        EncCase{5, 0, 0, {Color::index(5), Transparency::by_layer(), false}},
        EncCase{256, 0, 0, {Color::by_layer(), Transparency::by_layer(), false}},
        EncCase{0xC000 | 5, 0, 0, {Color::index(5), Transparency::by_layer(), true}},
        EncCase{0x8000, 0xC2010203u, 0, {Color::true_color(1, 2, 3), Transparency::by_layer(), false}},
        EncCase{0x8000, 0xC0000000u, 0, {Color::by_layer(), Transparency::by_layer(), false}},
        EncCase{0x8000, 0xC8000000u, 0, {Color::true_color(0, 0, 0), Transparency::by_layer(), false}},
        EncCase{0x8000 | 0x2000, 0xC3000009u, 0x02000033u, {Color::index(9), Transparency::value(0xCC), false}},
        EncCase{0x2000 | 7, 0, 0x01000000u, {Color::index(7), Transparency::by_block(), false}},
        EncCase{0x2000 | 7, 0, 0x05000010u, {Color::index(7), Transparency::by_layer(), false}},
        EncCase{0x0FFF, 0, 0, {Color::index(7), Transparency::by_layer(), false}}})
    add("ENC " + std::to_string(c.word),
        [c](DwgBitWriter& w, DxfVersion rel) {
          if (rel < DxfVersion::AC1018) {
            // The older form has no flags, so they are masked off before writing: 0xC005 becomes
            // 5, and 0x8000 becomes 0.
            w.write_bit_short(static_cast<std::int16_t>(c.word & 0x0FFF));
            return;
          }
          w.write_bit_short(static_cast<std::int16_t>(c.word));
          if (c.word == 0) return;
          // A book colour (0xC005) has both high flags set and no colour value after its word.
          // When both long values are present, the colour must precede the transparency, as for
          // 0xA000.
          if (!(c.word & 0x4000) && (c.word & 0x8000)) w.write_bit_long(static_cast<std::int32_t>(c.rgb));
          if (c.word & 0x2000) w.write_bit_long(static_cast<std::int32_t>(c.alpha));
        },
        [c](DwgBitReader& r, DxfVersion rel) {
          const EnColor got = r.read_en_color();
          if (rel >= DxfVersion::AC1018) {
            EXPECT_EQ(got, c.want);
          } else {
            // The wanted values in the table describe the newer form, so here the colour is worked
            // out again from the masked number, and the other two fields must keep their defaults.
            EXPECT_EQ(got.color, Color::from_index(static_cast<std::int16_t>(c.word & 0x0FFF)));
            EXPECT_EQ(got.transparency, Transparency::by_layer());
            EXPECT_FALSE(got.is_book_color);
          }
        });

  // 300 characters are more than a one-byte length can hold, so the text's length takes the 16-bit
  // form of BS.
  for (std::string text : {std::string(), std::string("A"), std::string("Layer-0 Name"), std::string(300, 'x')})
    add("T '" + text.substr(0, 12) + "'", [text](DwgBitWriter& w, DxfVersion rel) { write_text(w, text, rel); },
        [text](DwgBitReader& r, DxfVersion) { EXPECT_EQ(r.read_variable_text(), text); });
  // Byte runs of every tail length after whole words, each byte distinct.
  for (std::size_t n = 1; n <= 17; ++n) {
    std::vector<std::uint8_t> run(n);
    // The step 37 is odd, so the values cannot repeat within 256 bytes: 0x81, 0xA6, 0xCB, 0xF0,
    // then 0x15 after wrapping. Swapped or repeated bytes therefore show up. 17 bytes are two
    // whole 8-byte words and one more.
    for (std::size_t i = 0; i < n; ++i) run[i] = static_cast<std::uint8_t>(0x81 + 37 * i);
    add("bytes x" + std::to_string(n), [run](DwgBitWriter& w, DxfVersion) { w.write_bytes(run); },
        [run](DwgBitReader& r, DxfVersion) { EXPECT_EQ(r.read_bytes(run.size()), run); });
  }

  // H with every reference code, resolved against the base 0x2A.
  struct HCase {
    std::uint8_t code;
    Handle value, want;
  };
  constexpr Handle base = 0x2A;
  // Codes 0 to 5 give the stored value itself. 6 and 8 are the base plus and minus one, 10 and 12
  // the base plus and minus the value; the remaining codes give handle 0. The sums wrap in 64
  // bits: 0x2A - 0x2B is all ones, and 0x2A plus all ones is 0x29.
  for (const HCase c : {HCase{0, 0, 0}, HCase{2, 0x1234, 0x1234}, HCase{3, 0xFF, 0xFF}, HCase{4, 0x10, 0x10},
                        HCase{5, 0xFEDCBA9876543210ull, 0xFEDCBA9876543210ull}, HCase{1, 7, 7},
                        HCase{3, 0x123456789Aull, 0x123456789Aull}, HCase{2, 0xFEDCBA98765432ull, 0xFEDCBA98765432ull},
                        HCase{6, 0, base + 1}, HCase{8, 0, base - 1}, HCase{10, 5, base + 5}, HCase{12, 5, base - 5},
                        HCase{12, 0x2B, ~Handle{0}}, HCase{10, ~Handle{0}, base - 1}, HCase{7, 0, 0},
                        HCase{9, 0, 0}, HCase{11, 0, 0}, HCase{13, 0, 0}, HCase{14, 0, 0}, HCase{15, 0, 0}})
    add("H code " + std::to_string(c.code) + " value " + std::to_string(c.value),
        [c](DwgBitWriter& w, DxfVersion) { w.write_handle(c.code, c.value); },
        [c](DwgBitReader& r, DxfVersion) {
          const HandleReference got = r.read_handle_reference(base);
          // The code is reported as stored even where it has no meaning and the handle is 0.
          EXPECT_EQ(got.code, c.code);
          EXPECT_EQ(got.handle, c.want);
        });
  return cases;
}

// Every encoding, in every release, after 0 to 15 bits of padding (so it starts at each bit
// offset and crosses byte boundaries), followed by a sentinel that must read back intact, then
// by nothing or by 64 bits more: short codes near the end are read bit by bit, and with data
// after them in one window.
TEST(DwgBitReaderTest, RoundTripsEveryEncodingAtEveryBitOffset) {
  for (const RoundTrip& c : round_trip_cases()) {
    for (const DxfVersion release : kReleases) {
      for (unsigned pad = 0; pad < 16; ++pad) {
        for (const bool tail : {false, true}) {
          SCOPED_TRACE(c.name + " in " + std::string(as_str(release)) + " after " + std::to_string(pad) + " bits" +
                       (tail ? ", data after" : ""));
          DwgBitWriter w;
          // Alternating bits, so padding read one bit off is noticed at once, before the value
          // under test is blamed.
          for (unsigned i = 0; i < pad; ++i) w.write_bit(i % 2 == 0);
          c.write(w, release);
          // Taken before the sentinel, so it marks the exact end of the encoded value. A reader
          // that returns the right value but takes too many or too few bits fails on this
          // position.
          const std::uint64_t end = w.position_in_bits();
          w.write_byte(0xA5);
          w.write_bit(true);
          if (tail) write_raw_double(w, -1.0);
          DwgBitReader r = reader_over(w.to_bytes_snapshot(), release);
          for (unsigned i = 0; i < pad; ++i) ASSERT_EQ(r.read_bit(), i % 2 == 0);
          c.check(r, release);
          EXPECT_EQ(r.position_in_bits(), static_cast<std::int64_t>(end));
          EXPECT_EQ(r.read_byte(), 0xA5);
          EXPECT_TRUE(r.read_bit());
          EXPECT_FALSE(r.has_error()) << r.error_message() << " in " << bytes_hex(w.to_bytes_snapshot());
        }
      }
    }
  }
}

// Bits are taken from the most significant end, so the first byte splits into 10, 11, 11, 11. The
// second byte must stay untouched, which position 8 proves.
TEST(DwgBitReaderTest, BitCodesConsumeOnlyTheirPrefix) {
  // 10 -> 0 and 11 -> 256 for BS; BL 11 -> 0; BD 11 -> 0.0; each two bits only.
  DwgBitReader r = reader_over({0b10111111, 0xFF});
  EXPECT_EQ(r.read_bit_short(), 0);
  EXPECT_EQ(r.read_bit_short(), 256);
  EXPECT_EQ(r.read_bit_long(), 0);
  EXPECT_EQ(r.read_bit_double(), 0.0);
  EXPECT_EQ(r.position_in_bits(), 8);
}

TEST(DwgBitReaderTest, TwoBitsAcrossAByteBoundary) {
  DwgBitReader r = reader_over({0b00000001, 0b10000000});
  // Seven reads leave the last bit of the first byte. Together with the top bit of the second it
  // gives 11, which is 3, and the position moves from 7 to 9.
  for (int i = 0; i < 7; ++i) r.read_bit();
  EXPECT_EQ(r.read_2bits(), 3);
  EXPECT_EQ(r.position_in_bits(), 9);
}

TEST(DwgBitReaderTest, DoubleWithDefaultKeepsTheUntouchedBytes) {
  // Eight different bytes, so the result shows which of them survive.
  const double def = std::bit_cast<double>(0x1122334455667788ull);
  // Prefix 10: bytes 4 and 5 (0xAA, 0xBB), then bytes 0..3 (0x01 0x02 0x03 0x04, least significant first).
  DwgBitWriter w;
  w.write_2bits(2);
  for (std::uint8_t b : {0xAA, 0xBB, 0x01, 0x02, 0x03, 0x04}) w.write_byte(b);
  DwgBitReader r = reader_over(w.to_bytes_snapshot());
  // The top two bytes, 0x1122, come from the default. Below them stand 0xBB as byte 5 and 0xAA as
  // byte 4, then 0x04030201 as the low half.
  EXPECT_EQ(std::bit_cast<std::uint64_t>(r.read_bit_double_with_default(def)), 0x1122BBAA04030201ull);
}

TEST(DwgBitReaderTest, ObjectTypeFromR2010) {
  DwgBitWriter w;
  // Prefix 1 adds 0x1F0 to the byte that follows: 0x10 + 0x1F0 = 0x200.
  w.write_2bits(1);
  w.write_byte(0x10);
  DwgBitReader r = reader_over(w.to_bytes_snapshot(), DxfVersion::AC1024);
  EXPECT_EQ(r.read_object_type(), 0x200);
}

TEST(DwgBitReaderTest, TruncationKeepsTheFirstMessageAndZeroes) {
  // Two bytes are 16 bits; 8 + 3 are read, so 5 remain when 32 are asked for.
  DwgBitReader r = reader_over({0xFF, 0xFF});
  EXPECT_EQ(r.read_byte(), 0xFF);
  EXPECT_EQ(r.read_bits(3), 7u);
  EXPECT_EQ(r.remaining_bits(), 5);
  EXPECT_EQ(r.read_raw_long(), 0);
  EXPECT_EQ(r.error_message(), "Truncated DWG stream at bit 11: requested 32 bits, 5 remain");
  EXPECT_EQ(r.position_in_bits(), 11);
  // The five bits are still in the data, but after a failure none count as remaining. That is how
  // later reads fail without looking at the error slot themselves.
  EXPECT_EQ(r.remaining_bits(), 0);
  // Later reads fail without consuming and without replacing the message.
  EXPECT_FALSE(r.read_bit());
  EXPECT_EQ(r.read_bit_short(), 0);
  // A failed read with a default gives the default back, not zero.
  EXPECT_EQ(r.read_bit_double_with_default(2.5), 2.5);
  EXPECT_EQ(r.read_3bit_double(), Vector3{});
  EXPECT_EQ(r.read_variable_text(), "");
  EXPECT_TRUE(r.read_bytes(1).empty());
  EXPECT_EQ(r.read_handle_value(2), 0u);
  // Asking for zero bits would fit any stream; it fails here because the error slot is already
  // set.
  EXPECT_FALSE(r.require_bits(0));
  EXPECT_EQ(r.position_in_bits(), 11);
  EXPECT_EQ(r.error_message(), "Truncated DWG stream at bit 11: requested 32 bits, 5 remain");
  const auto err = r.check_error();
  // An assertion that ends the test, because error() below must not be called on a result that
  // holds a value.
  ASSERT_FALSE(err.has_value());
  EXPECT_EQ(err.error().kind(), DxfError::Kind::Parse);
  // check_error() puts the kind in front of the message that error_message() returns bare.
  EXPECT_EQ(err.error().message(), "Parse error: Truncated DWG stream at bit 11: requested 32 bits, 5 remain");
  EXPECT_FALSE(r.check_error().has_value());  // the slot is kept
}

// A failed composite read decodes a zero instead of returning a special value. Zero means by block
// in the number form of a colour, but black in the value form, so the expected colour depends on
// the release.
TEST(DwgBitReaderTest, ZeroValuesOfCompositeReadsPerRelease) {
  struct Case {
    DxfVersion release;
    Color cmc;
  } cases[] = {{DxfVersion::AC1015, Color::by_block()}, {DxfVersion::AC1018, Color::true_color(0, 0, 0)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(as_str(c.release)));
    DwgBitReader r = reader_over({}, c.release);
    EXPECT_EQ(r.read_cm_color(), c.cmc);
    EXPECT_EQ(r.read_en_color(), EnColor{});
    // The zero vector, not unit Z: a caller that needs a direction has to look at the error first.
    EXPECT_EQ(r.read_bit_extrusion(), Vector3{});
    EXPECT_EQ(r.read_bit_thickness(), 0.0);
    EXPECT_EQ(r.read_object_type(), 0);
    EXPECT_EQ(r.read_bit_long_long(), 0u);
    // The message comes from the colour, the first read, which starts with a two-bit prefix in
    // both releases. The five reads after it must not replace it.
    EXPECT_EQ(r.error_message(), "Truncated DWG stream at bit 0: requested 2 bits, 0 remain");
  }
}

// A read of several parts is not rolled back. The prefix takes two bits, the 16-bit payload finds
// six, and the position stays at 2, behind the prefix.
TEST(DwgBitReaderTest, PrefixThatFitsIsConsumedWhenThePayloadDoesNot) {
  DwgBitReader r = reader_over({0b00111111});  // BS prefix 00, then only six bits
  EXPECT_EQ(r.read_bit_short(), 0);
  EXPECT_EQ(r.position_in_bits(), 2);
  EXPECT_EQ(r.error_message(), "Truncated DWG stream at bit 2: requested 16 bits, 6 remain");
}

TEST(DwgBitReaderTest, HandleValueLimits) {
  DwgBitReader r = reader_over(std::vector<std::uint8_t>(16, 0xFF));
  EXPECT_EQ(r.read_handle_value(8), ~std::uint64_t{0});
  // Nine bytes would not fit in the eight that remain either. The message shows that the 64-bit
  // limit is checked before the length of the data.
  EXPECT_EQ(r.read_handle_value(9), 0u);
  EXPECT_EQ(r.error_message(), "DWG handle exceeds 64 bits");
  EXPECT_EQ(r.position_in_bits(), 64);

  // A reference whose counter says 9 bytes.
  DwgBitReader h = reader_over({0x59, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  EXPECT_EQ(h.read_handle_reference(0).handle, 0u);
  EXPECT_EQ(h.error_message(), "DWG handle exceeds 64 bits");
  EXPECT_EQ(h.position_in_bits(), 8);
}

TEST(DwgBitReaderTest, ByteRunsAtEveryOffset) {
  // 41 bytes are five 8-byte words and one byte more, so both whole words and a tail are read at
  // each bit offset.
  std::vector<std::uint8_t> payload(41);
  for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<std::uint8_t>(i * 37 + 11);
  for (unsigned pad = 0; pad < 8; ++pad) {
    SCOPED_TRACE(pad);
    DwgBitWriter w;
    for (unsigned i = 0; i < pad; ++i) w.write_bit(true);
    w.write_bytes(payload);
    DwgBitReader r = reader_over(w.to_bytes_snapshot());
    r.set_position_in_bits(pad);
    EXPECT_EQ(r.read_bytes(payload.size()), payload);
    EXPECT_FALSE(r.has_error());
    // One byte too many fails, zero-fills and consumes nothing.
    DwgBitReader s = reader_over(w.to_bytes_snapshot());
    s.set_position_in_bits(pad);
    // Filled with 0xEE so that a byte left unwritten is seen. The request is out of reach at any
    // padding: the unused bits that end the last byte never make up a whole byte, so one byte more
    // than the payload does not fit.
    std::vector<std::uint8_t> out(payload.size() + 1, 0xEE);
    s.read_bytes_into(out);
    EXPECT_EQ(out, std::vector<std::uint8_t>(payload.size() + 1, 0));
    EXPECT_EQ(s.position_in_bits(), pad);
    EXPECT_TRUE(s.has_error());
  }
}

TEST(DwgBitReaderTest, HugeByteCountsFailWithoutAllocating) {
  DwgBitReader r = reader_over({1, 2, 3});
  // 2^61 bytes are 2^64 bits, which wraps to 0 in 64 bits and would pass as an empty read. The
  // count must be tested before it is multiplied by eight.
  EXPECT_TRUE(r.read_bytes(std::uint64_t{1} << 61).empty());
  EXPECT_EQ(r.error_message(), "DWG byte length overflows stream bounds");
  DwgBitReader s = reader_over({1, 2, 3});
  // The largest byte count whose bits still fit in 64 bits: 2^64 - 8, the number in the message.
  // It therefore gets as far as the ordinary truncation check.
  EXPECT_TRUE(s.read_bytes((std::uint64_t{1} << 61) - 1).empty());
  EXPECT_EQ(s.error_message(), "Truncated DWG stream at bit 0: requested 18446744073709551608 bits, 24 remain");
}

// One buffer for many texts holds each in turn: nothing of a longer one before, nor of one
// before an empty text.
TEST(DwgBitReaderTest, TextsReadIntoOneBufferHoldOnlyTheirOwn) {
  for (const DxfVersion release : {DxfVersion::AC1015, DxfVersion::AC1021}) {
    SCOPED_TRACE(static_cast<int>(release));
    DwgBitWriter w;
    // The order matters: a shorter text follows a longer one twice, an empty one stands between
    // two others, and 300 characters are followed by a single letter.
    const std::string texts[] = {"AcConstrainedBoundedLine", "AcGeomConstraint", "", "x", std::string(300, 'y'), "z"};
    for (const std::string& text : texts) write_text(w, text, release);
    DwgBitReader r = reader_over(w.to_bytes_snapshot(), release);
    std::string buffer = "left over";
    for (const std::string& text : texts) {
      r.read_variable_text_into(buffer);
      EXPECT_EQ(buffer, text);
    }
    EXPECT_FALSE(r.has_error());
  }
}

// A text compared where it stands: found only when stored exactly so, the reader then past it;
// otherwise (another text, one byte off, too little data) nothing read and nothing recorded.
TEST(DwgBitReaderTest, TextsAreComparedWhereTheyStand) {
  for (const DxfVersion release : {DxfVersion::AC1015, DxfVersion::AC1021}) {
    for (const std::string& text : {std::string(), std::string("x"), std::string("ABCDEFGH"),
                                   std::string("AcPointCurveConstraint"), std::string("AcConstrainedImplicitPoint")}) {
      for (unsigned pad = 0; pad < 8; ++pad) {
        SCOPED_TRACE(::testing::Message() << static_cast<int>(release) << " '" << text << "' pad " << pad);
        DwgBitWriter w;
        for (unsigned i = 0; i < pad; ++i) w.write_bit(true);
        write_text(w, text, release);
        w.write_byte(0xA5);
        const std::vector<std::uint8_t> bytes = w.to_bytes_snapshot();
        const std::vector<std::uint8_t> exact = stored_of(text, release);
        std::vector<std::uint8_t> last_off = exact;
        // Flips the lowest bit of the last character, so "x" becomes "y" with the length
        // unchanged. With two bytes a character the last byte is the zero high half, hence the
        // step back by two.
        if (!last_off.empty()) last_off[last_off.size() - (release >= DxfVersion::AC1021 ? 2 : 1)] ^= 0x01;
        // Begins with the whole text but is one character longer, so matching the leading bytes
        // alone is not enough.
        const std::vector<std::uint8_t> longer = stored_of(text + "y", release);
        const auto at_start = [&](DwgBitReader& r) {
          for (unsigned i = 0; i < pad; ++i) r.read_bit();
          return r.position_in_bits();
        };
        {
          DwgBitReader r = reader_over(bytes, release);
          const std::int64_t start = at_start(r);
          // The exact text stands last, so index 2 shows that the two near misses were refused.
          // For an empty text last_off is empty too, and the earlier candidate wins with index 1.
          const std::span<const std::uint8_t> candidates[] = {longer, last_off, exact};
          const auto found = r.skip_text_stored_as(candidates);
          ASSERT_TRUE(found.has_value());
          EXPECT_EQ(*found, text.empty() ? 1u : 2u) << "an empty text is also the first empty candidate";
          // This holds for an empty text as well, because its length code is consumed.
          EXPECT_GT(r.position_in_bits(), start);
          EXPECT_EQ(r.read_byte(), 0xA5);
          EXPECT_FALSE(r.has_error());
        }
        // An empty text is left out because last_off would then equal it and be found.
        if (!text.empty()) {
          DwgBitReader r = reader_over(bytes, release);
          const std::int64_t start = at_start(r);
          const std::span<const std::uint8_t> candidates[] = {longer, last_off};
          EXPECT_FALSE(r.skip_text_stored_as(candidates).has_value());
          EXPECT_EQ(r.position_in_bits(), start);
          EXPECT_FALSE(r.has_error());
          // The failed comparison must leave the length unread too, or this ordinary read would
          // start in the wrong place.
          EXPECT_EQ(r.read_variable_text(), text);
        }
        if (!text.empty()) {
          // The data ends within the text.
          std::vector<std::uint8_t> cut = bytes;
          // Three bytes are 24 bits: 8 of the sentinel and at most 7 unused ones, so at least nine
          // bits of the text are cut off.
          cut.resize(cut.size() - 3);
          DwgBitReader r = reader_over(cut, release);
          const std::int64_t start = at_start(r);
          const std::span<const std::uint8_t> candidates[] = {exact};
          EXPECT_FALSE(r.skip_text_stored_as(candidates).has_value());
          EXPECT_EQ(r.position_in_bits(), start);
          EXPECT_FALSE(r.has_error());
        }
      }
    }
  }
}

// From R2007 the texts stand in the string stream: a text found there moves that stream's cursor
// on, and the main position stays where it was.
TEST(DwgBitReaderTest, TextsAreComparedInTheStringStream) {
  const std::string name = "AcPointCurveConstraint";
  const std::vector<std::uint8_t> stored = stored_of(name, DxfVersion::AC1021);
  DwgBitReader r = over_string_stream([&](DwgBitWriter& w) {
    write_text(w, name, DxfVersion::AC1021);
    write_text(w, name, DxfVersion::AC1021);
    write_text(w, "x", DxfVersion::AC1021);
  });
  const std::span<const std::uint8_t> candidates[] = {stored};
  EXPECT_EQ(r.skip_text_stored_as(candidates), std::optional<std::size_t>(0));
  EXPECT_EQ(r.skip_text_stored_as(candidates), std::optional<std::size_t>(0));
  // The third text is "x", so the comparison fails and the string cursor must stay in front of it
  // for the read that follows.
  EXPECT_FALSE(r.skip_text_stored_as(candidates).has_value());
  EXPECT_EQ(r.read_variable_text(), "x");
  EXPECT_EQ(r.position_in_bits(), 0);
  // The single main bit is still unread, although three texts have been taken from the string
  // stream.
  EXPECT_TRUE(r.read_bit());
  EXPECT_FALSE(r.has_error());
}

TEST(DwgBitReaderTest, TextLengthsAndUnicode) {
  // A TV length of -1 is empty and reads no bytes.
  DwgBitWriter w;
  // Taken as unsigned, -1 would be 65535 characters and the read would fail for lack of data. The
  // byte after it proves that nothing was consumed.
  w.write_bit_short(-1);
  w.write_byte(0x41);
  DwgBitReader r = reader_over(w.to_bytes_snapshot(), DxfVersion::AC1015);
  EXPECT_EQ(r.read_variable_text(), "");
  EXPECT_EQ(r.read_byte(), 0x41);

  // TU of three units reads six bytes; an unpaired surrogate becomes U+FFFD, NULs vanish.
  DwgBitWriter u;
  // The length counts 16-bit units, not characters. Here they are 0x0041, 0xD800 (half a pair with
  // no partner) and 0x0000.
  u.write_bit_short(3);
  for (std::uint8_t b : {0x41, 0x00, 0x00, 0xD8, 0x00, 0x00}) u.write_byte(b);
  // Two units make one character: 0xD83D and 0xDE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
  u.write_bit_short(2);
  for (std::uint8_t b : {0x3D, 0xD8, 0x00, 0xDE}) u.write_byte(b);  // U+1F600
  u.write_byte(0x5A);
  DwgBitReader t = reader_over(u.to_bytes_snapshot(), DxfVersion::AC1021);
  EXPECT_EQ(t.read_variable_text(), "A\xEF\xBF\xBD");
  EXPECT_EQ(t.read_variable_text(), "\xF0\x9F\x98\x80");
  EXPECT_EQ(t.read_byte(), 0x5A);
  EXPECT_FALSE(t.has_error());

  // Legacy text keeps bytes (NULs removed).
  DwgBitWriter l;
  // The stored length includes the NUL, so four bytes are consumed though the text has three.
  l.write_bit_short(4);
  for (int b : {'a', '\0', 'b', 'c'}) l.write_byte(static_cast<std::uint8_t>(b));
  DwgBitReader lr = reader_over(l.to_bytes_snapshot(), DxfVersion::AC1018);
  EXPECT_EQ(lr.read_variable_text(), "abc");
}

TEST(DwgBitReaderTest, TextsDecodeThroughTheDrawingsCodePage) {
  // The length is in stored units: bytes before R2007, 16-bit units from then on. That is why the
  // escape in TU has 16 bytes and length 8.
  struct Case {
    const char* name;
    DxfVersion release;
    TextEncoding encoding;
    std::vector<std::uint8_t> stored;  // after the BS length
    std::int16_t length;
    std::string want;
  } cases[] = {
      {"1252 byte", DxfVersion::AC1015, TextEncoding::windows_1252(), {'c', 'a', 'f', 0xE9}, 4, "caf\xC3\xA9"},
      {"escape in TV", DxfVersion::AC1018, TextEncoding::windows_1252(), {'\\', 'U', '+', '0', '0', '4', '1'}, 7, "A"},
      {"Korean code page", DxfVersion::AC1015, TextEncoding(std::uint16_t{25}), {0xB0, 0xA1}, 2, "\xEA\xB0\x80"},
      // Code pages 43 and 1 hold UTF-8 (ASCII is a part of it); a byte that starts no sequence
      // is windows-1252, and the sequences around it stay.
      {"UTF-8 drawing", DxfVersion::AC1015, TextEncoding::utf8(), {0xEA, 0xB0, 0x80, 0xFF}, 4,
       "\xEA\xB0\x80\xC3\xBF"},
      {"code page 43", DxfVersion::AC1018, TextEncoding(std::uint16_t{43}), {'a', 0xC3, 0xA9}, 3, "a\xC3\xA9"},
      {"code page 43, a 1252 byte", DxfVersion::AC1018, TextEncoding(std::uint16_t{43}), {'a', 0xE9, 0x80}, 3,
       "a\xC3\xA9\xE2\x82\xAC"},
      {"code page 1, UTF-8", DxfVersion::AC1015, TextEncoding(std::uint16_t{1}), {'a', 0xC3, 0xA9}, 3, "a\xC3\xA9"},
      {"code page 1, a 1252 byte", DxfVersion::AC1015, TextEncoding(std::uint16_t{1}), {'a', 0xE9}, 2, "a\xC3\xA9"},
      {"windows-1252 FF FE", DxfVersion::AC1015, TextEncoding::windows_1252(), {0xFF, 0xFE, 'A', 'B'}, 4,
       "\xC3\xBF\xC3\xBE" "AB"},
      {"escape in TU", DxfVersion::AC1021, TextEncoding::windows_1252(),
       {'\\', 0, 'U', 0, '+', 0, '0', 0, '0', 0, '4', 0, '1', 0, '!', 0}, 8, "A!"},
      {"TU without escapes", DxfVersion::AC1021, TextEncoding::windows_1252(), {'U', 0, '+', 0}, 2, "U+"},
      // ASCII takes a shortcut; these are where it must not, or must stop.
      {"DOS 864 percent", DxfVersion::AC1015, TextEncoding(dxf::LegacyEncoding::oem(864)), {'5', '%'}, 2,
       "5\xD9\xAA"},
      {"backslash without escape", DxfVersion::AC1015, TextEncoding::windows_1252(), {'a', '\\', 'P', 'b'}, 4,
       "a\\Pb"},
      {"DEL then a high byte", DxfVersion::AC1015, TextEncoding::windows_1252(), {0x7F, 0x80}, 2, "\x7F\xE2\x82\xAC"},
      {"terminating NULs", DxfVersion::AC1015, TextEncoding::windows_1252(), {'L', 'a', 'y', 'e', 'r', '0', 0, 0}, 8,
       "Layer0"},
      {"NUL among the first eight", DxfVersion::AC1015, TextEncoding::windows_1252(),
       {'a', 'b', 'c', 0, 'd', 'e', 'f', 'g', 'h'}, 9, "abcdefgh"},
      {"high byte after eight", DxfVersion::AC1015, TextEncoding::windows_1252(),
       {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0xE9}, 9, "abcdefgh\xC3\xA9"},
      {"only NULs", DxfVersion::AC1015, TextEncoding::windows_1252(), {0, 0}, 2, ""},
      {"TU with a NUL", DxfVersion::AC1021, TextEncoding::windows_1252(), {'a', 0, 0, 0, 'b', 0}, 3, "ab"},
      {"TU of DEL and U+0080", DxfVersion::AC1021, TextEncoding::windows_1252(), {0x7F, 0, 0x80, 0}, 2,
       "\x7F\xC2\x80"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DwgBitWriter w;
    w.write_bit(true);  // off the byte boundary
    w.write_bit_short(c.length);
    w.write_bytes(c.stored);
    DwgBitReader r = reader_over(w.to_bytes_snapshot(), c.release);
    // Must come before the text is read, because the bytes are decoded by the encoding the reader
    // holds at that moment.
    r.set_encoding(c.encoding);
    r.read_bit();
    EXPECT_EQ(r.read_variable_text(), c.want);
    EXPECT_FALSE(r.has_error());
    // The stored bytes decoded apart give the same text, the reader left at the same bit.
    DwgBitReader apart = reader_over(w.to_bytes_snapshot(), c.release);
    apart.set_encoding(c.encoding);
    apart.read_bit();
    // Longer than any text in the table and filled with 0xEE, so the call has to cut the buffer
    // down to the stored length; a tail left in it would be decoded as text.
    std::vector<std::uint8_t> stored(40, 0xEE);
    apart.read_variable_text_bytes_into(stored);
    std::string text = "left over";
    apart.decode_text_into(stored, text);
    EXPECT_EQ(text, c.want);
    EXPECT_EQ(apart.position_in_bits(), r.position_in_bits());
  }
  // Longer than the reader's stack buffer, with an escape at its end.
  std::vector<std::uint8_t> long_text(297, 'x');
  for (const char ch : std::string_view("\\U+0041")) long_text.push_back(static_cast<std::uint8_t>(ch));
  DwgBitWriter lw;
  lw.write_bit_short(static_cast<std::int16_t>(long_text.size()));
  lw.write_bytes(long_text);
  DwgBitReader lr = reader_over(lw.to_bytes_snapshot(), DxfVersion::AC1015);
  EXPECT_EQ(lr.read_variable_text(), std::string(297, 'x') + "A");

  DwgBitReader r = reader_over({});
  const std::vector<std::uint8_t> with_nul{'a', 0, 0xE9};
  // Called directly, the decoder keeps the NUL that reading a text would drop. The explicit length
  // of 4 is needed because the string would otherwise end at that NUL.
  EXPECT_EQ(r.decode_legacy_text(with_nul), std::string("a\0\xC3\xA9", 4));
}

TEST(DwgBitReaderTest, SeeksStayInsideTheData) {
  DwgBitReader r = reader_over({0x12, 0x34});
  // 16 is the end of the data and a valid place to stand; 17 is the first position refused.
  r.set_position_in_bits(16);
  EXPECT_EQ(r.position_in_bits(), 16);
  EXPECT_FALSE(r.has_error());
  r.set_position_in_bits(4);
  // From bit 4 the byte joins the low half of 0x12 and the high half of 0x34, which leaves the
  // position at 12. The refused seek below must keep it there.
  EXPECT_EQ(r.read_byte(), 0x23);
  r.set_position_in_bits(17);
  EXPECT_EQ(r.error_message(), "DWG bit seek exceeds input data");
  EXPECT_EQ(r.position_in_bits(), 12);
  // A failed reader may still be moved.
  r.set_position_in_bits(0);
  EXPECT_EQ(r.position_in_bits(), 0);
  r.set_position_in_bits(-1);
  EXPECT_EQ(r.position_in_bits(), 0);
  // Moving a failed reader does not clear its error: the byte at bit 0 is 0x12, yet the read gives
  // 0.
  EXPECT_EQ(r.read_byte(), 0);
}

// A record laid out as R2007 stores it: main data, string data, size word, flag bit.
struct StringStreamRecord {
  std::vector<std::uint8_t> bytes;
  std::int64_t text_start = 0;
  // The position to hand to set_position_by_flag, just behind the size word or words.
  std::int64_t flag_bit = 0;
};

StringStreamRecord make_string_stream_record(const std::vector<std::string>& texts, std::uint32_t pad_bits,
                                             bool long_size = false) {
  DwgBitWriter w;
  // Takes ten bits: a two-bit prefix and one byte. The string stream test relies on that number
  // for the main position.
  w.write_bit_short(77);  // main data
  // Puts a gap between main data and texts, so a reader that went on from the end of the main data
  // would not find the first text by luck.
  for (std::uint32_t i = 0; i < pad_bits; ++i) w.write_bit(false);
  StringStreamRecord out;
  out.text_start = static_cast<std::int64_t>(w.position_in_bits());
  for (const auto& t : texts) write_text(w, t, DxfVersion::AC1021);
  const auto size = static_cast<std::uint32_t>(w.position_in_bits() - static_cast<std::uint64_t>(out.text_start));
  if (long_size || size >= 0x8000) {
    // The size is found backwards from the flag, so the word with the low 15 bits stands last, its
    // top bit saying that another word precedes it. For example 0x12345 bits are stored as 0x0002,
    // then 0x2345 | 0x8000 = 0xA345. With long_size a small size takes this form too, with 0 as
    // its first word.
    write_raw_short(w, static_cast<std::uint16_t>(size >> 15));
    write_raw_short(w, static_cast<std::uint16_t>((size & 0x7FFF) | 0x8000));
  } else {
    write_raw_short(w, static_cast<std::uint16_t>(size));
  }
  out.flag_bit = static_cast<std::int64_t>(w.position_in_bits());
  w.write_bit(true);
  w.write_bit(true);  // first handle-stream bit
  out.bytes = w.to_bytes_snapshot();
  return out;
}

TEST(DwgBitReaderTest, StringStreamFromItsFlag) {
  for (bool long_size : {false, true}) {
    SCOPED_TRACE(long_size ? "two size words" : "one size word");
    const auto rec = make_string_stream_record({"first", "second"}, 3, long_size);
    DwgBitReader r = reader_over(rec.bytes, DxfVersion::AC1021);
    // The result is the first bit of the texts: the flag position less the size word or words and
    // less the size they hold.
    EXPECT_EQ(r.set_position_by_flag(rec.flag_bit), rec.text_start);
    EXPECT_EQ(r.text_position_bits(), rec.text_start);
    EXPECT_EQ(r.text_end_bits(), rec.flag_bit - (long_size ? 32 : 16));
    // The size words are not text, so the limit lies in front of them.
    EXPECT_EQ(r.limit_bits(), r.text_end_bits());
    r.set_position_in_bits(0);
    EXPECT_EQ(r.read_bit_short(), 77);
    EXPECT_EQ(r.read_variable_text(), "first");
    EXPECT_EQ(r.position_in_bits(), 10);  // back at the main position
    EXPECT_EQ(r.read_variable_text(), "second");
    // Both texts together use up the string stream exactly, so its size and the lengths of the
    // texts agree.
    EXPECT_EQ(r.text_position_bits(), r.text_end_bits());
    EXPECT_FALSE(r.has_error());
  }
}

TEST(DwgBitReaderTest, NoStringStreamLeavesTheReaderAtTheEnd) {
  DwgBitReader r = reader_over({0x00, 0x00, 0x00}, DxfVersion::AC1021);
  // Bit 20 is clear, so the flag's own position comes back and also serves as the end of the text
  // range. -1 as text position says that there is no string stream, and the reader stands at the
  // end of its 24 bits.
  EXPECT_EQ(r.set_position_by_flag(20), 20);
  EXPECT_EQ(r.text_position_bits(), -1);
  EXPECT_EQ(r.text_end_bits(), 20);
  EXPECT_EQ(r.position_in_bits(), 24);
  EXPECT_FALSE(r.has_error());
  EXPECT_FALSE(r.read_text_stream_bit());
}

TEST(DwgBitReaderTest, InvalidStringStreamSize) {
  // Flag set, size word says 0x7000 bits, far more than precede it.
  DwgBitWriter w;
  w.write_byte(0);
  write_raw_short(w, 0x7000);
  w.write_bit(true);
  DwgBitReader r = reader_over(w.to_bytes_snapshot(), DxfVersion::AC1021);
  // The flag is at 8 + 16 = 24. Going back over the size word leaves 8 bits, far fewer than
  // 0x7000, so the call returns 0 and sets no text position.
  EXPECT_EQ(r.set_position_by_flag(24), 0);
  EXPECT_EQ(r.error_message(), "Invalid DWG text-stream size");
  EXPECT_EQ(r.text_position_bits(), -1);
}

TEST(DwgBitReaderTest, TextStreamBits) {
  DwgBitReader r = over_string_stream([](DwgBitWriter& w) {
    w.write_bit(true);
    w.write_bit(false);
  });
  // These bits come from the string cursor; the main position stays at 0, with its own set bit
  // still to be read.
  EXPECT_TRUE(r.read_text_stream_bit());
  EXPECT_FALSE(r.read_text_stream_bit());
  EXPECT_EQ(r.position_in_bits(), 0);
  EXPECT_TRUE(r.read_bit());
}

TEST(DwgBitReaderTest, UnalignedByteOfASlice) {
  const std::vector<std::uint8_t> bytes{0xAB, 0xCD};
  // From bit 4 the byte is the low half of 0xAB and the high half of 0xCD, and the cursor moves on
  // by eight.
  std::uint64_t cursor = 4;
  EXPECT_EQ(read_unaligned_byte(bytes, cursor), 0xBC);
  EXPECT_EQ(cursor, 12u);
  // 0xCD is 11001101. Its last three bits, 101, become the top of the result: 10100000 = 0xA0.
  cursor = 13;  // three bits before the end: low five bits are zero
  EXPECT_EQ(read_unaligned_byte(bytes, cursor), 0xA0);
  // Adding eight to this cursor would wrap round to 4, so a bounds check on the sum would wrongly
  // pass. The result must be 0.
  cursor = std::numeric_limits<std::uint64_t>::max() - 3;
  EXPECT_EQ(read_unaligned_byte(bytes, cursor), 0);
}

TEST(DwgBitReaderTest, CopiesShareBytesAndKeepTheirOwnState) {
  DwgBitReader a = reader_over({0xF0, 0x0F});
  DwgBitReader b = a;
  // The same buffer, not an equal one: a copy of the reader does not copy the data.
  EXPECT_EQ(a.shared_bytes().get(), b.shared_bytes().get());
  EXPECT_EQ(a.read_byte(), 0xF0);
  // b is still at bit 0 after a has read a byte. Below, a fails with 8 bits left for 32, and that
  // error must not reach b.
  EXPECT_EQ(b.read_bits(4), 0xFu);
  a.read_raw_long();
  EXPECT_TRUE(a.has_error());
  EXPECT_FALSE(b.has_error());
  // A copy made after the failure takes the error along with the position.
  DwgBitReader c = a;
  EXPECT_EQ(c.error_message(), a.error_message());

  // A sliced reader sees only its window.
  auto shared = make_shared_bytes({1, 2, 3, 4, 5});
  // Offset 1 and length 3 give the bytes 2, 3, 4, and positions count from the start of that
  // window.
  DwgBitReader s(shared, 1, 3, DwgVersion::AC15, DxfVersion::AC1015);
  EXPECT_EQ(s.length(), 3u);
  EXPECT_EQ(s.read_byte(), 2);
  // One byte lies behind offset 4, so the length of 100 is cut to 1.
  DwgBitReader clamped(shared, 4, 100, DwgVersion::AC15, DxfVersion::AC1015);
  EXPECT_EQ(clamped.length(), 1u);
}

}  // namespace
}  // namespace drevanto::io::dwg

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

// Random bytes and random read sequences: no read goes out of range (ASan/UBSan watch), the
// position stays inside the data, and once the slot is set it never changes.
TEST(DwgBitReaderTest, ArbitraryInputNeverBreaksTheInvariants) {
  // A fixed seed, and a generator whose sequence the C++ standard defines, so a failing round can
  // be repeated.
  std::mt19937 rng(20261215);
  for (int round = 0; round < 400; ++round) {
    // 0 to 47 bytes, so some readers start with no data at all.
    std::vector<std::uint8_t> bytes(rng() % 48);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
    const DxfVersion release = kReleases[rng() % std::size(kReleases)];
    DwgBitReader r = DwgBitReader::from_bytes(bytes, family_or(release, DwgVersion::AC15), release);
    std::string first_error;
    for (int step = 0; step < 60; ++step) {
      switch (rng() % 16) {
        case 0: r.read_bit(); break;
        case 1: r.read_bit_short(); break;
        case 2: r.read_bit_long(); break;
        case 3: r.read_bit_long_long(); break;
        case 4: r.read_bit_double_with_default(1.0); break;
        case 5: r.read_3bit_double(); break;
        case 6: r.read_object_type(); break;
        case 7: r.read_cm_color(); break;
        case 8: r.read_en_color(); break;
        case 9: r.read_variable_text(); break;
        case 10: r.read_handle_reference(rng()); break;
        case 11: r.read_bytes(rng() % 16); break;
        // Targets run from -4 to 11 bits past the end, so both refusals are met. The cast comes
        // before the subtraction, since an unsigned result could not be negative.
        case 12: r.set_position_in_bits(static_cast<std::int64_t>(rng() % (8 * bytes.size() + 16)) - 4); break;
        // The flag position may lie up to seven bits past the end, and the size found in random
        // data is mostly meaningless; both must end in a plain error or a valid range.
        case 13: r.set_position_by_flag(static_cast<std::int64_t>(rng() % (8 * bytes.size() + 8))); break;
        case 14: r.read_text_stream_bit(); break;
        default: r.read_bits(1 + rng() % 57); break;
      }
      ASSERT_GE(r.position_in_bits(), 0);
      ASSERT_LE(r.position_in_bits(), r.data_bits());
      // The limit may be lower than the data's end once a string stream has been found, but it
      // must not exceed it.
      ASSERT_LE(r.limit_bits(), r.data_bits());
      ASSERT_GE(r.remaining_bits(), 0);
      // An empty first_error means that no read has failed yet. After the first failure the
      // message and the zero remainder must hold through all later steps, successful seeks
      // included.
      if (!first_error.empty()) {
        ASSERT_EQ(r.error_message(), first_error);
        ASSERT_EQ(r.remaining_bits(), 0);
      } else if (r.has_error()) {
        // Kept as a string of its own, so the later comparisons do not depend on the reader's
        // storage.
        first_error = std::string(r.error_message());
      }
    }
  }
}

}  // namespace
}  // namespace drevanto::io::dwg
