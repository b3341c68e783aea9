// Release-12 drawings with a damaged part: the part is mended or kept out, the rest of the drawing
// is read, and a notification says what happened.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "entities/all_entities.hpp"
#include "io/dwg/r12/r12_decoder.hpp"
#include "io/dwg/r12/r12_document.hpp"
#include "r12_builder.hpp"

namespace drevanto::io::dwg::r12::DREVANTO_TEST_FILE_ID {
namespace {

using testing::r12::Bytes;
using testing::r12::DrawingBuilder;
using testing::r12::entity_record;
using testing::r12::Fields;
using testing::r12::layer_record;
using testing::r12::linetype_record;

// Fields::f64 copies the bit pattern of a double, so these reach the decoder as true NaN and
// infinity bytes.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The record helpers below write layer index 0, which resolves to the "0" record placed here; the
// expected pair 8 = "0" rests on that. Records a test pushes later take index 1 and up, so these
// have to stay first.
DrawingBuilder drawing() {
  DrawingBuilder b;
  b.tables[1] = {layer_record("0", 7)};
  b.tables[3] = {linetype_record("CONTINUOUS")};
  return b;
}

// The chained calls return a reference to the temporary Fields, so std::move hands its buffer to
// the result before the temporary ends. The option word decides which optional fields the caller
// has to append.
Fields head(std::uint16_t options) { return std::move(Fields().i16(0).u16(options)); }
Bytes block(const char* name) { return entity_record(12, 0, head(0x0004).f64(0).f64(0).text(name).b); }
Bytes endblk() { return entity_record(13, 0, head(0).b); }
// With flags 0 both points carry a z, so six reals follow the head: line(5) runs from (5, 0, 0) to
// (1, 1, 0). Passing NaN therefore spoils exactly one real.
Bytes line(double x) { return entity_record(1, 0, head(0).f64(x).f64(0).f64(0).f64(1).f64(1).f64(0).b); }
Bytes circle(double r) { return entity_record(3, 0, head(0).f64(0).f64(0).f64(r).b); }
Bytes text(std::string_view value) { return entity_record(7, 0, head(0).f64(0).f64(0).f64(1).text(value).b); }

// Matches on a substring, so a caller may pass a whole message or just its telling part.
bool has_note(const document::CadDocument& doc, std::string_view part) {
  for (const auto& n : doc.notifications)
    if (n.message.find(part) != std::string::npos) return true;
  return false;
}

// Block A holds one line and block B one circle in all three cases; what changes is which ENDBLK
// is left out. An open block ends where the next BLOCK starts or, if none follows, at the end of
// the region.
TEST(R12DamagedDrawings, BlockWithoutEndIsClosedAndTheRestKept) {
  struct Case {
    const char* name;
    std::vector<Bytes> blocks;
    std::vector<std::string> notes;
  };
  const std::vector<Case> cases = {
      {"last block open", {block("A"), line(1), endblk(), block("B"), circle(2)},
       {"Release-12 block \"B\" has no ENDBLK; closed at the end of the block region"}},
      {"block open before the next", {block("A"), line(1), block("B"), circle(2), endblk()},
       {"Release-12 block \"A\" has no ENDBLK; closed at the next block"}},
      {"no block closed", {block("A"), line(1), block("B"), circle(2)},
       {"Release-12 block \"A\" has no ENDBLK; closed at the next block",
        "Release-12 block \"B\" has no ENDBLK; closed at the end of the block region"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrawingBuilder b = drawing();
    b.entities = {line(5)};
    b.blocks = c.blocks;
    // Decoding and document building run as two steps so that the decoder's own notes can be
    // compared as a whole, order included, before the decoded drawing is moved into read_decoded.
    auto decoded = decode_drawing(b.build());
    ASSERT_TRUE(decoded.has_value()) << decoded.error().message();
    EXPECT_EQ(decoded->notes, c.notes);
    auto doc = read_decoded(std::move(*decoded));
    ASSERT_TRUE(doc.has_value()) << doc.error().message();
    const auto* a = doc->block_records.get("A");
    const auto* bb = doc->block_records.get("B");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(bb, nullptr);
    // One entity per block shows where the cut was made: had A stayed open past the BLOCK of B, it
    // would hold the circle too.
    ASSERT_EQ(a->entity_handles.size(), 1u);
    ASSERT_EQ(bb->entity_handles.size(), 1u);
    EXPECT_EQ(doc->get_entity(a->entity_handles[0])->kind(), entities::EntityType::Line);
    EXPECT_EQ(doc->get_entity(bb->entity_handles[0])->kind(), entities::EntityType::Circle);
    // Model space holds just line(5) from the entity region, so nothing from an unclosed block has
    // spilled into it.
    EXPECT_EQ(doc->model_space()->entity_handles.size(), 1u);
    for (const auto& note : c.notes) EXPECT_TRUE(has_note(*doc, note)) << note;
  }
}

// Every record here has a single non-finite real, which is why the note checked below counts 1.
// The real still takes up its 8 bytes, so the fields after it keep their places and values.
TEST(R12DamagedDrawings, NonFiniteRealsAreTakenAsZero) {
  struct Case {
    const char* name;
    Bytes record;
    std::vector<R12Pair> pairs;
  };
  // In the circle with flag 0x04 the first real is the elevation, which becomes the z of the
  // centre, so -infinity shows up as 30 = 0 while 1, 2 and 3 stay centre and radius. The extended
  // data is 12 bytes long: 3 for the application item (code and index) and 9 for the real (code
  // and value). Application index 0 gives ACAD although drawing() fills no application table.
  const std::vector<Case> cases = {
      {"NaN coordinate", line(kNaN), {{8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {11, "1"}, {21, "1"}, {31, "0"}}},
      {"infinite radius", circle(kInf), {{8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {40, "0"}}},
      {"infinite elevation", entity_record(3, 0x04, head(0).f64(-kInf).f64(1).f64(2).f64(3).b),
       {{8, "0"}, {10, "1"}, {20, "2"}, {30, "0"}, {40, "3"}}},
      {"NaN angle", entity_record(8, 0, head(0).f64(0).f64(0).f64(1).f64(kNaN).f64(0).b),
       {{8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {40, "1"}, {50, "0"}, {51, "0"}}},
      {"NaN in extended data",
       entity_record(2, 0x44, head(0).u8(0x02).u16(12).raw(Fields().u8(1).i16(0).u8(40).f64(kNaN).b).f64(1).f64(2).b),
       {{8, "0"}, {10, "1"}, {20, "2"}, {30, "0"}, {1001, "ACAD"}, {1040, "0"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrawingBuilder b = drawing();
    b.entities = {c.record};
    auto decoded = decode_drawing(b.build());
    ASSERT_TRUE(decoded.has_value()) << decoded.error().message();
    ASSERT_EQ(decoded->entities.size(), 1u);
    EXPECT_EQ(decoded->entities[0].pairs, c.pairs);
    // Comparing the whole vector also rules out further notes, which the substring check on the
    // document below can't do.
    EXPECT_EQ(decoded->notes, std::vector<std::string>{"Release-12 entities: 1 NaN or infinite reals taken as 0"});
    auto doc = read_decoded(std::move(*decoded));
    ASSERT_TRUE(doc.has_value()) << doc.error().message();
    EXPECT_TRUE(has_note(*doc, "NaN or infinite reals taken as 0"));
  }
}

TEST(R12DamagedDrawings, EscapesInEntityTextsAreDecoded) {
  // \U+ takes exactly four hex digits: 0041 becomes A, and the B and C after it stay text although
  // they are hex digits too. In \M+18140 the 1 selects the Japanese code page and 8140 is its
  // double-byte code for the ideographic space, U+3000.
  const std::pair<const char*, const char*> cases[] = {
      {"\\U+0041BC", "ABC"},
      {"x\\M+18140y", "x\u3000y"},
      {"plain", "plain"},
  };
  for (const auto& [stored, want] : cases) {
    SCOPED_TRACE(stored);
    DrawingBuilder b = drawing();
    b.entities = {text(stored)};
    auto doc = read_document(b.build());
    ASSERT_TRUE(doc.has_value()) << doc.error().message();
    ASSERT_EQ(doc->model_space()->entity_handles.size(), 1u);
    const auto* e = doc->get_entity(doc->model_space()->entity_handles[0]);
    // The static_cast below is unchecked, so the kind has to be settled by an assertion that ends
    // the test.
    ASSERT_EQ(e->kind(), entities::EntityType::Text);
    EXPECT_EQ(static_cast<const entities::Text*>(e)->value, want);
  }
}

// The header names the current layer, text style, linetype and dimension style by table index:
// the names are the records' as stored; an index past its table keeps the default, with a note.
TEST(R12DamagedDrawings, TheCurrentRecordsAreTheOnesTheHeaderIndexes) {
  // The four numbers go into the header; the four names are what the document's header must then
  // hold.
  struct Case {
    const char* name;
    std::int16_t layer, style, linetype, dimstyle;
    const char *clayer, *textstyle, *celtype, *dimstyle_name;
    std::vector<std::string> notes;
  };
  // Spelling tells the two routes apart: "STANDARD" and "BYLAYER" come from a stored record or a
  // special index, "Standard" and "ByLayer" are the defaults used for an index past its table.
  // Linetype 32767 means by layer and 32766 by block. Dimension style -1 means none and gives the
  // default without a note, unlike index 3 in a table of one record.
  const std::vector<Case> cases = {
      {"records named", 1, 1, 1, 0, "WALLS", "NOTES", "DASHED", "ISO", {}},
      {"by layer, no dimension style", 0, 0, 32767, -1, "0", "STANDARD", "BYLAYER", "Standard", {}},
      {"by block", 0, 0, 32766, -1, "0", "STANDARD", "BYBLOCK", "Standard", {}},
      {"indexes past their tables", 5, 7, 9, 3, "0", "Standard", "ByLayer", "Standard",
       {"Release-12 header: $CLAYER names no table record (index 5); \"0\" is written instead",
        "Release-12 header: $TEXTSTYLE names no table record (index 7); \"Standard\" is written instead",
        "Release-12 header: $CELTYPE names no table record (index 9); \"ByLayer\" is written instead",
        "Release-12 header: $DIMSTYLE names no table record (index 3); \"Standard\" is written instead"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrawingBuilder b = drawing();
    b.tables[1].push_back(layer_record("WALLS", 3));
    b.tables[3].push_back(linetype_record("DASHED"));
    // The empty field list leaves everything after the name zero. The sizes 198 and 324 are the
    // record sizes of slots 2 and 8, and table_record pads up to them.
    b.tables[2] = {testing::r12::table_record(198, 0, "STANDARD", {}), testing::r12::table_record(198, 0, "NOTES", {})};
    b.tables[8] = {testing::r12::table_record(324, 0, "ISO", {})};
    // build() calls this after the table descriptors are written and before the header CRC is
    // computed, so the edited bytes are sealed along with the rest. 0x52C comes right after the
    // descriptor of slot 8, whose last byte is 0x52B.
    b.edit_header = [&](Bytes& h) {
      testing::r12::put16(h, 0x14A, static_cast<std::uint16_t>(c.layer));
      testing::r12::put16(h, 0x18E, static_cast<std::uint16_t>(c.style));
      testing::r12::put16(h, 0x31D, static_cast<std::uint16_t>(c.linetype));
      // The cast keeps the bits: -1 is stored as 0xFFFF and reads back as -1 in a signed 16-bit
      // field.
      testing::r12::put16(h, 0x52C, static_cast<std::uint16_t>(c.dimstyle));
    };
    auto doc = read_document(b.build());
    ASSERT_TRUE(doc.has_value()) << doc.error().message();
    const auto& h = doc->header;
    EXPECT_EQ(h.clayer, c.clayer);
    EXPECT_EQ(h.textstyle, c.textstyle);
    EXPECT_EQ(h.celtype, c.celtype);
    EXPECT_EQ(h.dimstyle, c.dimstyle_name);
    // The handles follow the names to the document's records.
    EXPECT_EQ(h.clayer_handle, doc->layers.get(c.clayer)->handle);
    EXPECT_EQ(h.textstyle_handle, doc->text_styles.get(c.textstyle)->handle);
    EXPECT_EQ(h.celtype_handle, doc->line_types.get(c.celtype)->handle);
    EXPECT_EQ(h.dimstyle_handle, doc->dim_styles.get(c.dimstyle_name)->handle);
    for (const std::string& note : c.notes) EXPECT_TRUE(has_note(*doc, note)) << note;
    // A case that expects no notes must also prove that none was written for the header.
    if (c.notes.empty()) {
      EXPECT_FALSE(has_note(*doc, "Release-12 header"));
    }
  }
}

}  // namespace
}  // namespace drevanto::io::dwg::r12
