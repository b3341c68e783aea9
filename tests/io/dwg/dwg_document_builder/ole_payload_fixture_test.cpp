// The OLE frames of the fixture drawings: the payload is written back as the drawing holds it, and
// its embedded compound file decodes into streams that a file laid out anew holds unchanged.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "compound_file/compound_file.hpp"
#include "entities/ole2_frame.hpp"
#include "io/dwg/dwg_reader/dwg_reader.hpp"
#include "support/fixtures.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

using Listing = std::map<std::string, std::vector<std::uint8_t>>;

// Flattens the storage tree into one map keyed by path, so two trees compare equal whatever order
// their children come in. A stream "A" in a storage "S" under the root becomes "/S/A"; the root's
// own name never enters a key. Of two streams with the same path, the later one replaces the
// earlier.
void list(const compound_file::CompoundStorage& s, const std::string& path, Listing& out) {
  for (const auto& c : s.children) {
    if (const auto* st = std::get_if<compound_file::CompoundStorage>(&c.value)) {
      list(*st, path + "/" + st->name, out);
    } else {
      const auto& stream = std::get<compound_file::CompoundStream>(c.value);
      out[path + "/" + stream.name] = stream.content.encode();
    }
  }
}

// Walks the DXF text as pairs of lines, group code then value, and counts only pairs with code 0,
// which start an entity. The name under another code, as in a class definition, does not count.
std::size_t reference_frames(const std::filesystem::path& dxf) {
  std::ifstream in(dxf, std::ios::binary);
  std::string code, value;
  std::size_t n = 0;
  const auto trim = [](std::string& t) {
    while (!t.empty() && (t.back() == '\r' || t.back() == ' ')) t.pop_back();
    // Codes may be padded on the left, so "  0" has to become "0" before the comparison. An
    // all-blank line is already empty here, and erasing from an empty string does nothing.
    t.erase(0, t.find_first_not_of(' '));
  };
  while (std::getline(in, code) && std::getline(in, value)) {
    trim(code);
    trim(value);
    if (code == "0" && value == "OLE2FRAME") ++n;
  }
  return n;
}

// A plain substring search, looser than the count above: a file that only names the class passes
// too, and its drawing must then yield 0 frames.
bool mentions_frames(const std::filesystem::path& dxf) {
  std::ifstream in(dxf, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  return text.find("OLE2FRAME") != std::string::npos;
}

TEST(OlePayloadFixtures, FramesDecodeAndWriteBack) {
  DREVANTO_REQUIRE_FIXTURES();
  std::size_t drawings = 0, frames = 0, compound = 0;
  for (const auto& path : drevanto::testing::r13_to_2018_drawings()) {
    const auto ref = drevanto::testing::reference_dxf(path);
    if (ref.empty() || !mentions_frames(ref)) continue;
    SCOPED_TRACE(path.filename().string());
    ++drawings;
    const auto bytes = drevanto::testing::file_bytes(path);
    DwgReader reader(bytes);
    reader.failsafe = true;
    auto read = reader.read();
    ASSERT_TRUE(read.has_value()) << read.error().message();
    std::size_t found = 0;
    for (const auto& e : read->document.entities) {
      if (!e || e->kind() != entities::EntityType::Ole2Frame) continue;
      ++found;
      const auto& f = static_cast<const entities::Ole2Frame&>(*e);
      const auto payload = f.encoded_payload();
      const auto again = entities::Ole2Frame::decode_payload(payload);
      // Fatal on a mismatch, because the std::get below throws when the two hold different
      // alternatives.
      ASSERT_EQ(again.data.index(), f.data.index());
      if (const auto* h = std::get_if<entities::Ole2FrameHeaderData>(&f.data)) {
        const auto& g = std::get<entities::Ole2FrameHeaderData>(again.data);
        EXPECT_EQ(g.header_value, h->header_value);
        EXPECT_EQ(entities::BinaryRecord::join(g.records), entities::BinaryRecord::join(h->records));
      }
      EXPECT_EQ(again.upper_left, f.upper_left);
      EXPECT_EQ(again.lower_right, f.lower_right);
      ASSERT_EQ(again.storage.has_file(), f.storage.has_file());
      EXPECT_EQ(again.storage, f.storage) << "the payload is written back as the drawing holds it";
      if (!f.storage.has_file()) continue;
      ++compound;
      // Laid out anew, the same streams come back with the same bytes.
      const auto held = f.storage.file();
      ASSERT_TRUE(held);
      compound_file::StructuredStoragePayload laid_out;
      laid_out.set_file(*held);
      const auto rebuilt = compound_file::StructuredStoragePayload::decode(laid_out.encode()).file();
      ASSERT_TRUE(rebuilt);
      Listing before, after;
      list(held->root, "", before);
      list(rebuilt->root, "", after);
      // Two empty listings would compare equal, so the comparison below proves something only if
      // streams were found.
      EXPECT_FALSE(before.empty());
      EXPECT_EQ(after, before);
    }
    frames += found;
    // Checked per drawing, so a surplus in one cannot hide a frame lost in another.
    EXPECT_EQ(found, reference_frames(ref));
  }
  if (drawings == 0) GTEST_SKIP() << "no fixture drawing holds an OLE frame";
  // Frames without a compound file leave the loop early; this keeps the test from passing when
  // none reached the stream comparison.
  EXPECT_GT(compound, 0u) << frames << " frames, none with a compound file";
}

}  // namespace
}  // namespace drevanto::io::dwg
