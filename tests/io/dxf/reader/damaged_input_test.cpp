// Damaged DXF input: every read ends, with a document or an error value, never a crash or hang.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <string>

#include "dxf_builders.hpp"
#include "entities/entity.hpp"
#include "io/dxf/reader/dxf_reader.hpp"
#include "io/dxf/writer/section_writer/document_writer.hpp"
#include "support/dxf_scan.hpp"

namespace drevanto::io::dxf::reader::DREVANTO_TEST_FILE_ID {
namespace {

using testing::as_bytes;
using testing::TextPairs;

// A small drawing with a header and every table the reader reads.
TextPairs small_drawing() {
  return {{0, "SECTION"},     {2, "HEADER"},      {9, "$ACADVER"},    {1, "AC1015"},       {9, "$DWGCODEPAGE"},
          {3, "ANSI_1252"},   {9, "$EXTMIN"},     {10, "0"},          {20, "0"},           {30, "0"},
          {9, "$HANDSEED"},   {5, "FF"},          {0, "ENDSEC"},      {0, "SECTION"},      {2, "TABLES"},
          {0, "TABLE"},       {2, "VPORT"},       {5, "8"},           {0, "VPORT"},        {2, "*Active"},
          {5, "29"},          {10, "0"},          {20, "0"},          {0, "ENDTAB"},       {0, "TABLE"},
          {2, "LTYPE"},       {5, "5"},           {0, "LTYPE"},       {2, "Dashed"},       {5, "14"},
          {73, "2"},          {40, "0.75"},       {49, "0.5"},        {74, "2"},           {9, "T"},
          {49, "-0.25"},      {0, "ENDTAB"},      {0, "TABLE"},       {2, "LAYER"},        {5, "2"},
          {0, "LAYER"},       {2, "Walls"},       {5, "10"},          {62, "3"},           {1001, "AcCmTransparency"},
          {1071, "33554532"}, {0, "ENDTAB"},      {0, "TABLE"},       {2, "STYLE"},        {5, "3"},
          {0, "STYLE"},       {2, "Standard"},    {5, "11"},          {3, "txt"},          {0, "ENDTAB"},
          {0, "TABLE"},       {2, "DIMSTYLE"},    {5, "A"},           {0, "DIMSTYLE"},     {105, "27"},
          {2, "Standard"},    {340, "11"},        {0, "ENDTAB"},      {0, "TABLE"},        {2, "BLOCK_RECORD"},
          {5, "1"},           {0, "BLOCK_RECORD"}, {5, "1F"},         {2, "*Model_Space"}, {310, "AB01"},
          {0, "ENDTAB"},      {0, "ENDSEC"},      {0, "SECTION"},     {2, "ENTITIES"},     {0, "LINE"},
          {0, "ENDSEC"},      {0, "EOF"}};
}

// Reads the pairs leniently, writes the document at its own release and scans what was written,
// which must hold a handle seed; `next_handle` is the read document's.
void read_write_scan(const TextPairs& pairs, testing::DxfScan& scan, Handle& next_handle) {
  auto r = read_dxf(as_bytes(testing::dxf_text(pairs)), true);
  ASSERT_TRUE(r) << r.error().message();
  next_handle = r->document.next_handle;
  std::string text;
  writer::DxfTextWriter w(text);
  ASSERT_TRUE(writer::write_dxf_document(w, r->document, r->document.version));
  scan = testing::scan_dxf(text);
  ASSERT_TRUE(scan.ok()) << scan.error;
  ASSERT_TRUE(scan.handseed.has_value());
}

void read_all_ways(const std::string& bytes) {
  for (const bool lenient : {false, true}) {
    auto r = read_dxf(as_bytes(bytes), lenient);
    if (!r) {
      EXPECT_FALSE(r.error().message().empty());
    }
  }
}

TEST(DxfReaderDamage, IntactDrawingReads) {
  const std::string text = testing::dxf_text(small_drawing());
  const std::string binary = testing::dxf_binary(small_drawing());
  for (const auto* bytes : {&text, &binary}) {
    auto r = read_dxf(as_bytes(*bytes));
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_TRUE(r->document.layers.get("Walls"));
    EXPECT_EQ(r->document.line_types.get("Dashed")->elements.size(), 2u);
    // The default layer "0" shared its handle with "Walls" and was given a fresh one above the seed.
    EXPECT_EQ(r->document.layers.get("Walls")->handle, 0x10u);
    EXPECT_GE(r->document.layers.get("0")->handle, 0xFFu);
    EXPECT_GT(r->document.header.handseed, r->document.layers.get("0")->handle);
  }
}

TEST(DxfReaderDamage, TruncatedAndFlippedInputsEndCleanly) {
  for (const std::string& whole : {testing::dxf_text(small_drawing(), "\r\n"), testing::dxf_binary(small_drawing())}) {
    SCOPED_TRACE(whole.size());
    for (std::size_t cut = 0; cut < whole.size(); ++cut) read_all_ways(whole.substr(0, cut));
    for (std::size_t at = 0; at < whole.size(); ++at)
      for (const unsigned char x : {0x01, 0xFF}) {
        std::string flipped = whole;
        flipped[at] = static_cast<char>(static_cast<unsigned char>(flipped[at]) ^ x);
        read_all_ways(flipped);
      }
  }
}

TEST(DxfReaderDamage, HugeDeclaredCountsAllocateNothingUnbounded) {
  // A line type that announces 32767 elements, a binary chunk announcing 255 bytes with one left,
  // and a 64-bit value: none of them drives an allocation beyond the input.
  TextPairs pairs = small_drawing();
  for (auto& [code, value] : pairs)
    if (code == 73) value = "32767";
  auto r = read_dxf(as_bytes(testing::dxf_text(pairs)));
  ASSERT_TRUE(r) << r.error().message();
  const auto& dashed = *r->document.line_types.get("Dashed");
  EXPECT_EQ(dashed.elements.size(), 2u);
  EXPECT_LT(dashed.elements.capacity(), 1000u);

  std::string binary = std::string(kBinarySentinel) + std::string("\x36\x01\xFF\x00", 4);
  auto b = read_dxf(as_bytes(binary));
  ASSERT_FALSE(b);
  EXPECT_EQ(b.error().kind(), DxfError::Kind::Io);
}

// Escapes decode inside one value: a name holding line ends never becomes pairs of its own.
TEST(DxfReaderDamage, EscapedLineEndsDoNotInjectPairs) {
  for (const std::string name : {"A^J0^JENDTAB^J0^JEOF", "A\\U+000A0\\U+000AENDTAB"}) {
    SCOPED_TRACE(name);
    TextPairs pairs = small_drawing();
    for (auto& [code, value] : pairs)
      if (value == "Walls") value = name;
    auto r = read_dxf(as_bytes(testing::dxf_text(pairs)));
    ASSERT_TRUE(r) << r.error().message();
    const auto& d = r->document;
    EXPECT_EQ(d.layers.size(), 2u);  // "0" and the escaped one
    EXPECT_TRUE(d.text_styles.get("Standard"));
    EXPECT_TRUE(d.dim_styles.get("Standard"));
    EXPECT_EQ(d.block_records.get("*Model_Space")->handle, 0x1Fu);
  }
}

// Once the top handle is taken, a record without handle of its own stays unhandled and the read
// says so in one diagnostic; no handle is issued twice and none wraps round to 0.
TEST(DxfReaderDamage, HandleSpaceExhaustionIsAReadDiagnostic) {
  struct Case {
    const char* label;
    const char* handseed;
    const char* first_line_handle;  // null: the line has no group 5
  } cases[] = {{"entity at the top handle", "20", "FFFFFFFFFFFFFFFF"},
               {"source seed at the top", "FFFFFFFFFFFFFFFF", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TextPairs pairs = {{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1015"}, {9, "$HANDSEED"},
                       {5, c.handseed}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}};
    if (c.first_line_handle != nullptr) pairs.push_back({5, c.first_line_handle});
    pairs.insert(pairs.end(), {{8, "0"}, {0, "LINE"}, {8, "0"}, {0, "ENDSEC"}, {0, "EOF"}});
    auto r = read_dxf(as_bytes(testing::dxf_text(pairs)), true);
    ASSERT_TRUE(r) << r.error().message();
    const auto& doc = r->document;
    std::size_t unhandled = 0;
    std::size_t at_top = 0;
    for (const auto& e : doc.entities) {
      if (e->kind() != entities::EntityType::Line) continue;
      if (e->handle() == kNoHandle) ++unhandled;
      if (e->handle() == std::numeric_limits<Handle>::max()) ++at_top;
    }
    EXPECT_EQ(at_top, 1u);
    EXPECT_EQ(unhandled, 1u);
    const auto& diagnostics = r->stats.diagnostics;
    const auto found = std::ranges::count_if(diagnostics, [](const auto& d) { return d.code == "handles-exhausted"; });
    EXPECT_EQ(found, 1);
    EXPECT_EQ(r->stats.recovered_errors, 0u);
  }
}

// The extended data of a table record whose handle does not read (or is not there) follows
// the record to the handle it is given, or takes, when it replaces a record of its name; nothing
// is filed under handle 0.
TEST(DxfReaderDamage, ExtendedDataOfATableRecordWithoutAHandleFollowsTheRecord) {
  struct Case {
    const char* label;
    std::vector<std::pair<int, std::string>> handle;  // the record's group 5, if any
    const char* name;
  } cases[] = {{"unreadable handle", {{5, "XYZ"}}, "Walls"},
               {"no handle", {}, "Walls"},
               {"unreadable handle of a record that replaces the default layer", {{5, "XYZ"}}, "0"},
               {"the two forms in the style table", {{5, "XYZ"}}, "Fancy"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const bool style = std::string(c.label).find("style") != std::string::npos;
    TextPairs pairs = {{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1015"}, {0, "ENDSEC"},
                       {0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"},    {2, style ? "STYLE" : "LAYER"},
                       {5, "2"},       {0, style ? "STYLE" : "LAYER"}};
    pairs.insert(pairs.end(), c.handle.begin(), c.handle.end());
    pairs.insert(pairs.end(), {{2, c.name}, {70, "0"}, {1001, "KEEPME"}, {1000, "value"}, {0, "ENDTAB"},
                               {0, "ENDSEC"}, {0, "EOF"}});
    auto r = read_dxf(as_bytes(testing::dxf_text(pairs)), true);
    ASSERT_TRUE(r) << r.error().message();
    const auto& doc = r->document;
    const Handle h = style ? doc.text_styles.get(c.name)->handle : doc.layers.get(c.name)->handle;
    EXPECT_NE(h, kNoHandle);
    EXPECT_FALSE(doc.extended_data.contains(kNoHandle)) << "nothing is filed under handle 0";
    const auto* data = doc.extended_data.find(h);
    ASSERT_NE(data, nullptr) << "the data follows the record";
    EXPECT_NE(data->get_record("KEEPME"), nullptr);
    EXPECT_TRUE(doc.unhandled_record_xdata.empty());
  }
}

// The vertices and faces of every polyline kind keep the handles they were read with unless
// another record holds one too: then it is given up and written fresh. Each handle is written
// once, and the seed stays above every handle written, a vertex's among them.
TEST(DxfReaderDamage, VertexHandlesCountLikeAnyOther) {
  const auto vertex = [](const char* handle, const char* flags) -> TextPairs {
    return {{0, "VERTEX"}, {5, handle}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {70, flags}};
  };
  const auto polyline = [](const char* handle, const char* flags) -> TextPairs {
    return {{0, "POLYLINE"}, {5, handle}, {8, "0"}, {66, "1"}, {10, "0"}, {20, "0"}, {30, "0"}, {70, flags},
            {71, "2"},       {72, "1"}};
  };
  const auto line = [](const char* handle) -> TextPairs {
    return {{0, "LINE"}, {5, handle}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {11, "1"}, {21, "1"}, {31, "0"}};
  };
  const TextPairs seqend = {{0, "SEQEND"}, {8, "0"}};
  struct Case {
    const char* label;
    TextPairs entities;
    std::vector<Handle> kept;  // vertex handles that must survive
  };
  const auto join = [](std::initializer_list<TextPairs> parts) {
    TextPairs out;
    for (const TextPairs& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  const std::vector<Case> cases = {
      {"3D polyline vertex that a line also holds",
       join({line("47"), polyline("40", "8"), vertex("47", "32"), vertex("48", "32"), seqend}), {0x48}},
      {"polyface vertex and face that lines also hold",
       join({line("4A"), line("4C"), polyline("40", "64"), vertex("4A", "192"), vertex("4B", "192"),
             {{0, "VERTEX"}, {5, "4C"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {70, "128"}, {71, "1"}, {72, "2"}},
             seqend}),
       {0x4B}},
      {"polygon mesh vertex that a line also holds",
       join({line("4D"), polyline("40", "16"), vertex("4D", "64"), vertex("4E", "64"), seqend}), {0x4E}},
      // Nothing collides: the seed read is below the vertices' handles and must rise above them.
      {"a 3D vertex above the seed", join({polyline("40", "8"), vertex("47", "32"), vertex("46", "32"), seqend}),
       {0x46, 0x47}},
      {"a polyface face above the seed",
       join({polyline("40", "64"), vertex("41", "192"), vertex("42", "192"),
             {{0, "VERTEX"}, {5, "47"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {70, "128"}, {71, "1"}, {72, "2"}},
             seqend}),
       {0x41, 0x42, 0x47}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TextPairs pairs = {{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1015"}, {9, "$HANDSEED"},
                       {5, "41"},      {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}};
    pairs.insert(pairs.end(), c.entities.begin(), c.entities.end());
    pairs.insert(pairs.end(), {{0, "ENDSEC"}, {0, "EOF"}});
    testing::DxfScan scan;
    Handle next_handle = 0;
    ASSERT_NO_FATAL_FAILURE(read_write_scan(pairs, scan, next_handle));
    std::map<Handle, int> uses;
    std::map<Handle, std::string> vertices;
    for (const auto& rec : scan.records)
      if (rec.handle) {
        ++uses[*rec.handle];
        if (rec.type == "VERTEX") vertices[*rec.handle] = rec.type;
        EXPECT_LT(*rec.handle, *scan.handseed) << rec.type << " " << hex_upper(*rec.handle);
      }
    for (const auto& [h, n] : uses) EXPECT_EQ(n, 1) << "handle " << hex_upper(h) << " written " << n << " times";
    for (const Handle h : c.kept) EXPECT_TRUE(vertices.contains(h)) << "vertex " << hex_upper(h) << " keeps its handle";
    EXPECT_GT(next_handle, c.kept.empty() ? 0 : *std::max_element(c.kept.begin(), c.kept.end()));
  }
}

// An insert's attributes keep the handles they were read with unless another record (a line, an
// attribute of another insert) holds one too: then it is given up and written fresh. Each handle
// is written once and the seed stays above every handle written.
TEST(DxfReaderDamage, AttributeHandlesCountLikeAnyOther) {
  const auto line = [](const char* handle) -> TextPairs {
    return {{0, "LINE"}, {5, handle}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {11, "1"}, {21, "1"}, {31, "0"}};
  };
  const auto insert = [](const char* handle) -> TextPairs {
    return {{0, "INSERT"}, {5, handle}, {8, "0"}, {66, "1"}, {2, "B"}, {10, "0"}, {20, "0"}, {30, "0"}};
  };
  const auto attrib = [](const char* handle, const char* tag) -> TextPairs {
    return {{0, "ATTRIB"}, {5, handle}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"},
            {40, "1"},     {1, "v"},    {2, tag},  {70, "0"}};
  };
  const TextPairs seqend = {{0, "SEQEND"}, {8, "0"}};
  const auto join = [](std::initializer_list<TextPairs> parts) {
    TextPairs out;
    for (const TextPairs& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  struct Case {
    const char* label;
    TextPairs entities;
    std::vector<Handle> kept;  // attribute handles that must survive
  };
  const std::vector<Case> cases = {
      {"an attribute that a line also holds",
       join({line("57"), insert("50"), attrib("57", "A"), attrib("58", "C"), seqend}), {0x58}},
      {"one handle in the attributes of two inserts",
       join({insert("50"), attrib("59", "A"), attrib("5A", "C"), seqend, insert("52"), attrib("59", "A"), seqend}),
       {0x5A}},
      {"an attribute above the seed", join({insert("50"), attrib("5B", "A"), seqend}), {0x5B}},
      {"an end of attributes that a line also holds",
       join({line("57"), insert("50"), attrib("58", "A"), {{0, "SEQEND"}, {5, "57"}, {8, "0"}}}), {0x58}},
      {"an end of attributes above the seed",
       join({insert("50"), attrib("58", "A"), {{0, "SEQEND"}, {5, "5C"}, {8, "0"}}}), {0x58}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TextPairs pairs = {{0, "SECTION"}, {2, "HEADER"},   {9, "$ACADVER"}, {1, "AC1015"},  {9, "$HANDSEED"},
                       {5, "51"},      {0, "ENDSEC"},   {0, "SECTION"},  {2, "BLOCKS"},  {0, "BLOCK"},
                       {5, "20"},      {8, "0"},        {2, "B"},        {70, "0"},      {10, "0"},
                       {20, "0"},      {30, "0"},       {3, "B"},        {0, "ENDBLK"},  {5, "21"},
                       {8, "0"},       {0, "ENDSEC"},   {0, "SECTION"},  {2, "ENTITIES"}};
    pairs.insert(pairs.end(), c.entities.begin(), c.entities.end());
    pairs.insert(pairs.end(), {{0, "ENDSEC"}, {0, "EOF"}});
    testing::DxfScan scan;
    Handle next_handle = 0;
    ASSERT_NO_FATAL_FAILURE(read_write_scan(pairs, scan, next_handle));
    std::map<Handle, int> uses;
    std::map<Handle, int> attributes;
    for (const auto& rec : scan.records)
      if (rec.handle) {
        ++uses[*rec.handle];
        if (rec.type == "ATTRIB") ++attributes[*rec.handle];
        EXPECT_LT(*rec.handle, *scan.handseed) << rec.type << " " << hex_upper(*rec.handle);
      }
    for (const auto& [h, n] : uses) EXPECT_EQ(n, 1) << "handle " << hex_upper(h) << " written " << n << " times";
    for (const Handle h : c.kept)
      EXPECT_TRUE(attributes.contains(h)) << "attribute " << hex_upper(h) << " keeps its handle";
    std::size_t read_attributes = 0;
    for (const auto& [name, pair] : c.entities)
      if (name == 0 && pair == "ATTRIB") ++read_attributes;
    std::size_t written_attributes = 0;
    for (const auto& [h, n] : attributes) written_attributes += static_cast<std::size_t>(n);
    EXPECT_EQ(written_attributes, read_attributes) << "every attribute is written";
  }
}

}  // namespace
}  // namespace drevanto::io::dxf::reader
