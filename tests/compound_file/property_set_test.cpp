// Property-set streams: header checks, value kinds, code pages and the bytes written back.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "compound_file/compound_file.hpp"
#include "compound_file/property_set.hpp"

namespace drevanto::compound_file::DREVANTO_TEST_FILE_ID {
namespace {

void put_u16(std::vector<std::uint8_t>& o, std::uint16_t v) {
  o.push_back(static_cast<std::uint8_t>(v));
  o.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put_u32(std::vector<std::uint8_t>& o, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) o.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The value is stored as it stands: typed() puts a four-byte type in front, while the dictionary
// of property 0 starts directly with its entry count.
struct Prop {
  std::uint32_t id;
  std::vector<std::uint8_t> value;  // type and bytes
};

// A stream of `sets` copies of one section holding `props` in the given order.
std::vector<std::uint8_t> stream_of(const std::vector<Prop>& props, std::uint32_t sets = 1) {
  std::vector<std::uint8_t> section;
  // Holds the place of the section size, which is filled in once the values have been added.
  put_u32(section, 0);
  put_u32(section, static_cast<std::uint32_t>(props.size()));
  std::vector<std::uint8_t> values;
  // Offsets count from the start of the section: 8 bytes for size and count, then 8 for each
  // property. With one property the first value is at 16, with two at 24.
  const std::size_t table_end = 8 + 8 * props.size();
  for (const auto& p : props) {
    put_u32(section, p.id);
    // Taken before the value is appended, so it points at the value's first byte. The zero padding
    // after each value keeps the next offset a multiple of four.
    put_u32(section, static_cast<std::uint32_t>(table_end + values.size()));
    values.insert(values.end(), p.value.begin(), p.value.end());
    while (values.size() % 4) values.push_back(0);
  }
  section.insert(section.end(), values.begin(), values.end());
  const auto size = static_cast<std::uint32_t>(section.size());
  // Writes the final size over the placeholder, low byte first. One I32 property gives 8 + 8 + 8 =
  // 24.
  for (int i = 0; i < 4; ++i) section[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(size >> (8 * i));
  std::vector<std::uint8_t> out;
  put_u16(out, 0xFFFE);
  put_u16(out, 0);
  put_u32(out, 0x20006);
  // The first three fields take 8 bytes, so this adds 16 zero bytes for the class id and brings
  // the set count to offset 24.
  out.resize(24, 0);
  put_u32(out, sets);
  // Each set has a 16-byte format id and a 4-byte offset after the 28-byte header, so with one set
  // its section starts at 48. Tests that patch bytes rely on that number.
  const std::size_t first = 28 + 20 * std::size_t{sets};
  for (std::uint32_t i = 0; i < sets; ++i) {
    // Gives each set a format id of its own, 01 repeated for the first and 02 for the second.
    for (int k = 0; k < 16; ++k) out.push_back(static_cast<std::uint8_t>(i + 1));
    put_u32(out, static_cast<std::uint32_t>(first + i * section.size()));
  }
  for (std::uint32_t i = 0; i < sets; ++i) out.insert(out.end(), section.begin(), section.end());
  return out;
}

std::vector<std::uint8_t> typed(std::uint32_t type, std::vector<std::uint8_t> bytes) {
  std::vector<std::uint8_t> o;
  put_u32(o, type);
  o.insert(o.end(), bytes.begin(), bytes.end());
  return o;
}
// The length counts the closing NUL when there is one: "abc" is stored with length 4, or with 3
// when nul is false.
std::vector<std::uint8_t> text(const std::string& s, bool nul = true) {
  std::vector<std::uint8_t> o;
  put_u32(o, static_cast<std::uint32_t>(s.size() + (nul ? 1 : 0)));
  o.insert(o.end(), s.begin(), s.end());
  if (nul) o.push_back(0);
  return typed(30, o);
}

// Each case spoils one thing in a stream that stream_of would otherwise build correctly, so a
// refusal can be traced to that one check.
TEST(PropertySet, RejectsMalformedStreams) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  auto short_stream = stream_of({});
  // One byte less than the fixed 28-byte header.
  short_stream.resize(27);
  auto wrong_order = stream_of({});
  wrong_order[0] = 0xFF;
  wrong_order[1] = 0xFE;
  auto too_many_props = stream_of({{2, typed(3, {1, 0, 0, 0})}});
  // Start of the section when there is one set. From there the property count is at +4 and the
  // first property's offset at +12, after size, count and id.
  const std::size_t section = 28 + 20;
  too_many_props[section + 4] = 0x41;  // count far past the section
  // With the byte set above, the count reads 0x000F0041, or 983105 properties, in a section of 24
  // bytes.
  too_many_props[section + 6] = 0x0F;
  auto offset_past = stream_of({{2, typed(3, {1, 0, 0, 0})}});
  // Moves the value from offset 16 to 240, while the section ends at 24.
  offset_past[section + 12] = 0xF0;
  const std::vector<Case> cases = {
      {"27 bytes", short_stream},
      {"byte order FF FE", wrong_order},
      {"65 sets", stream_of({}, 65)},
      {"property table past its section", too_many_props},
      {"property offset past its section", offset_past},
      {"vector count past the stream", stream_of({{2, typed(0x1002, {0xFF, 0xFF, 0xFF, 0x7F})}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(CompoundPropertySetStream::decode(c.bytes).has_value());
    // The compound-file reader then keeps the stream raw.
    EXPECT_EQ(CompoundStreamContent::decode("\x05X", c.bytes).value.index(), 3u);
  }
  // The other side of the limit: 64 sets are still read, 65 in the cases above are not.
  EXPECT_TRUE(CompoundPropertySetStream::decode(stream_of({}, 64)).has_value());
}

// The same five text bytes are read under different code pages. Under 1252 each byte is a
// character of its own, so C3 A9 turns into two characters, which take four bytes in UTF-8; under
// 65001 the text comes back unchanged.
TEST(PropertySet, CodePageSelection) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> code_page;
    std::string expected;
  };
  const std::string word = "\xC3\xA9t\xC3\xA9";  // UTF-8 bytes of "ete" with accents
  // As a signed 16-bit number E9 FD is -535 and names no code page, so the text is read as in the
  // 1252 case. The unsigned 32-bit form can hold 65001.
  const std::vector<Case> cases = {
      {"I16 65001 is negative: ignored", typed(2, {0xE9, 0xFD}), "\xC3\x83\xC2\xA9t\xC3\x83\xC2\xA9"},
      {"U32 65001 selects UTF-8", typed(19, {0xE9, 0xFD, 0, 0}), word},
      {"I16 1252", typed(2, {0xE4, 0x04}), "\xC3\x83\xC2\xA9t\xC3\x83\xC2\xA9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto s = CompoundPropertySetStream::decode(stream_of({{1, c.code_page}, {2, text(word)}}));
    ASSERT_TRUE(s);
    const auto& v = std::get<CodePageString>(s->property_sets[0].properties[1].value.value);
    EXPECT_EQ(v.text, c.expected);
  }
  // There is no code page property here. The byte order mark alone selects UTF-8 and is removed
  // from the text, and the text is now the first property, hence index 0.
  const auto bom = CompoundPropertySetStream::decode(stream_of({{2, text("\xEF\xBB\xBF" + word)}}));
  ASSERT_TRUE(bom);
  EXPECT_EQ(std::get<CodePageString>(bom->property_sets[0].properties[0].value.value).text, word);
}

// Decodes the stored form and encodes it again at once. The whole stream is compared, so header,
// format id, offsets and padding must come out as stream_of writes them, not just the value.
TEST(PropertySet, ValuesAreWrittenBackByKind) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> stored;
    std::vector<std::uint8_t> written;
  };
  // Where stored and written differ, the encoder has normalised the value: a boolean 1 becomes FF
  // FF, text gains its NUL and a length one higher, and the filler 9 9 behind each 16-bit vector
  // element becomes zero.
  const std::vector<Case> cases = {
      {"error code keeps its type", typed(10, {5, 0, 0, 0}), typed(10, {5, 0, 0, 0})},
      {"date keeps its type", typed(7, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}), typed(7, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F})},
      {"vector of dates keeps its element type", typed(0x1007, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}),
       typed(0x1007, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F})},
      {"vector of error codes", typed(0x100A, {2, 0, 0, 0, 5, 0, 0, 0, 6, 0, 0, 0}),
       typed(0x100A, {2, 0, 0, 0, 5, 0, 0, 0, 6, 0, 0, 0})},
      {"true boolean", typed(11, {1, 0}), typed(11, {0xFF, 0xFF})},
      {"unchanged text keeps its bytes and gains a NUL", text("abc", false), text("abc", true)},
      {"vector of three I16 in 4-byte slots", typed(0x1002, {3, 0, 0, 0, 1, 0, 9, 9, 2, 0, 9, 9, 3, 0, 0, 0}),
       typed(0x1002, {3, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0})},
      {"unknown type kept", typed(0x77, {9, 8, 7}), typed(0x77, {9, 8, 7, 0})},
      {"short I32 becomes unknown", typed(3, {1, 2}), typed(3, {1, 2, 0, 0})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto s = CompoundPropertySetStream::decode(stream_of({{2, c.stored}}));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->encode(), stream_of({{2, c.written}}));
  }
}

