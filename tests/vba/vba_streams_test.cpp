// VBA project streams: the compressed container, the "dir" records and module sources, and the
// bytes written back.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "compound_file/compound_file.hpp"
#include "compound_file/compound_support.hpp"
#include "vba/vba_streams.hpp"

namespace drevanto::vba::DREVANTO_TEST_FILE_ID {
namespace {

using compound_file::test::dir_record;
using compound_file::test::dir_records;
using compound_file::test::text_bytes;
using Bytes = std::vector<std::uint8_t>;

// A container is the byte 0x01 followed by chunks, each led by a little-endian 16-bit header. The
// low 12 bits hold the chunk's size minus 3, header included, the next three bits must be 3, and
// the top bit marks compression. So 0x3004 is a raw chunk of 7 bytes, 2 of header and 5 of data,
// while 0xB003 is a compressed one of 6: header, flag byte, literal and a two-byte copy token.
TEST(VbaCompression, ContainerCases) {
  struct Case {
    const char* what;
    Bytes input;
    // An empty value means a valid container that holds no data; nullopt means that the input is
    // refused.
    std::optional<Bytes> output;
  };
  const std::vector<Case> cases = {
      {"signature alone", {0x01}, Bytes{}},
      {"empty", {}, std::nullopt},
      {"wrong signature", {0x00}, std::nullopt},
      {"raw chunk 0x3004", {0x01, 0x04, 0x30, 1, 2, 3, 4, 5}, Bytes{1, 2, 3, 4, 5}},
      {"chunk past the end", {0x01, 0x04, 0x30, 1, 2}, std::nullopt},
      {"stray byte after the chunk", {0x01, 0x00, 0x30, 7, 0}, std::nullopt},
      {"bad chunk signature", {0x01, 0x00, 0x40, 7}, std::nullopt},
      // Flag 0x02: literal 'a', then a copy token of offset 1 and length 3 that overlaps itself.
      {"copy token overlapping", {0x01, 0x03, 0xB0, 0x02, 'a', 0x00, 0x00}, Bytes{'a', 'a', 'a', 'a'}},
      {"copy token first", {0x01, 0x02, 0xB0, 0x01, 0x00, 0x00}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(decompress_vba(c.input), c.output);
  }
}

TEST(VbaCompression, UncompressedChunksRoundTrip) {
  const Bytes data = compound_file::test::bytes_of(5000, 4);
  const Bytes packed = compress_vba(data);
  // The data is split into chunks of 4096 and 904 bytes: 1 + (2 + 4096) + (2 + 904) = 5005. The
  // first header holds 4098 - 3 = 0xFFF, and the second, at offset 1 + 4098 = 4099, holds 906 - 3
  // = 0x387.
  ASSERT_EQ(packed.size(), 5005u);
  EXPECT_EQ(packed[1] | (packed[2] << 8), 0x3FFF);
  EXPECT_EQ(packed[4099] | (packed[4100] << 8), 0x3387);
  EXPECT_EQ(decompress_vba(packed), data);
  EXPECT_EQ(compress_vba({}), Bytes{0x01});
  // The first chunk alone would fit in 4096 bytes, yet no partial output is returned.
  EXPECT_FALSE(decompress_vba(packed, 4096).has_value()) << "an output limit fails the stream";
}

TEST(VbaDirectory, DecodesRecordsAndDescriptors) {
  Bytes plain = dir_records("Module1", 40);
  dir_record(plain, 0x09, {1, 0, 0, 0, 2, 0});  // version: size 4 + the 2-byte minor
  // The record takes 12 bytes: a 2-byte id, a 4-byte size and 6 bytes of payload. Its size field
  // therefore starts 10 bytes before the end, and the decoder must read two bytes more than the
  // size says.
  plain[plain.size() - 10] = 4;                // the size field says 4
  plain.insert(plain.end(), 7, 0);             // zero padding after the last record
  const auto d = VbaDirectoryStream::decode(compress_vba(plain));
  ASSERT_TRUE(d);
  EXPECT_EQ(d->code_page, 1252);
  // The version is the last of the seven, so the zero padding has not become a record.
  ASSERT_EQ(d->records.size(), 7u);
  const auto* v = std::get_if<DirectoryVersion>(&d->records.back().value);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->major, 1u);
  EXPECT_EQ(v->minor, 2);
  const auto modules = d->module_descriptors();
  ASSERT_EQ(modules.size(), 1u);
  EXPECT_EQ(modules[0].stream_name, "Module1");
  EXPECT_EQ(modules[0].text_offset, 40u);

  Bytes broken = dir_records("M", 0);
  broken[2] = 0x7F;  // the first record's size runs past the end
  EXPECT_FALSE(VbaDirectoryStream::decode(compress_vba(broken)).has_value());

  Bytes no_name;
  // The stream still decodes, but a record without any module name before it yields no descriptor.
  dir_record(no_name, 0x2B, {});
  EXPECT_TRUE(VbaDirectoryStream::decode(compress_vba(no_name))->module_descriptors().empty());
}

TEST(VbaDirectory, WritesBackStoredBytesUnlessChanged) {
  // A compressed chunk stored as read comes back unchanged.
  Bytes plain = dir_records("Mod", 0);
  Bytes compressed = {0x01};
  {
    // Literal-only compressed chunk: a zero flag byte before every eight literals.
    Bytes chunk;
    for (std::size_t i = 0; i < plain.size(); ++i) {
      if (i % 8 == 0) chunk.push_back(0);
      chunk.push_back(plain[i]);
    }
    // The chunk vector lacks the 2-byte header, which the size counts, hence + 2 before the usual
    // - 3. Ten plain bytes would need two flag bytes, giving 12 in the vector and a header of
    // 0xB00B.
    const std::uint16_t h = static_cast<std::uint16_t>(0xB000 | (chunk.size() + 2 - 3));
    compressed.push_back(static_cast<std::uint8_t>(h));
    compressed.push_back(static_cast<std::uint8_t>(h >> 8));
    compressed.insert(compressed.end(), chunk.begin(), chunk.end());
  }
  auto d = VbaDirectoryStream::decode(compressed);
  ASSERT_TRUE(d);
  // The round-trip test shows compress_vba writing raw chunks with 0x3 headers. This chunk has a
  // 0xB header, so equal bytes mean that the stored form was kept and not packed anew.
  EXPECT_EQ(d->encode(), compressed);

  // The edits are made on copies, so the rename does not affect the code page check further down.
  auto renamed = *d;
  std::get<DirectoryText>(renamed.records[2].value).text = "Other";
  const auto back = VbaDirectoryStream::decode(renamed.encode());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->module_descriptors()[0].name, "Other");
  Bytes with_nul = text_bytes("Other");
  with_nul.push_back(0);
  // The raw bytes of the name end in a zero byte that the decoded text leaves out.
  EXPECT_EQ(BinaryRecord::join(std::get<DirectoryText>(back->records[2].value).raw_records), with_nul);

