// The OBJECTS layouts of image and underlay definitions, image-definition reactors, raster and
// wipeout variables, the draw-order table and the book colour.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "document/cad_document.hpp"
#include "io/dxf/writer/entities/geometry_test_support.hpp"
#include "io/dxf/writer/section_writer/document_writer.hpp"
#include "io/dxf/writer/section_writer/objects_section.hpp"
#include "io/dxf/writer/section_writer/raster_objects.hpp"

namespace drevanto::io::dxf::writer::DREVANTO_TEST_FILE_ID {
namespace {

using testing::groups;
using testing::Pairs;
using testing::trimmed_pairs;
using testing::WriterHarness;

// Each call formats into a writer harness of its own, so neither text nor invented handles carry
// over from one call to the next, and a test may call this several times. The callable takes the
// section writer and returns the write result; what it wrote comes back as code and value pairs.
template <typename Write>
Pairs written(Write&& write, DxfVersion v = DxfVersion::AC1032) {
  WriterHarness h(v);
  const auto r = write(h.s);
  // An EXPECT and not an ASSERT, because a fatal assertion returns without a value and cannot
  // stand in a function that returns pairs. After a failed write the pairs written so far are
  // still returned and compared.
  EXPECT_TRUE(r) << (r ? "" : r.error().message());
  return trimmed_pairs(h.out);
}

// Handles come out in hexadecimal, 0x50 as 5=50, while the integer pixel counts must be written as
// reals, 640 as 10=640.0. The pixel size follows in 11 and 21, then the loaded flag in 280 and the
// resolution units in 281.
TEST(RasterObjects, ImageDefinitionPixelsAsDoubles) {
  objects::ImageDefinition d;
  d.handle = 0x50;
  d.owner = 0x4F;
  d.file_path = "C:\\img\\site.png";
  d.width_pixels = 640;
  d.height_pixels = 480;
  d.pixel_size = {0.5, 0.25};
  d.loaded = true;
  d.resolution_units = 2;
  EXPECT_EQ(written([&](DxfSectionWriter& s) { return write_image_definition(s, d); }),
            groups("0=IMAGEDEF 5=50 330=4F 100=AcDbRasterImageDef 90=0 1=C:\\img\\site.png 10=640.0 20=480.0 "
                   "11=0.5 21=0.25 280=1 281=2"));
}

// The record name follows the format field and not the file name: both cases use a.pdf, yet the
// second must open with DGNDEFINITION.
TEST(RasterObjects, UnderlayDefinitionNameReactorsAndNoLoadMark) {
  struct Case {
    objects::UnderlayDefinition::Format format;
    // When true, the record must end with the pair 1001=ACAD and 1000=NOLOAD; when false, nothing
    // follows the name in group 2.
    bool unloaded;
    const char* expected;
  };
  const Case cases[] = {
      {objects::UnderlayDefinition::Format::Pdf, false,
       "0=PDFDEFINITION 5=60 102={ACAD_REACTORS 330=61 102=} 330=5F 100=AcDbUnderlayDefinition 1=a.pdf 2=1"},
      {objects::UnderlayDefinition::Format::Dgn, true,
       "0=DGNDEFINITION 5=60 102={ACAD_REACTORS 330=61 102=} 330=5F 100=AcDbUnderlayDefinition 1=a.pdf 2=1 "
       "1001=ACAD 1000=NOLOAD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    document::CadDocument doc;
    objects::UnderlayDefinition d;
    d.handle = 0x60;
    d.owner = 0x5F;
    d.format = c.format;
    d.file_name = "a.pdf";
    d.name = "1";
    d.unloaded = c.unloaded;
    // The reactor and the owner are both written in group 330, so only their place tells them
    // apart: 330=61 stands inside the braces of group 102, and the owner's 330=5F comes after
    // them.
    d.reactors = {0x61};
    EXPECT_EQ(written([&](DxfSectionWriter& s) { return write_underlay_definition(s, d, doc); }), groups(c.expected));
  }
}

// The closing 330 names the image and falls back to the owner while no image handle is set. With
// owner 0x71 it is first 71, then 72 once the image is given; the owner's own 330 near the top
// stays 71 in both.
TEST(RasterObjects, ImageDefinitionReactorNamesItsImage) {
  objects::ImageDefinitionReactor r;
  r.handle = 0x70;
  r.owner = 0x71;
  EXPECT_EQ(written([&](DxfSectionWriter& s) { return write_image_definition_reactor(s, r); }),
            groups("0=IMAGEDEF_REACTOR 5=70 330=71 100=AcDbRasterImageDefReactor 90=2 330=71"));
  r.image_handle = 0x72;
  EXPECT_EQ(written([&](DxfSectionWriter& s) { return write_image_definition_reactor(s, r); }),
            groups("0=IMAGEDEF_REACTOR 5=70 330=71 100=AcDbRasterImageDefReactor 90=2 330=72"));
}

TEST(RasterObjects, RasterAndWipeoutVariables) {
  objects::RasterVariables rv;
  rv.handle = 0x80;
  rv.owner = 0x81;
  rv.display_frame = 1;
  rv.display_quality = 1;
  rv.units = 3;
  EXPECT_EQ(written([&](DxfSectionWriter& s) { return write_raster_variables(s, rv); }),
            groups("0=RASTERVARIABLES 5=80 330=81 100=AcDbRasterVariables 90=0 70=1 71=1 72=3"));
  objects::WipeoutVariables wv;
  wv.handle = 0x82;
  wv.owner = 0x81;
  wv.display_frame = 1;
  EXPECT_EQ(written([&](DxfSectionWriter& s) { return write_wipeout_variables(s, wv); }),
            groups("0=WIPEOUTVARIABLES 5=82 330=81 100=AcDbWipeoutVariables 70=1"));
}

// New handles are dealt out in ascending order of the stored sort handles, but the entries are
// still written in their stored order. Here 0x10 (A2), 0x10 (A4), 0x20 (A3) and 0x30 (A1) become
// 100, 101, 102 and 103, so the record lists 103, 100, 102, 101.
TEST(RasterObjects, SortHandlesRenumberedInStoredSortOrder) {
  objects::SortEntitiesTable t;
  t.handle = 0x90;
  t.owner = 0x91;
  t.block_owner_handle = 0x1F;
  t.add_entry(0xA1, 0x30);
  t.add_entry(0xA2, 0x10);
  t.add_entry(0xA3, 0x20);
  t.add_entry(0xA4, 0x10);  // ties keep their stored order
  WriterHarness h;
  h.s.next_invented_handle = 0x100;
  // The seed 0x200 lies above every stored sort handle, so it is the repeated 0x10 alone that
  // forces the renumbering.
  ASSERT_TRUE(write_sort_entities_table(h.s, t, 0x200));
  EXPECT_EQ(trimmed_pairs(h.out), groups("0=SORTENTSTABLE 5=90 330=91 100=AcDbSortentsTable 330=1F "
                                         "331=A1 5=103 331=A2 5=100 331=A3 5=102 331=A4 5=101"));
  // One handle is used up per entry, and the counter must move past all four so that later records
  // do not receive the same ones.
  EXPECT_EQ(h.s.next_invented_handle, 0x104u);
}

// Stored sort handles are kept only when they are distinct, below the drawing's seed and no
// written record's own handle; otherwise the whole table is renumbered.
TEST(RasterObjects, SortHandlesKeptWhenTheyCannotClash) {
  struct Case {
    const char* what;
    // The bound is exclusive: a sort handle equal to the seed already counts as a clash, as 0x30
    // does in the second case.
    Handle seed;
    Handle written;  // a record handle already written, 0 for none
    bool kept;
  };
  // In both clashing cases only one of the two sort handles is at fault, yet both are replaced:
  // 0x20 (A2) becomes 100 and 0x30 (A1) becomes 101, which preserves their relative order.
  for (const Case& c : {Case{"apart from everything", 0x200, 0, true}, Case{"one at the seed", 0x30, 0, false},
                        Case{"one a record's handle", 0x200, 0x20, false}}) {
    SCOPED_TRACE(c.what);
    objects::SortEntitiesTable t;
    t.handle = 0x90;
    t.owner = 0x91;
    t.block_owner_handle = 0x1F;
    t.add_entry(0xA1, 0x30);
    t.add_entry(0xA2, 0x20);
    WriterHarness h;
    h.s.next_invented_handle = 0x100;
    if (c.written != 0) h.s.written_handles.insert(c.written);
    ASSERT_TRUE(write_sort_entities_table(h.s, t, c.seed));
    EXPECT_EQ(trimmed_pairs(h.out), groups(c.kept ? "0=SORTENTSTABLE 5=90 330=91 100=AcDbSortentsTable 330=1F "
                                                    "331=A1 5=30 331=A2 5=20"
                                                  : "0=SORTENTSTABLE 5=90 330=91 100=AcDbSortentsTable 330=1F "
                                                    "331=A1 5=101 331=A2 5=100"));
    // A table that keeps its sort handles must take none from the counter, so it stays at 0x100; a
    // renumbered one advances it by two.
    EXPECT_EQ(h.s.next_invented_handle, c.kept ? 0x100u : 0x102u);
  }
}

// An index colour without names gives group 62 alone. A true colour gives an index in 62 plus the
// packed value in 420, 255 * 65536 = 16711680 for pure red, and the book and colour names are
// joined by a dollar sign in 430.
TEST(RasterObjects, BookColorNamesOnlyWhenGiven) {
  objects::BookColor c;
  c.handle = 0xB0;
  c.owner = 0xB1;
  c.color = Color::index(5);
  EXPECT_EQ(written([&](DxfSectionWriter& s) { return write_book_color(s, c); }),
            groups("0=DBCOLOR 5=B0 330=B1 100=AcDbColor 62=5"));
  c.color = Color::true_color(255, 0, 0);
  c.book_name = "RAL";
  c.color_name = "3020";
  EXPECT_EQ(written([&](DxfSectionWriter& s) { return write_book_color(s, c); }),
            groups("0=DBCOLOR 5=B0 330=B1 100=AcDbColor 62=1 420=16711680 430=RAL$3020"));
}

// The pairs of the record opening with (0, name) up to the next 0 group; empty when none.
Pairs record_named(const Pairs& p, const std::string& name) {
  for (std::size_t i = 0; i < p.size(); ++i) {
    // The whole value is compared, so a search for IMAGEDEF does not stop at IMAGEDEF_REACTOR. The
    // first match wins.
    if (p[i] != std::pair<std::string, std::string>{"0", name}) continue;
    Pairs rec{p[i]};
    for (std::size_t j = i + 1; j < p.size() && p[j].first != "0"; ++j) rec.push_back(p[j]);
    return rec;
  }
  return {};
}

// Through the OBJECTS section: each kind reaches its layout, the common tail adds the stored
// extended data except to underlay definitions, which write their own mark.
TEST(RasterObjects, ObjectsSectionWritesEveryKindAndKeepsUnderlayExtendedDataOut) {
  document::CadDocument doc;
  objects::ImageDefinition def;
  def.handle = 0x5000;
  def.owner = doc.header.named_objects_dictionary_handle;
  def.file_path = "a.png";
  doc.insert_object(def);
  objects::UnderlayDefinition pdf;
  pdf.handle = 0x5001;
  pdf.owner = doc.header.named_objects_dictionary_handle;
  pdf.unloaded = true;
  doc.insert_object(pdf);
  objects::ImageDefinitionReactor reactor;
  reactor.handle = 0x5002;
  doc.insert_object(reactor);
  objects::RasterVariables rv;
  rv.handle = 0x5003;
  doc.insert_object(rv);
  objects::WipeoutVariables wv;
  wv.handle = 0x5004;
  doc.insert_object(wv);
  objects::BookColor color;
  color.handle = 0x5005;
  doc.insert_object(color);
  // The same application data is stored for the image definition and for the underlay, so the two
  // records differ only in whether the common tail writes it.
  for (const Handle h : {Handle{0x5000}, Handle{0x5001}})
    doc.extended_data.insert_or_assign(h, xdata::ExtendedData{{{"APP", {}}}, {}});

  std::string out;
  DxfTextWriter w(out);
  DxfSectionWriter s = build_section_writer(w, doc, DxfVersion::AC1032);
  ASSERT_TRUE(write_objects_section(s, doc));
  const Pairs p = trimmed_pairs(out);
  for (const char* name : {"IMAGEDEF_REACTOR", "RASTERVARIABLES", "WIPEOUTVARIABLES", "DBCOLOR"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(record_named(p, name).empty());
  }
  const Pairs image = record_named(p, "IMAGEDEF");
  ASSERT_FALSE(image.empty());
  // The APP entry holds no values, so its 1001 pair is all it adds and must be the last pair of
  // the record.
  EXPECT_EQ(image.back(), (std::pair<std::string, std::string>{"1001", "APP"}));
  const Pairs underlay = record_named(p, "PDFDEFINITION");
  // Must be fatal: stepping back two pairs from the end of a shorter record would leave its
  // bounds.
  ASSERT_GE(underlay.size(), 2u);
  // Stored data appended after the mark would push NOLOAD out of the last two places.
  EXPECT_EQ(Pairs(underlay.end() - 2, underlay.end()), groups("1001=ACAD 1000=NOLOAD"));
}

// A table read from DXF goes back as its pairs when written at the release it was read at, and
// in the usual layout otherwise; either way the stored extended data is not added a second time
// (it is among the pairs the reader kept).
TEST(RasterObjects, SortTableWithPreservedPairsWrittenAsReadAtItsRelease) {
  struct Case {
    const char* what;
    DxfVersion target;
    // The full record expected, or null where only the subclass marker and the absence of extended
    // data are checked.
    const char* want;
  };
  const Case cases[] = {
      {"at the release it was read at", DxfVersion::AC1027,
       "0=SORTENTSTABLE 5=5100 102={ACAD_REACTORS 330=2 102=} 330=2 100=AcDbSortentsTable 330=1F "
       "331=A1 5=77 1001=APP 1000=kept"},
      {"at another release", DxfVersion::AC1032, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    document::CadDocument doc;
    objects::SortEntitiesTable t;
    t.handle = 0x5100;
    t.owner = doc.header.named_objects_dictionary_handle;
    t.block_owner_handle = 0x1F;
    t.add_entry(0xA1, 0x77);
    // The pairs begin after the opening 0 group, which the writer supplies. The reactor group is
    // set nowhere else on the table, so finding it in the output shows that these pairs were used.
    t.preserved_pairs = {{{5, "5100"}, {102, "{ACAD_REACTORS"}, {330, "2"}, {102, "}"}, {330, "2"},
                          {100, "AcDbSortentsTable"}, {330, "1F"}, {331, "A1"}, {5, "77"}, {1001, "APP"},
                          {1000, "kept"}}};
    // Compared with the target release: the first case writes at AC1027 and gets the pairs back,
    // the second at AC1032 and does not.
    t.preserved_pairs_release = static_cast<std::uint8_t>(DxfVersion::AC1027);
    doc.insert_object(t);
    // Named differently from the APP data among the pairs, so that a second, appended copy would
    // show up as 1001=OTHER.
    doc.extended_data.insert_or_assign(0x5100, xdata::ExtendedData{{{"OTHER", {}}}, {}});
    std::string out;
    DxfTextWriter w(out);
    DxfSectionWriter s = build_section_writer(w, doc, c.target);
    ASSERT_TRUE(write_objects_section(s, doc));
    const Pairs rec = record_named(trimmed_pairs(out), "SORTENTSTABLE");
    ASSERT_FALSE(rec.empty());
    if (c.want != nullptr) {
      EXPECT_EQ(rec, groups(c.want));
    } else {
      EXPECT_NE(std::find(rec.begin(), rec.end(), std::pair<std::string, std::string>{"100", "AcDbSortentsTable"}),
                rec.end());
      // Rules out both sources at once: the APP data among the preserved pairs and the OTHER data
      // stored in the document.
      for (const auto& [code, value] : rec) EXPECT_NE(code, "1001");
    }
  }
}

}  // namespace
}  // namespace drevanto::io::dxf::writer