TEST(PropertySet, OrderAndDictionary) {
  std::vector<std::uint8_t> dict;
  // Announces two entries, but only the first is complete: id 5, length 4 and the name "ab" with
  // two NULs. The second claims 400 bytes that are not there.
  put_u32(dict, 2);
  put_u32(dict, 5);
  put_u32(dict, 4);
  // The explicit length 4 keeps the two NULs, which a string made from the bare literal would
  // lose.
  for (char ch : std::string("ab\0\0", 4)) dict.push_back(static_cast<std::uint8_t>(ch));
  put_u32(dict, 6);
  put_u32(dict, 400);  // runs past the value: the dictionary ends
  // Stored in the order 9, 0, 4 and expected back as 0, 4, 9.
  const auto s = CompoundPropertySetStream::decode(
      stream_of({{9, typed(3, {9, 0, 0, 0})}, {0, dict}, {4, typed(3, {4, 0, 0, 0})}}));
  ASSERT_TRUE(s);
  const auto& props = s->property_sets[0].properties;
  ASSERT_EQ(props.size(), 3u);
  EXPECT_EQ(props[0].id, 0u);
  EXPECT_EQ(props[1].id, 4u);
  EXPECT_EQ(props[2].id, 9u);
  const auto& d = std::get<NameDictionary>(props[0].value.value);
  // A broken entry ends the dictionary without making the stream fail, and the entries before it
  // stay. The closing NULs are not part of the name.
  ASSERT_EQ(d.entries.size(), 1u);
  EXPECT_EQ(d.entries[0].name, "ab");
  // Compares decoded values and not bytes, since the encoder writes sorted properties and only the
  // dictionary entry that was kept.
  const auto again = CompoundPropertySetStream::decode(s->encode());
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *s) << "written in id order, read back the same";
}

TEST(PropertySet, SectionSizePastTheStreamIsCut) {
  auto b = stream_of({{2, typed(3, {7, 0, 0, 0})}});
  // Byte 48 is where the only section begins. Its size changes from 24 to 65535, yet decoding goes
  // on with the bytes that are there and finds the value 7.
  b[48] = 0xFF;  // section size
  b[49] = 0xFF;
  const auto s = CompoundPropertySetStream::decode(b);
  ASSERT_TRUE(s);
  EXPECT_EQ(std::get<std::int32_t>(s->property_sets[0].properties[0].value.value), 7);
}

}  // namespace
}  // namespace drevanto::compound_file
