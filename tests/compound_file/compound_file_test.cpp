// Compound files: the reader and writer on hand-built files, the fallbacks that keep a payload's
// bytes, and damaged files that must fail cleanly.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "compound_file/compound_file.hpp"
#include "compound_file/compound_support.hpp"

namespace drevanto::compound_file::DREVANTO_TEST_FILE_ID {
namespace {

using test::bytes_of;
using test::listing;
using test::sample_file;
using test::storage;
using test::stream;

// Little-endian read without a bounds check: the caller must make sure that at + 3 lies inside the
// buffer. The top byte is widened to unsigned before the shift, as shifting a value of 0x80 or
// more by 24 does not fit a signed int.
std::uint32_t u32_at(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
void set_u32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  // The cast keeps the low 8 bits of each shifted value, lowest byte first.
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}
void set_u16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

TEST(BinaryRecord, SplitsAndJoinsByIndex) {
  // 8193 is 2 * 4096 + 1, so the split gives two full records and a third with a single byte.
  const std::vector<std::uint8_t> data = bytes_of(8193, 7);
  const auto parts = BinaryRecord::split(data, 4096);
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[2].data.size(), 1u);
  EXPECT_EQ(parts[2].index, 2u);
  // The parts are passed out of order on purpose: join must go by their index, not by their place
  // in the list.
  EXPECT_EQ(BinaryRecord::join({parts[2], parts[0], parts[1]}), data);
  EXPECT_TRUE(BinaryRecord::split({}, 4096).empty());
  // A record size of 0 must neither loop forever nor lose data; it gives 8193 records here, as
  // many as there are bytes.
  EXPECT_EQ(BinaryRecord::split(data, 0).size(), data.size());
}

TEST(CompoundWriter, EmptyRootIsThreeSectors) {
  CompoundFile f;
  f.root.name = "Root Entry";
  const auto bytes = f.encode();
  // The 512-byte header, one directory sector and one FAT sector.
  ASSERT_EQ(bytes.size(), 1536u);
  EXPECT_EQ(u32_at(bytes, 48), 0u);           // directory in sector 0
  EXPECT_EQ(u32_at(bytes, 76), 1u);           // FAT in sector 1
  EXPECT_EQ(u32_at(bytes, 60), 0xFFFFFFFEu);  // no mini FAT
  // The header takes the first 512 bytes, so sector n starts at 512 * (n + 1); the FAT in sector 1
  // starts at 1024.
  const std::size_t fat = 512 * 2;
  // Entry 0 ends the one-sector directory chain; entry 1 marks its sector as part of the FAT
  // itself.
  EXPECT_EQ(u32_at(bytes, fat), 0xFFFFFFFEu);
  EXPECT_EQ(u32_at(bytes, fat + 4), 0xFFFFFFFDu);
  // A 512-byte sector holds 128 entries of 4 bytes; those beyond the two used sectors must be
  // marked free.
  for (std::size_t i = 2; i < 128; ++i) ASSERT_EQ(u32_at(bytes, fat + 4 * i), 0xFFFFFFFFu) << i;
  EXPECT_EQ(u32_at(bytes, 512 + 116), 0xFFFFFFFEu);  // root: no mini stream
  const auto back = StructuredStoragePayload::decode(bytes);
  const auto back_file = back.file();
  ASSERT_TRUE(back_file);
  EXPECT_EQ(back_file->root, f.root);
}

TEST(CompoundWriter, SiblingsFormABalancedColouredTree) {
  struct Case {
    std::vector<std::string> names;
    // The order a compound file uses: shorter names first, then by letter without regard to case,
    // which puts "B" before "AB" and "a" before "B".
    std::vector<std::string> sorted;
  };
  const std::vector<Case> cases = {
      {{"B", "a", "AB"}, {"a", "B", "AB"}},
      {{"d", "c", "b", "a"}, {"a", "b", "c", "d"}},
      {{"only"}, {"only"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.names.front());
    CompoundFile f;
    for (const auto& n : c.names) f.root.children.push_back({stream(n, {1, 2, 3})});
    const auto bytes = f.encode();
    const auto back = StructuredStoragePayload::decode(bytes);
    const auto back_file = back.file();
    ASSERT_TRUE(back_file);
    std::vector<std::string> names;
    // The reader returns the children in tree order, so this checks the sibling links and not the
    // order in which the entries are stored.
    for (const auto& e : back_file->root.children) names.push_back(std::get<CompoundStream>(e.value).name);
    EXPECT_EQ(names, c.sorted);
    // Directory entries follow the model order; the tree root sits at floor(n/2) of the sorted list.
    const std::size_t dir = 512 * (1 + u32_at(bytes, 48));
    const std::uint32_t top = u32_at(bytes, dir + 76);
    // The first byte of a UTF-16LE name is enough, as the names within a case start with different
    // letters. Entries are 128 bytes, so id 4 lies 512 bytes on; this relies on the directory
    // sectors being adjacent.
    const auto entry_name = [&](std::uint32_t id) { return std::string(1, static_cast<char>(bytes[dir + 128 * id])); };
    EXPECT_EQ(entry_name(top)[0], c.sorted[c.sorted.size() / 2][0]);
    EXPECT_EQ(bytes[dir + 128 * top + 67], 1) << "the tree root is black";
    std::size_t red = 0;
    // Byte 67 of an entry is the colour, 0 for red and 1 for black. Three names give a black top
    // with two red children; with four, only the one on the third level is red; a single name has
    // just the black top.
    for (std::size_t i = 1; i <= c.names.size(); ++i) red += bytes[dir + 128 * i + 67] == 0;
    EXPECT_EQ(red, c.names.size() == 1 ? 0u : (c.names.size() == 3 ? 2u : 1u));
  }
}

TEST(CompoundWriter, StreamPlacementByCutoff) {
  struct Case {
    std::size_t size;
    bool mini;
  };
  // The cutoff is 4096 bytes: 4095 still goes into the mini stream, 4096 into ordinary sectors.
  for (const Case c : {Case{1, true}, Case{4095, true}, Case{4096, false}, Case{70000, false}}) {
    SCOPED_TRACE(c.size);
    CompoundFile f;
    f.root.children.push_back({stream("s", bytes_of(c.size, 3))});
    const auto bytes = f.encode();
    const std::size_t dir = 512 * (1 + u32_at(bytes, 48));
    // The only stream is entry 1, and offset 120 of an entry holds the size.
    EXPECT_EQ(u32_at(bytes, dir + 128 + 120), c.size);
    EXPECT_EQ(u32_at(bytes, 64) > 0, c.mini) << "mini FAT sectors";
    const auto back = StructuredStoragePayload::decode(bytes);
    const auto back_file = back.file();
    ASSERT_TRUE(back_file);
    EXPECT_EQ(back_file->root, f.root);
  }
}

TEST(CompoundWriter, ManyFatSectorsUseDifat) {
  // 110 FAT sectors need one DIFAT sector: about 110 * 128 sectors of stream data.
  CompoundFile f;
  // This is 13952 sectors of data, which fill the entries of 109 FAT sectors exactly. The
  // directory and the FAT sectors need entries too, which forces the 110th.
  f.root.children.push_back({stream("big", bytes_of(109 * 128 * 512, 5))});
  const auto bytes = f.encode();
  const std::uint32_t fat_sectors = u32_at(bytes, 44);
  ASSERT_GE(fat_sectors, 110u);
  EXPECT_EQ(u32_at(bytes, 72), 1u);
  const std::uint32_t difat = u32_at(bytes, 68);
  const std::size_t at = 512 * (1 + std::size_t{difat});
  // The header has 109 FAT slots, from offset 76 to the last one at 76 + 4 * 108. The FAT sectors
  // are expected to follow one another, so the next number opens the DIFAT sector.
  EXPECT_EQ(u32_at(bytes, at), u32_at(bytes, 76 + 4 * 108) + 1) << "lists the 110th FAT sector first";
  // The last of the 128 slots links to the next DIFAT sector instead of naming a FAT sector; here
  // the chain ends.
  EXPECT_EQ(u32_at(bytes, at + 4 * 127), 0xFFFFFFFEu);
  const auto back = StructuredStoragePayload::decode(bytes);
  const auto back_file = back.file();
  ASSERT_TRUE(back_file);
  EXPECT_EQ(back_file->root, f.root);
}

TEST(CompoundRoundTrip, TreeOfStoragesAndDecodedStreams) {
  const CompoundFile f = sample_file();
  const auto bytes = f.encode();
  const auto back = StructuredStoragePayload::decode(bytes);
  const auto back_file = back.file();
  ASSERT_TRUE(back_file);
  // Compared as listings because the children may come back in another order than in the model.
  EXPECT_EQ(listing(back_file->root), listing(f.root));
  // Read back, children come in directory order; from then on the file is rebuilt byte for byte.
  const auto rebuilt = back_file->encode();
  const auto again = StructuredStoragePayload::decode(rebuilt);
  const auto again_file = again.file();
  ASSERT_TRUE(again_file);
  EXPECT_EQ(*again_file, *back_file);
  EXPECT_EQ(again_file->encode(), rebuilt);
  // The VBA and property-set streams are decoded, not raw.
  std::map<std::string, std::size_t> kinds;
  test::visit_streams(back_file->root, "", [&](const std::string& path, const CompoundStream& s) {
    // The index of the variant tells how the content was decoded: 0 to 2 are decoded forms, 3 is
    // raw records.
    kinds[path] = s.content.value.index();
  });
  EXPECT_EQ(kinds.at("/\x05SummaryInformation"), 0u);
  EXPECT_EQ(kinds.at("/Macros/VBA/dir"), 1u);
  EXPECT_EQ(kinds.at("/Macros/VBA/Module1"), 2u);
  EXPECT_EQ(kinds.at("/Contents"), 3u);
}

TEST(CompoundRoundTrip, NamesAndHeaderFields) {
  CompoundFile f;
  f.minor_version = 0x21;
  f.transaction_signature = 0xABCD;
  f.major_version = 4;  // ignored: the writer always writes 3
  // A directory entry has 64 bytes for the name in UTF-16 with its closing null, so at most 31
  // units fit and the 40 letters are cut to 31.
  const std::string long_name(40, 'n');
  f.root.children.push_back({stream(long_name, {1})});
  // Three bytes in UTF-8 but a single UTF-16 unit. Length is counted in units, so this name sorts
  // before the one of 31 letters.
  f.root.children.push_back({stream("\xED\x95\x9C", {2})});  // a Hangul syllable
  const auto bytes = f.encode();
  // The versions are 16-bit fields at 24 and 26; the mask removes the field that follows each.
  EXPECT_EQ(u32_at(bytes, 24) & 0xFFFF, 0x21u);
  EXPECT_EQ(u32_at(bytes, 26) & 0xFFFF, 3u);
  const auto back = StructuredStoragePayload::decode(bytes);
  const auto back_file = back.file();
  ASSERT_TRUE(back_file);
  EXPECT_EQ(back_file->transaction_signature, 0xABCDu);
  EXPECT_EQ(back_file->major_version, 3);
  std::vector<std::string> names;
  for (const auto& e : back_file->root.children) names.push_back(std::get<CompoundStream>(e.value).name);
  EXPECT_EQ(names, (std::vector<std::string>{"\xED\x95\x9C", std::string(31, 'n')}));
}

TEST(StructuredStorage, KeepsBytesAroundTheFile) {
  // Decoded and encoded once beforehand, so the children are already in directory order; only such
  // a file is sure to be rebuilt byte for byte.
  const auto file = StructuredStoragePayload::decode(sample_file().encode()).file()->encode();
  std::vector<std::uint8_t> input = bytes_of(20, 1);
  input.insert(input.end(), file.begin(), file.end());
  const auto tail = bytes_of(10, 9);
  input.insert(input.end(), tail.begin(), tail.end());
  const auto p = StructuredStoragePayload::decode(input);
  const auto p_file = p.file();
  ASSERT_TRUE(p_file);
  // The 20 bytes in front must not hide the file: the signature is found further in, and what
  // precedes it is kept as a leading record.
  ASSERT_EQ(p.leading_records.size(), 1u);
  EXPECT_EQ(p.leading_records[0].data.size(), 20u);
  ASSERT_EQ(p.trailing_records.size(), 1u);
  EXPECT_EQ(BinaryRecord::join(p.trailing_records), tail);
  EXPECT_EQ(p.encode(), input) << "our own file is rebuilt byte for byte";
}

TEST(StructuredStorage, UnreadableFilesStayRaw) {
  const auto good = sample_file().encode();
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  // Edits a fresh copy of the good file, so that each case has its own damage and nothing else.
  auto with = [&](auto edit) {
    auto b = good;
    edit(b);
    return b;
  };
  const std::vector<Case> cases = {
      {"no signature", bytes_of(600, 4)},
      {"short", std::vector<std::uint8_t>(good.begin(), good.begin() + 511)},
      {"sector shift 13", with([](auto& b) { set_u16(b, 30, 13); })},
      {"mini shift equals shift", with([](auto& b) { set_u16(b, 32, 9); })},
      {"no FAT sectors", with([](auto& b) { set_u32(b, 44, 0); })},
      {"FAT sector outside", with([](auto& b) { set_u32(b, 76, 0x00FFFFFF); })},
      {"no root entry", with([&](auto& b) { b[512 * (1 + u32_at(good, 48)) + 66] = 1; })},
      {"second signature only counts first",
       [&] {
         // A lone 8-byte signature stands before a complete file. The header read at the first
         // signature is broken, and the decoder must not go on to the second one.
         auto b = std::vector<std::uint8_t>(good.begin(), good.begin() + 8);
         b.insert(b.end(), good.begin(), good.end());
         return b;
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto p = StructuredStoragePayload::decode(c.bytes);
    EXPECT_FALSE(p.has_file());
    EXPECT_TRUE(p.trailing_records.empty());
    // With no file and no trailing records, the input must still come back whole from encode.
    EXPECT_EQ(p.encode(), c.bytes);
    EXPECT_FALSE(read_compound_file(c.bytes).has_value());
  }
}

TEST(CompoundReader, DamageInsideAFileOnlyShortensData) {
  CompoundFile f;
  f.root.children.push_back({stream("A", bytes_of(5000, 2))});
  f.root.children.push_back({stream("B", bytes_of(100, 3))});
  const auto good = f.encode();
  const std::uint32_t a_start = 0;  // the large stream is written first
  const std::size_t fat = 512 * (1 + std::size_t{u32_at(good, 76)});
  {
    SCOPED_TRACE("FAT entry pointing back at its own sector");
    auto b = good;
    // Sector 0 now names itself as its successor. The reader has to notice the repeat and stop,
    // which leaves 512 of the 5000 bytes.
    set_u32(b, fat + 4 * a_start, a_start);
    const auto p = StructuredStoragePayload::decode(b);
    const auto p_file = p.file();
    ASSERT_TRUE(p_file);
    const auto& s = std::get<CompoundStream>(p_file->root.children[0].value);
    EXPECT_EQ(s.name, "A");
    EXPECT_EQ(BinaryRecord::join(std::get<3>(s.content.value)).size(), 512u);
  }
  {
    SCOPED_TRACE("sibling loop");
    auto b = good;
    const std::size_t dir = 512 * (1 + std::size_t{u32_at(good, 48)});
    // With two names the top is sorted entry 1, "B", and "A" hangs on its left.
    const std::uint32_t top = u32_at(good, dir + 76);
    // Overwriting the left link cuts "A" off, so one child is left, and the links back to the
    // entry itself must not be followed again.
    set_u32(b, dir + 128 * top + 68, top);  // left sibling is itself
    set_u32(b, dir + 128 * top + 72, top);
    const auto p = StructuredStoragePayload::decode(b);
    const auto p_file = p.file();
    ASSERT_TRUE(p_file);
    EXPECT_EQ(p_file->root.children.size(), 1u);
  }
  {
    SCOPED_TRACE("version 3 stream size with garbage above 32 bits");
    auto b = good;
    const std::size_t dir = 512 * (1 + std::size_t{u32_at(good, 48)});
    // The upper half of entry 1's size field. Version 3 files use the lower 32 bits only, so the
    // tree must read back unchanged.
    set_u32(b, dir + 128 * 1 + 124, 0xDEADBEEF);
    const auto p = StructuredStoragePayload::decode(b);
    const auto p_file = p.file();
    ASSERT_TRUE(p_file);
    EXPECT_EQ(p_file->root, f.root);
  }
}

TEST(CompoundReader, StorageVisitedTwiceIsLeftOutOfTheSecondParent) {
  CompoundFile f;
  f.root.children.push_back({storage("S1", {{stream("x", {1})}})});
  f.root.children.push_back({storage("S2", {})});
  auto b = f.encode();
  const std::size_t dir = 512 * (1 + std::size_t{u32_at(b, 48)});
  // Entries: 0 root, 1 S1, 2 x, 3 S2. Make S2's child S1, and S1's child S2 (a loop).
  set_u32(b, dir + 128 * 3 + 76, 1);
  set_u32(b, dir + 128 * 1 + 76, 3);
  const auto p = StructuredStoragePayload::decode(b);
  const auto p_file = p.file();
  ASSERT_TRUE(p_file);
  // The directory has four entries, and a loop must not make the reader list any of them more
  // often.
  EXPECT_LE(test::count_entries(p_file->root), 4u);
}

// Valid files of several shapes, mutated at random and at the fields that steer the walk.
TEST(CompoundReader, MutatedFilesFailCleanly) {
  std::vector<std::vector<std::uint8_t>> seeds;
  seeds.push_back(sample_file().encode());
  {
    CompoundFile f;
    // Sizes run from 100 to 2050 bytes, all below the cutoff, so these streams share the mini
    // stream; the 9000-byte leaf below goes into ordinary sectors.
    for (int i = 0; i < 40; ++i) f.root.children.push_back({stream("s" + std::to_string(i), bytes_of(100 + 50 * i, i))});
    f.root.children.push_back({storage("deep", {{storage("deeper", {{stream("leaf", bytes_of(9000, 1))}})}})});
    seeds.push_back(f.encode());
  }
  // Values with a meaning in the format, such as low sector numbers, the reserved end, free and
  // FAT markers and the sizes on both sides of the cutoff, besides sector numbers far outside the
  // file.
  const std::vector<std::uint32_t> specials = {0, 1, 2, 0xFFFFFFFF, 0xFFFFFFFE, 0xFFFFFFFD, 0xFFFFFFFC, 0x7FFFFFFF,
                                               0x00FFFFFF, 64, 4096, 4095};
  // A fixed seed gives the same mutations on every run, so a failing round can be repeated.
  std::mt19937 rng(12345);
  std::size_t decoded = 0, failed = 0;
  std::map<std::string, std::size_t> reasons;
  const auto started = std::chrono::steady_clock::now();
  constexpr int kRounds = 3000;
  for (int round = 0; round < kRounds; ++round) {
    auto b = seeds[static_cast<std::size_t>(round) % seeds.size()];
    const int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits; ++e) {
      // A multiple of 4 with at least 4 bytes left, as set_u32 does not check bounds.
      const std::size_t at = (rng() % (b.size() / 4)) * 4;
      switch (rng() % 4) {
        case 0: b[at] = static_cast<std::uint8_t>(rng()); break;
        case 1: set_u32(b, at, specials[rng() % specials.size()]); break;
        case 2: {
          // A header field or a directory field, where damage matters most.
          static const std::size_t header[] = {30, 32, 40, 44, 48, 56, 60, 64, 68, 72, 76, 80};
          set_u32(b, header[rng() % std::size(header)] & ~std::size_t{1}, specials[rng() % specials.size()]);
          break;
        }
        default: {
          // The directory sector may itself have been damaged by an earlier edit, so it is reduced
          // to the file's sector count. The result can still point to the end of the file, which
          // the size test below catches.
          const std::size_t dir = 512 * (1 + std::size_t{u32_at(b, 48) % (b.size() / 512)});
          const std::size_t entry = dir + 128 * (rng() % 4);
          static const std::size_t fields[] = {64, 68, 72, 76, 116, 120, 124};
          if (entry + 128 <= b.size()) set_u32(b, entry + fields[rng() % std::size(fields)], specials[rng() % specials.size()]);
        }
      }
    }
    // About one round in eight is also cut short, but to no less than the 512 bytes of the header.
    if (rng() % 8 == 0) b.resize(512 + rng() % (b.size() - 512));
    auto read = read_compound_file(b);
    if (read) {
      ++decoded;
      // Every fourth round goes on to write the file and read it again; the others count as
      // decoded and stop here.
      if (round % 4 != 0) continue;
      const auto again = read->file.encode();  // whatever was read can be written and read back
      auto back = read_compound_file(again);
      ASSERT_TRUE(back.has_value()) << back.error().message();
      EXPECT_EQ(listing(back->file.root), listing(read->file.root));
    } else {
      ++failed;
      // Failures are tallied by message for the summary printed at the end.
      ++reasons[read.error().message()];
      const auto p = StructuredStoragePayload::decode(b);
      ASSERT_FALSE(p.has_file());
      ASSERT_EQ(p.encode(), b) << "an unreadable file keeps its bytes";
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_EQ(decoded + failed, static_cast<std::size_t>(kRounds));
  // Both outcomes must occur, or one half of the checks in the loop would not have run.
  EXPECT_GT(failed, 0u);
  EXPECT_GT(decoded, 0u);
  EXPECT_LT(seconds, 60.0);
  for (const auto& [why, n] : reasons) std::printf("  %zu x %s\n", n, why.c_str());
}

// Sector chains and sibling trees that share their parts must not multiply the work.
TEST(CompoundReader, SharedChainsAreBounded) {
  CompoundFile f;
  // 8192 bytes is above the cutoff, so each stream starts with a chain of its own, 16 sectors
  // long.
  for (int i = 0; i < 200; ++i) f.root.children.push_back({stream("s" + std::to_string(i), bytes_of(8192, i))});
  auto b = f.encode();
  const std::size_t dir = 512 * (1 + std::size_t{u32_at(b, 48)});
  for (std::size_t i = 1; i <= 200; ++i) {
    set_u32(b, dir + 128 * i + 116, 0);           // every stream starts at sector 0 ...
    // Taken at their word, 200 such streams would ask for about 800 GiB from a file of under 2
    // MiB.
    set_u32(b, dir + 128 * i + 120, 0xFFFFFFF0);  // ... and claims nearly 4 GiB
  }
  const auto started = std::chrono::steady_clock::now();
  const auto read = read_compound_file(b);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_LT(seconds, 10.0);
  // Either outcome is accepted: a file whose streams together stay within five times the input, or
  // an error saying that a limit is exceeded.
  if (read) {
    std::size_t total = 0;
    test::visit_streams(read->file.root, "", [&](const std::string&, const CompoundStream& s) {
      total += s.content.encode().size();
    });
    EXPECT_LE(total, 5 * b.size());
  } else {
    EXPECT_NE(read.error().message().find("exceeds"), std::string::npos) << read.error().message();
  }
}

}  // namespace
}  // namespace drevanto::compound_file