  auto repaged = *d;
  repaged.code_page = 1251;  // every text record is written again for the new page
  EXPECT_NE(repaged.encode(), compressed);
}

TEST(VbaModule, SourceAndCache) {
  const std::string source = "Sub A()\r\nEnd Sub\r\n";
  Bytes stream = compound_file::test::bytes_of(10, 2);
  const Bytes packed = compress_vba(text_bytes(source));
  stream.insert(stream.end(), packed.begin(), packed.end());
  // An offset one past the stream's length is refused, not clamped.
  EXPECT_FALSE(VbaModuleStream::decode(stream, static_cast<std::uint32_t>(stream.size() + 1), 1252).has_value());
  auto m = VbaModuleStream::decode(stream, 10, 1252);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->text, source);
  EXPECT_EQ(m->encode(), stream);
  // Raising the offset from 10 to 16 leaves a gap: the ten cache bytes stay in front, bytes 10 to
  // 15 are filled with zeros, and the packed source starts at 16. Index 12 lies in that gap.
  m->text_offset = 16;
  const Bytes moved = m->encode();
  EXPECT_EQ(moved.size(), 16 + packed.size());
  EXPECT_EQ(moved[12], 0) << "the cache is padded with zero bytes";
  EXPECT_EQ(VbaModuleStream::decode(moved, 16, 1252)->text, source);
}

TEST(VbaStorage, CaseInsensitiveNamesDecodeBothStreams) {
  compound_file::CompoundFile f;
  const auto dir = compress_vba(dir_records("Module1", 0));
  const auto module = compress_vba(text_bytes("Sub X()\r\nEnd Sub\r\n"));
  // The directory names its module stream Module1, while the storage holds MODULE1, and the
  // storage itself is vba in lower case. Decoding has to match them regardless of case.
  f.root.children.push_back({compound_file::test::storage(
      "vba", {{compound_file::test::stream("DIR", dir)}, {compound_file::test::stream("MODULE1", module)}})});
  const auto back = compound_file::StructuredStoragePayload::decode(f.encode()).file();
  ASSERT_TRUE(back);
  const auto& vba = std::get<compound_file::CompoundStorage>(back->root.children[0].value);
  ASSERT_EQ(vba.children.size(), 2u);
  for (const auto& c : vba.children) {
    const auto& s = std::get<compound_file::CompoundStream>(c.value);
    SCOPED_TRACE(s.name);
    // The variant index tells how the content was decoded: 1 for the directory and 2 for a module.
    // Going by name makes the order of the children irrelevant.
    EXPECT_EQ(s.content.value.index(), s.name == "DIR" ? 1u : 2u);
  }
}

}  // namespace
}  // namespace drevanto::vba
