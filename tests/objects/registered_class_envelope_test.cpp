/*
 * Checks the envelope codec from two sides: round trips through encode and decode, and byte
 * strings assembled by hand and given to the decoder. The hand-built bytes come from a small
 * builder that can state false lengths, counts and flags, which the encoder is not asked to
 * produce. The byte order is a marker with its NUL, a version, two names, a flag, a bit count, the
 * data and then counted properties. Decoding is all or nothing: the damaged inputs here give no
 * result rather than a partial one.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "objects/registered_class_envelope.hpp"

namespace drevanto::objects::DREVANTO_TEST_FILE_ID {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Hand-built envelope bytes, field by field.
struct EnvelopeBytes {
  Bytes b;
  // Appends the bytes without a length. Like the other builder methods it returns the object
  // itself, so calls can be chained in the order in which the fields are laid out.
  EnvelopeBytes& raw(std::string_view s) {
    b.insert(b.end(), s.begin(), s.end());
    return *this;
  }
  EnvelopeBytes& u8(std::uint8_t v) {
    b.push_back(v);
    return *this;
  }
  // Writes the n lowest bytes of v, lowest first: le(0x0102, 2) gives 02 01. n can be at most 8,
  // as a larger shift of a 64-bit value is undefined.
  EnvelopeBytes& le(std::uint64_t v, unsigned n) {
    for (unsigned i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return *this;
  }
  // The four-byte length counts bytes, not characters, and no NUL follows the text.
  EnvelopeBytes& text(std::string_view s) { return le(s.size(), 4).raw(s); }
  // Marker with its NUL and version 1.
  EnvelopeBytes& head() { return raw(std::string_view("DREVANTO-REGISTERED-CLASS\0", 26)).u8(1); }
  // Names, then flag, bit count and the data bytes.
  EnvelopeBytes& names_and_data(std::string_view dxf, std::string_view cls, std::uint8_t flag, std::uint32_t bits,
                                const Bytes& data) {
    // The bit count and the byte count are separate fields, and neither is derived from the other
    // here; that lets a test state 13 or 17 bits for two bytes.
    text(dxf).text(cls).u8(flag).le(bits, 4).le(data.size(), 4);
    b.insert(b.end(), data.begin(), data.end());
    return *this;
  }
};

ProxyPayload whole(const Bytes& b) { return ProxyPayload::from_whole_bytes(b); }

// Head, names "N"/"C", flag 0 with one data byte, and the given property count and entries.
Bytes with_properties(std::uint32_t count, const Bytes& entries) {
  EnvelopeBytes e;
  // The count is written as given and not taken from the entries, so a caller can announce a
  // million properties and supply one.
  e.head().names_and_data("N", "C", 0, 8, {0xAB}).le(count, 4);
  e.b.insert(e.b.end(), entries.begin(), entries.end());
  return e.b;
}

// One property entry: subclass, code, type byte and the value bytes as given.
Bytes entry(std::string_view subclass, std::int32_t code, std::uint8_t type, const Bytes& value) {
  EnvelopeBytes e;
  // A negative code is stored in two's complement: -5 becomes FB FF FF FF.
  e.text(subclass).le(static_cast<std::uint32_t>(code), 4).u8(type);
  e.b.insert(e.b.end(), value.begin(), value.end());
  return e.b;
}

// The properties run through the variant's alternatives 0 to 8, and the same numbers serve as type
// bytes in the envelope. Naming the alternative by index keeps a literal from converting to a
// neighbouring integer type. Values such as -70000 and -(1 << 40) do not fit the next smaller
// integer, so a value stored too narrowly would come back changed.
std::vector<SemanticProperty> every_kind() {
  return {
      {"AcDbThing", 1, SemanticPropertyValue(std::in_place_index<0>, "caf\xC3\xA9")},
      {"AcDbThing", 290, SemanticPropertyValue(std::in_place_index<1>, true)},
      {"AcDbThing", 280, SemanticPropertyValue(std::in_place_index<2>, std::uint8_t{200})},
      {"", 70, SemanticPropertyValue(std::in_place_index<3>, std::int16_t{-2})},
      {"", 90, SemanticPropertyValue(std::in_place_index<4>, std::int32_t{-70000})},
      {"AcDbOther", 160, SemanticPropertyValue(std::in_place_index<5>, std::int64_t{-(std::int64_t{1} << 40)})},
      {"AcDbOther", 40, SemanticPropertyValue(std::in_place_index<6>, -0.1)},
      {"AcDbOther", -5, SemanticPropertyValue(std::in_place_index<7>, Handle{0x1234567890ABCDEFull})},
      {"AcDbOther", 310, SemanticPropertyValue(std::in_place_index<8>, Bytes{0, 0xFF, 7})},
  };
}

TEST(RegisteredClassEnvelope, RoundTripKeepsNamesPropertiesAndPayload) {
  Bytes data(300);
  // 37 is odd, so the products run through all 256 byte values before repeating; 300 bytes
  // therefore include every one of them.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 37);
  struct Case {
    const char* name;
    ProxyPayload payload;
  };
  const Case cases[] = {
      {"whole bytes", whole(data)},
      {"bit count inside the last byte", ProxyPayload::from_bytes(Bytes{0xF0, 0xE0}, 11, true)},
      {"empty", ProxyPayload{}},
  };
  const auto props = every_kind();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProxyPayload env = encode_registered_class_envelope("MYCLASS", "AcDbMyClass", props, c.payload);
    // The envelope itself is whole bytes with a derived count, even when the payload inside has a
    // stated bit count such as 11. That inner count and its flag travel as fields and are compared
    // after decoding.
    EXPECT_FALSE(env.bit_count_given);
    EXPECT_EQ(env.bit_count, 8 * env.data().size());
    const auto d = decode_registered_class_envelope(env);
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->dxf_name, "MYCLASS");
    EXPECT_EQ(d->class_name, "AcDbMyClass");
    EXPECT_EQ(d->properties, props);
    EXPECT_EQ(d->payload.data(), c.payload.data());
    EXPECT_EQ(d->payload.bit_count, c.payload.bit_count);
    EXPECT_EQ(d->payload.bit_count_given, c.payload.bit_count_given);
  }
}

TEST(RegisteredClassEnvelope, EncodedLayoutIsLittleEndianFieldByField) {
  const std::vector<SemanticProperty> props = {{"S", 7, SemanticPropertyValue(std::in_place_index<3>, std::int16_t{0x0102})}};
  // Three bits in one byte with a stated count must be written as flag 1, bit count 3 and byte
  // count 1.
  const ProxyPayload env =
      encode_registered_class_envelope("AB", "C", props, ProxyPayload::from_bytes(Bytes{0xC0}, 3, true));
  EnvelopeBytes want;
  want.head().names_and_data("AB", "C", 1, 3, {0xC0}).le(1, 4);
  const Bytes e = entry("S", 7, 3, {0x02, 0x01});
  want.b.insert(want.b.end(), e.begin(), e.end());
  EXPECT_EQ(env.data(), want.b);
}

TEST(RegisteredClassEnvelope, SmallestEnvelopeIs48Bytes) {
  EnvelopeBytes e;
  e.head().names_and_data("", "", 0, 0, {}).le(0, 4);
  // The sum is 26 for the marker with its NUL, 1 for the version, 4 + 4 for two empty names, 1 for
  // the flag, 4 for the bit count, 4 for the byte count and 4 for the property count.
  ASSERT_EQ(e.b.size(), 48u);
  const auto d = decode_registered_class_envelope(whole(e.b));
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(d->dxf_name, "");
  EXPECT_EQ(d->class_name, "");
  EXPECT_TRUE(d->payload.bytes.empty());
  EXPECT_EQ(d->payload.bit_count, 0u);
  EXPECT_TRUE(d->properties.empty());
  EXPECT_EQ(encode_registered_class_envelope("", "", {}, ProxyPayload{}).data(), e.b);
}

TEST(RegisteredClassEnvelope, FlagAndBitCountRules) {
  struct Case {
    const char* name;
    std::uint8_t flag;
    std::uint32_t bits;
    bool decodes;
  };
  // With flag 0 the bit count must be exactly 8 times the byte count, so 13 of 16 is refused. Flag
  // 1 allows fewer bits but not more than the bytes hold: 13 passes and 17 fails. A flag other
  // than these two, here 2, is refused.
  const Case cases[] = {
      {"flag 1, 13 of 16 bits", 1, 13, true},  {"flag 0, 13 of 16 bits", 0, 13, false},
      {"flag 0, all 16 bits", 0, 16, true},     {"flag 1, 17 of 16 bits", 1, 17, false},
      {"flag 0, 17 of 16 bits", 0, 17, false},  {"flag 2", 2, 16, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EnvelopeBytes e;
    e.head().names_and_data("N", "C", c.flag, c.bits, {0xFF, 0xFF}).le(0, 4);
    const auto d = decode_registered_class_envelope(whole(e.b));
    ASSERT_EQ(d.has_value(), c.decodes);
    if (c.decodes) {
      EXPECT_EQ(d->payload.bit_count, c.bits);
      EXPECT_EQ(d->payload.bit_count_given, c.flag == 1);
    }
  }
}

TEST(RegisteredClassEnvelope, ForeignOrDamagedHeadsDecodeToNone) {
  EnvelopeBytes good;
  good.head().names_and_data("N", "C", 0, 0, {}).le(0, 4);
  // Confirms that the undamaged bytes decode; otherwise the refusals below would prove nothing.
  ASSERT_TRUE(decode_registered_class_envelope(whole(good.b)).has_value());
  // Every byte of the marker, its NUL and the version byte matters.
  for (std::size_t i = 0; i < 27; ++i) {
    SCOPED_TRACE(i);
    Bytes b = good.b;
    // Flipping 0x20 turns a letter into its other case, so the marker is matched with regard to
    // case. The last index is the version byte, where 1 ^ 3 gives 2.
    b[i] ^= (i == 26) ? 0x03 : 0x20;  // version 1 becomes 2
    EXPECT_FALSE(decode_registered_class_envelope(whole(b)).has_value());
  }
  // 25 bytes are one short of the marker with its NUL, so the decoder has to check the length
  // before it compares.
  EXPECT_FALSE(decode_registered_class_envelope(whole(Bytes(good.b.begin(), good.b.begin() + 25))).has_value());
  EXPECT_FALSE(decode_registered_class_envelope(ProxyPayload{}).has_value());
}

// Every proper prefix of a valid envelope, cut at any byte (and so at every field boundary), is
// refused; so is one trailing byte.
TEST(RegisteredClassEnvelope, EveryTruncationAndTrailingByteIsRefused) {
  const ProxyPayload env =
      encode_registered_class_envelope("MYCLASS", "AcDbMyClass", every_kind(), whole(Bytes{1, 2, 3, 4, 5}));
  const Bytes full = env.data();
  ASSERT_TRUE(decode_registered_class_envelope(env).has_value());
  // The loop starts at zero bytes and stops one short of the full size, so the intact envelope is
  // not among the inputs expected to fail.
  for (std::size_t n = 0; n < full.size(); ++n) {
    SCOPED_TRACE(n);
    EXPECT_FALSE(decode_registered_class_envelope(whole(Bytes(full.begin(), full.begin() + n))).has_value());
  }
  Bytes longer = full;
  // The fields are all complete here; the refusal comes only from the decoder requiring that the
  // last property ends where the bytes end.
  longer.push_back(0);
  EXPECT_FALSE(decode_registered_class_envelope(whole(longer)).has_value());
}

// Lengths and counts far beyond the data: refused without reading or reserving for them.
TEST(RegisteredClassEnvelope, HugeLengthsAndCountsAreRefused) {
  const auto huge = std::numeric_limits<std::uint32_t>::max();
  struct Case {
    const char* name;
    Bytes bytes;
  };
  EnvelopeBytes name_len;
  name_len.head().le(huge, 4).raw("N");
  EnvelopeBytes data_len;
  data_len.head().text("N").text("C").u8(1).le(8, 4).le(huge, 4).u8(0xFF);
  EnvelopeBytes bits;
  // Rounding this count up to bytes in 32 bits would wrap: 0xFFFFFFFF + 7 becomes 6, and 6 / 8 is
  // 0 bytes, which would seem to fit the single byte present.
  bits.head().text("N").text("C").u8(1).le(huge, 4).le(1, 4).u8(0xFF).le(0, 4);
  const Case cases[] = {
      {"name length", name_len.b},
      {"data byte count", data_len.b},
      {"bit count", bits.b},
      {"property count 1,000,001", with_properties(1'000'001, entry("", 1, 1, {1}))},
      {"property count 0xFFFFFFFF", with_properties(huge, entry("", 1, 1, {1}))},
      {"subclass length", with_properties(1, [] {
         EnvelopeBytes e;
         e.le(huge, 4).raw("x");
         return e.b;
       }())},
      {"text value length", with_properties(1, entry("", 1, 0, {0xFF, 0xFF, 0xFF, 0x7F, 'a'}))},
      {"binary value length", with_properties(1, entry("", 310, 8, {0xFF, 0xFF, 0xFF, 0xFF, 1, 2}))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(decode_registered_class_envelope(whole(c.bytes)).has_value());
  }
}

TEST(RegisteredClassEnvelope, PropertyCountLimitAcceptsExactlyOneMillion) {
  // A million one-byte boolean entries with empty subclasses: 10 bytes each.
  const Bytes one = entry("", 290, 1, {1});
  Bytes entries;
  entries.reserve(one.size() * 1'000'000);
  for (int i = 0; i < 1'000'000; ++i) entries.insert(entries.end(), one.begin(), one.end());
  const auto d = decode_registered_class_envelope(whole(with_properties(1'000'000, entries)));
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(d->properties.size(), 1'000'000u);
}

TEST(RegisteredClassEnvelope, ValueTypeBytes) {
  struct Case {
    const char* name;
    Bytes entry;
    std::optional<SemanticPropertyValue> value;  // none: the envelope is refused
  };
  // A nonzero boolean byte is read as true, so 7 decodes like 1. In the bad text 0xC3 opens a
  // two-byte sequence that 0x28 cannot continue, and 0xFF does not occur in UTF-8 at all; the
  // subclass is held to the same rule as the value.
  const Case cases[] = {
      {"boolean stored as 7 is true", entry("", 290, 1, {7}), SemanticPropertyValue(std::in_place_index<1>, true)},
      {"boolean 0", entry("", 290, 1, {0}), SemanticPropertyValue(std::in_place_index<1>, false)},
      {"signed 16-bit", entry("", 70, 3, {0xFE, 0xFF}), SemanticPropertyValue(std::in_place_index<3>, std::int16_t{-2})},
      {"handle", entry("", 330, 7, {0x2F, 0, 0, 0, 0, 0, 0, 0}),
       SemanticPropertyValue(std::in_place_index<7>, Handle{0x2F})},
      {"type byte 9", entry("", 1, 9, {0}), std::nullopt},
      {"type byte 255", entry("", 1, 255, {0}), std::nullopt},
      {"text not UTF-8", entry("", 1, 0, {2, 0, 0, 0, 0xC3, 0x28}), std::nullopt},
      {"subclass not UTF-8", entry("\xFF", 1, 1, {1}), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto d = decode_registered_class_envelope(whole(with_properties(1, c.entry)));
    ASSERT_EQ(d.has_value(), c.value.has_value());
    if (d) {
      ASSERT_EQ(d->properties.size(), 1u);
      // Comparing the variants also compares which alternative is held, so a right number under a
      // wrong type fails.
      EXPECT_EQ(d->properties[0].value, *c.value);
    }
  }
}

// A type byte of 9 in the last of several otherwise good properties still refuses the whole.
TEST(RegisteredClassEnvelope, OneBadPropertyRefusesTheWhole) {
  // The good property comes first, so a decoder that returned what it had read up to the fault
  // would be caught.
  Bytes entries = entry("A", 1, 1, {1});
  const Bytes bad = entry("A", 2, 9, {1});
  entries.insert(entries.end(), bad.begin(), bad.end());
  EXPECT_FALSE(decode_registered_class_envelope(whole(with_properties(2, entries))).has_value());
}

TEST(RegisteredClassEnvelope, ReadU32StringLeavesPositionOnFailure) {
  struct Case {
    const char* name;
    Bytes bytes;
    std::optional<std::string> text;
  };
  const Case cases[] = {
      {"three bytes", {1, 0, 0}, std::nullopt},
      {"short of the stated bytes", {3, 0, 0, 0, 'a', 'b'}, std::nullopt},
      {"not UTF-8", {1, 0, 0, 0, 0x80}, std::nullopt},
      {"empty text", {0, 0, 0, 0}, std::string()},
      {"text", {2, 0, 0, 0, 'o', 'k', '!'}, std::string("ok")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The position is both input and output. It moves past the length and the text on success, to
    // 6 for "ok" with the "!" left unread. On failure it stays at 0, even when the four length
    // bytes were complete and only the text was short or invalid.
    std::size_t pos = 0;
    const auto t = read_u32_string(c.bytes, pos);
    EXPECT_EQ(t, c.text);
    EXPECT_EQ(pos, t ? 4 + t->size() : 0u);
  }
}

}  // namespace
}  // namespace drevanto::objects
