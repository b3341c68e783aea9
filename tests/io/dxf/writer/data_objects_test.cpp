// The OBJECTS layouts of the data objects, the DGN line-style objects and the stored records.
#include <string>

#include <gtest/gtest.h>

#include "io/dxf/writer/entities/geometry_test_support.hpp"
#include "io/dxf/writer/section_writer/data_objects.hpp"
#include "io/dxf/writer/section_writer/document_writer.hpp"
#include "document/cad_document.hpp"

namespace drevanto::io::dxf::writer::DREVANTO_TEST_FILE_ID {
namespace {

using testing::count_code;
using testing::groups;
using testing::Pairs;
using testing::trimmed_pairs;
using testing::WriterHarness;
namespace data = objects::data;

// Checks the exact groups that the object writers produce for one record at a time. Each test
// builds an object with a fixed handle and owner, runs its writer on an AC1032 harness through
// this helper, and compares the trimmed pairs with an expected "code=value" text, so a missing,
// extra or misplaced group fails. A write error is reported here as a test failure, and the pairs
// written so far are still returned. The stored-record test ends by writing a whole document, to
// see what its report says of a record left out.
template <typename Write>
Pairs written(Write&& write) {
  WriterHarness h(DxfVersion::AC1032);
  const auto r = write(h.s);
  EXPECT_TRUE(r) << (r ? "" : r.error().message());
  return trimmed_pairs(h.out);
}

// The fixed handle and owner appear in the expected texts as 5=2A and 330=C, in hexadecimal
// without leading zeros.
objects::DataObject data_object(objects::DataObjectData d) {
  objects::DataObject o;
  o.handle = 0x2A;
  o.owner = 0x0C;
  o.data = std::move(d);
  return o;
}

Pairs data_groups(const objects::DataObject& o) {
  return written([&](DxfSectionWriter& s) { return write_data_object(s, o); });
}

TEST(DataObjectWriter, HeadsAndBodiesByKind) {
  // The date is a day number and milliseconds: 43,200,000 of the 86,400,000 in a day is one half,
  // hence 40=2451545.5. For three entries the expected 90 groups run 0, 1, 2, 3, one before each
  // entry and one more after the last.
  data::LayerIndex li{2451545, 43200000, {{1, "A", 0x51}, {2, "B", 0x52}, {3, "C", 0x53}}};
  // A cell 1.5 wide and 2.5 high: the width is 40, as the drawing stores it first.
  data::TableGeometry tg{2, 1, {{4, 1.5, 2.5, 0x61, {{{1, 2, 3}, {4, 5, 6}, {7, 8, 9, 10}, 11}}}}};
  // `expected` is the complete record, from its 0 group to its last one.
  struct Case {
    const char* name;
    objects::DataObjectData body;
    const char* expected;
  };
  // Bodies left at their defaults pin down the head and the subclass marker; the dummy has no
  // marker at all. In the break data the expected text has no group for the 9 or for 0x72, so
  // writing either would fail the case.
  const Case cases[] = {
      {"dummy", data::Dummy{}, "0=DUMMY 5=2A 330=C"},
      {"acds record", data::AcDsRecord{}, "0=ACDSRECORD 5=2A 330=C 100=AcDsRecord"},
      {"object ptr", data::ObjectPtr{}, "0=OBJECT_PTR 5=2A 330=C 100=CAseDLPNTableRecord"},
      {"filter", data::PartialViewingFilter{}, "0=PARTIAL_VIEWING_FILTER 5=2A 330=C 100=AcDbFilter"},
      {"id buffer", data::IdBuffer{0, {0x51, 0x52}}, "0=IDBUFFER 5=2A 330=C 100=AcDbIdBuffer 330=51 330=52"},
      {"index", data::Index{2451545, 43200000}, "0=INDEX 5=2A 330=C 100=AcDbIndex 40=2451545.5"},
      {"layer index", li,
       "0=LAYER_INDEX 5=2A 330=C 100=AcDbIndex 40=2451545.5 100=AcDbLayerIndex 90=0 8=A 360=51 90=1 8=B 360=52 "
       "90=2 8=C 360=53 90=3"},
      {"break data", data::BreakData{7, {{1, true, 2, 3, 4, {1, 2, 3}, {4, 5, 6}, 9}}, 0x71, 0x72},
       "0=BREAKDATA 5=2A 330=C 100=AcDbBreakData 70=7 330=71 90=1 100=AcDbBreakPointRef 71=2 72=3 91=4 "
       "10=1.0 20=2.0 30=3.0 11=4.0 21=5.0 31=6.0"},
      {"table geometry", tg,
       "0=TABLEGEOMETRY 5=2A 330=C 100=AcDbTableGeometry 90=2 91=1 92=1 93=4 40=1.5 41=2.5 330=61 94=1 "
       "10=1.0 20=2.0 30=3.0 11=4.0 21=5.0 31=6.0 43=7.0 44=8.0 45=9.0 46=10.0 95=11"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(data_groups(data_object(c.body)), groups(c.expected));
  }
}

TEST(DataObjectWriter, CellStylesWriteTheirFormatOnlyWhenStoredAndAtMostSixGrids) {
  // data_flags keeps its default here, so 170=0 is all that stands in the table format after its
  // 90.
  objects::NamedTableCellStyle bare;
  bare.cell_style_type = 2;
  bare.id = 102;
  bare.style_kind = 2;
  bare.name = "_DATA";
  const Pairs p0 = data_groups(data_object(data::CellStyleMap{{bare}}));
  EXPECT_EQ(p0, groups("0=CELLSTYLEMAP 5=2A 330=C 100=AcDbCellStyleMap 90=1 300=CELLSTYLE 1=TABLEFORMAT_BEGIN 90=2 "
                       "170=0 309=TABLEFORMAT_END 1=CELLSTYLE_BEGIN 90=102 91=2 300=_DATA 309=CELLSTYLE_END"));

  objects::NamedTableCellStyle full = bare;
  // Setting data_flags is what brings the format body into the record; the colour and borders
  // below would otherwise not show.
  full.data_flags = 1;
  full.background_color = Color::from_true_color_value(0x102030);
  // Two more than the six grids allowed, so the last two must be dropped.
  full.borders.resize(8);
  // Border 0 alone has edge flags. The other five written grids have just their end line, which is
  // why the totals below are six ends but one begin.
  full.borders[0].edge_flags = 1;
  full.borders[0].visible = true;
  full.borders[0].line_weight = LineWeight::value(25);
  const Pairs p = data_groups(data_object(data::CellStyleMap{{full}}));
  // The colour is written as one decimal number: 0x102030 is 1056816.
  EXPECT_EQ(testing::value_of(p, "420"), std::to_string(0x102030));
  EXPECT_EQ(testing::value_of(p, "94"), "5");  // the content alignment comes first
  std::size_t grids = 0;
  std::size_t begins = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    grids += p[i] == Pairs::value_type{"309", "GRIDFORMAT_END"};
    begins += p[i] == Pairs::value_type{"1", "GRIDFORMAT_BEGIN"};
    if (p[i] == Pairs::value_type{"1", "GRIDFORMAT_BEGIN"}) {
      // The neighbours are checked by position, so a group added to or taken from the grid layout
      // shifts these offsets. 95=1 is the edge flag set on border 0 and stands two pairs before
      // the begin line, while 92=25 further down is its line weight.
      EXPECT_EQ(p[i - 2], (Pairs::value_type{"95", "1"}));
      // The override word, then the line type; 93 = 0 for a drawn edge, as the reference files hold.
      EXPECT_EQ(p[i + 1], (Pairs::value_type{"90", "0"}));
      EXPECT_EQ(p[i + 2], (Pairs::value_type{"91", "1"}));
      EXPECT_EQ(p[i + 4], (Pairs::value_type{"92", "25"}));
      EXPECT_EQ(p[i + 6], (Pairs::value_type{"93", "0"}));
    }
    if (p[i] == Pairs::value_type{"309", "CONTENTFORMAT_END"}) {
      EXPECT_EQ(p[i + 1], (Pairs::value_type{"171", "0"}));
    }
  }
  EXPECT_EQ(grids, 6u);
  EXPECT_EQ(begins, 1u);
  EXPECT_EQ(count_code(p, "94"), 2u);
}

objects::DgnLineStyle dgn(objects::DgnLineStyleData d) {
  objects::DgnLineStyle o;
  o.handle = 0x40;
  o.owner = 0x3F;
  o.data = std::move(d);
  return o;
}

Pairs dgn_groups(const objects::DgnLineStyle& o) {
  return written([&](DxfSectionWriter& s) { return write_dgn_line_style(s, o); });
}

TEST(DgnLineStyleWriter, DefinitionAndComponentLayouts) {
  objects::DgnLsDefinition d;
  d.name = "Dash";
  d.first_value = 1;
  d.second_value = 2;
  // Sets the last of the 16 bytes, so the expected 310 text ends in AB; a reversed byte order
  // would put it first.
  d.identifier[15] = 0xAB;
  d.root_component = 0x41;
  // Index 3 comes out as 294, the flags being written in order from 291.
  d.flags[3] = true;
  EXPECT_EQ(dgn_groups(dgn(d)),
            groups("0=LSDEFINITION 5=40 330=3F 100=AcDbLSDefinition 1=Dash 90=1 91=2 "
                   "310=000000000000000000000000000000AB 290=0 40=0.0 41=0.0 92=0 291=0 292=0 293=0 294=1 340=41"));

  // The name is also the record type in the 0 group, so it has to be the exact DXF name and not
  // just a label.
  struct Case {
    const char* name;
    objects::DgnLsComponentData data;
    const char* tail;  // after 280
  };
  // One pattern serves two cases: the stroke pattern component and the internal component, which
  // writes the same groups and then its own.
  objects::DgnLsStrokePattern pattern;
  pattern.value = 9;
  pattern.stroke_flags = 2;
  pattern.strokes.resize(1);
  objects::DgnLsInternalComponent internal;
  internal.pattern = pattern;
  internal.third_value = 13;
  objects::DgnLsPointComponent point;
  point.stroke_pattern = 0x50;
  point.symbols.resize(1);
  point.symbols[0].symbol = 0x51;
  // The case table keeps a pointer into this string through c_str(), so the string has to outlive
  // the table and stay unchanged.
  const std::string stroke = "290=0 291=0 92=9 41=0.0 42=0.0 281=2 93=1 292=0 293=0 294=0 295=0 296=0 43=0.0 44=0.0 "
                             "45=0.0 94=0 95=0";
  const Case cases[] = {
      {"LSSYMBOLCOMPONENT", {objects::DgnLsSymbolComponent{1, 2, true, false, 0x31}},
       "41=1.0 42=2.0 290=1 291=0 340=31"},
      {"LSCOMPOUNDCOMPONENT", {objects::DgnLsCompoundComponent{}}, ""},
      {"LSSTROKEPATTERNCOMPONENT", {objects::DgnLsStrokePatternComponent{pattern}}, stroke.c_str()},
      {"LSPOINTCOMPONENT", {point},
       "93=1 340=50 341=51 290=0 291=0 292=0 293=0 294=0 295=0 92=0 94=0 95=0 41=0.0 42=0.0 43=0.0 96=0"},
      {"LSINTERNALCOMPONENT", {internal}, ""},
  };
  // These two arrays run parallel to `cases` by index, so a case added or moved needs the same
  // change in both. The numbers are not consecutive: the internal component, fifth in the list,
  // has 91=6.
  const std::string types[] = {"1", "2", "3", "4", "6"};
  const std::string markers[] = {"AcDbLSSymbolComponent", "AcDbLSCompoundComponent", "AcDbLSStrokePatternComponent",
                                 "AcDbLSPointComponent", "AcDbLSInternalComponent"};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    objects::DgnLsComponent comp;
    comp.name = "C";
    comp.data = c.data;
    std::string expected = "0=" + std::string(c.name) + " 5=40 330=3F 100=" + markers[i] + " 1=C 90=0 91=" + types[i] +
                           " 310=00000000000000000000000000000000 40=0.0 280=0 ";
    // The internal component builds its tail here from the shared stroke text and leaves the one
    // in its case empty; 98=13 is its third_value.
    expected += i == 4 ? stroke + " 96=0 97=0 297=0 98=13" : std::string(c.tail);
    EXPECT_EQ(dgn_groups(dgn(comp)), groups(expected));
  }
  // A stored record without content yields its head alone: the kept type name, the handle and the
  // owner.
  objects::DgnLsStoredRecord kept;
  kept.dxf_name = "LSFUTURECOMPONENT";
  EXPECT_EQ(dgn_groups(dgn(kept)), groups("0=LSFUTURECOMPONENT 5=40 330=3F"));
}

// The flag comes back by reference because leaving a record out is no error: the writer returns
// success, writes nothing and sets the flag to false.
Pairs written_pairs_of(const objects::StoredRecordObject& o, bool& was_written) {
  return written([&](DxfSectionWriter& s) { return write_stored_record(s, o, was_written); });
}

TEST(StoredRecordWriter, PairsAreWrittenRawRecordsAreLeftOutAndCounted) {
  document::CadDocument doc;
  objects::StoredRecordObject with_pairs;
  with_pairs.handle = 0x90;
  with_pairs.owner = 0x0C;
  with_pairs.dxf_name = "FUTUREOBJECT";
  with_pairs.pairs = std::vector<std::pair<std::int32_t, std::string>>{{100, "AcDbFuture"}, {90, "7"}};
  objects::StoredRecordObject raw;
  raw.handle = 0x91;
  raw.owner = 0x0C;
  raw.dxf_name = "DWG_OBJ_500";
  // This record has raw data and no pairs, so there is nothing to write as DXF groups.
  raw.raw_record = std::make_shared<entities::RawRecord>();
  // A copy that still has its pairs; apart from the handle just the name differs, so it is the
  // name that keeps it out of the file.
  objects::StoredRecordObject purge = with_pairs;
  purge.handle = 0x92;
  purge.dxf_name = "AcDbDynamicBlockPurgePreventer";

  bool written = false;
  EXPECT_EQ(written_pairs_of(with_pairs, written), groups("0=FUTUREOBJECT 5=90 330=C 100=AcDbFuture 90=7"));
  EXPECT_TRUE(written);
  EXPECT_TRUE(written_pairs_of(purge, written).empty());
  // The flag was true after the call before, so this also shows that the writer resets it.
  EXPECT_FALSE(written);

  // Through the OBJECTS writer: the raw record is counted with its handle and name.
  doc.objects.insert_or_assign(raw.handle, objects::ObjectBox(raw));
  doc.objects.insert_or_assign(with_pairs.handle, objects::ObjectBox(with_pairs));
  std::string text;
  DxfTextWriter w(text);
  DocumentWriteReport report;
  // The write succeeds although one object is missing from the file; the loss is seen in the
  // report, while the object with pairs is written.
  ASSERT_TRUE(write_dxf_document(w, doc, DxfVersion::AC1032, &report));
  EXPECT_NE(text.find("FUTUREOBJECT"), std::string::npos);
  ASSERT_EQ(report.left_out_objects.size(), 1u);
  EXPECT_EQ(report.left_out_objects[0].handle, 0x91u);
  EXPECT_EQ(report.left_out_objects[0].name, "DWG_OBJ_500");
}

}  // namespace
}  // namespace drevanto::io::dxf::writer
