// The frame of every object record (handle, owner, reactors, extension dictionary) reads alike,
// whichever reader builds the record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/dxf/reader/dxf_builders.hpp"
#include "io/dxf/reader/dxf_reader.hpp"
#include "objects/all.hpp"

namespace drevanto::testing::DREVANTO_TEST_FILE_ID {
namespace {

// Each record: its own handle first, reactors and extension dictionary, a group of another
// application holding a 330 that is no owner, then the owner, the kind's subclass marker and a
// 330 of the body, which is no owner either.
TEST(ObjectFrame, EveryKindReadsItsFrameAlike) {
  struct Kind {
    const char* name;
    const char* marker;
  };
  // A new kind needs only a row here, since its handle comes from its place in the table. LAYOUT
  // carries the AcDbPlotSettings marker and ACDBDICTIONARYWDFLT the AcDbDictionary one.
  const Kind kinds[] = {{"IDBUFFER", "AcDbIdBuffer"},
                        {"BLOCKXYGRIP", "AcDbBlockGripExpr"},
                        {"ACDB_MTEXTOBJECTCONTEXTDATA_CLASS", "AcDbObjectContextData"},
                        {"MLEADERSTYLE", "AcDbMLeaderStyle"},
                        {"MLINESTYLE", "AcDbMlineStyle"},
                        {"VISUALSTYLE", "AcDbVisualStyle"},
                        {"MATERIAL", "AcDbMaterial"},
                        {"GROUP", "AcDbGroup"},
                        {"SCALE", "AcDbScale"},
                        {"IMAGEDEF", "AcDbRasterImageDef"},
                        {"IMAGEDEF_REACTOR", "AcDbRasterImageDefReactor"},
                        {"RASTERVARIABLES", "AcDbRasterVariables"},
                        {"WIPEOUTVARIABLES", "AcDbWipeoutVariables"},
                        {"DBCOLOR", "AcDbColor"},
                        {"PDFDEFINITION", "AcDbUnderlayDefinition"},
                        {"ACDBPLACEHOLDER", "AcDbPlaceholder"},
                        {"GEODATA", "AcDbGeoData"},
                        {"SPATIAL_FILTER", "AcDbFilter"},
                        {"DICTIONARY", "AcDbDictionary"},
                        {"ACDBDICTIONARYWDFLT", "AcDbDictionary"},
                        {"DICTIONARYVAR", "DictionaryVariables"},
                        {"XRECORD", "AcDbXrecord"},
                        {"PLOTSETTINGS", "AcDbPlotSettings"},
                        {"LAYOUT", "AcDbPlotSettings"},
                        {"FIELD", "AcDbField"},
                        {"FIELDLIST", "AcDbIdSet"},
                        {"LSDEFINITION", "AcDbLSDefinition"}};
  TextPairs pairs = {{0, "SECTION"}, {2, "OBJECTS"}};
  // Handles count up from 0x5000 in table order, so IDBUFFER gets 0x5000 and BLOCKXYGRIP 0x5001.
  // The checking loop counts the same way and must walk the table in the same order.
  Handle h = 0x5000;
  for (const Kind& k : kinds) {
    // Every handle in the frame has a value of its own, so a wrong result tells which group it was
    // taken from: 77 is the reactor, 393 the extension dictionary, 99 the foreign group and 12D
    // the owner. The substr drops the first two characters of hex_upper's text, because group 5
    // holds bare hex digits.
    const TextPairs record = {{0, k.name},      {5, hex_upper(h++).substr(2)},
                              {102, "{ACAD_REACTORS"}, {330, "77"}, {102, "}"}, {102, "{ACAD_XDICTIONARY"},
                              {360, "393"},    {102, "}"}, {102, "{OTHER_APP"}, {330, "99"}, {102, "}"},
                              {330, "12D"},    {100, k.marker}};
    pairs.insert(pairs.end(), record.begin(), record.end());
  }
  pairs.insert(pairs.end(), {{0, "ENDSEC"}, {0, "EOF"}});
  const std::string text = dxf_text(pairs);
  auto read = io::dxf::reader::read_dxf(as_bytes(text));
  ASSERT_TRUE(read) << read.error().message();
  h = 0x5000;
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    const objects::Object* o = read->document.get_object(h++);
    // An assertion rather than an expectation, because the checks below dereference the pointer.
    // The first kind that is missing ends the whole test, and the trace names it.
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->owner, 0x12Du);
    // Comparing the whole vector also catches a 0x99 from the other application's group being
    // added behind the real reactor.
    EXPECT_EQ(o->reactors, std::vector<Handle>{0x77});
    EXPECT_EQ(o->xdictionary_handle, std::optional<Handle>(0x393));
  }
}

// After its subclass marker an xrecord's 330s and 102s are its data, not its frame.
TEST(ObjectFrame, XRecordBodyKeepsFrameCodesAsData) {
  const TextPairs pairs = {{0, "SECTION"}, {2, "OBJECTS"}, {0, "XRECORD"},    {5, "5100"}, {330, "12D"},
                           {100, "AcDbXrecord"}, {330, "2B"}, {102, "{DATA"}, {1, "kept"}, {102, "}"},
                           {0, "ENDSEC"},        {0, "EOF"}};
  const std::string text = dxf_text(pairs);
  auto read = io::dxf::reader::read_dxf(as_bytes(text));
  ASSERT_TRUE(read) << read.error().message();
  // A dynamic_cast of a null pointer gives null, so the one assertion below covers both a missing
  // object and an object of another kind.
  const auto* x = dynamic_cast<const objects::XRecord*>(read->document.get_object(0x5100));
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->owner, 0x12Du);
  // The four entries are the 330, the opening 102, the 1 and the closing 102. The brace pairs stay
  // as entries because a group in the body is not unpacked as one in the frame is.
  ASSERT_EQ(x->entries.size(), 4u);
  EXPECT_EQ(x->entries[0].code, 330);
  EXPECT_EQ(x->entries[0].handle, 0x2Bu);
  EXPECT_EQ(x->entries[1].code, 102);
  EXPECT_EQ(x->entries[1].text, "{DATA");
  EXPECT_EQ(x->entries[2].text, "kept");
}

}  // namespace
}  // namespace drevanto::testing::DREVANTO_TEST_FILE_ID
