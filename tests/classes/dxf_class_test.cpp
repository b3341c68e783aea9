/*
 * Tests the class collection and its built-in table of 260 entries. Entries go in through
 * add_or_update, which numbers new ones and matches names without regard to case, through
 * push_preserving, which keeps duplicates, or through update_defaults, which fills in the table
 * entries not yet listed. The tests then read the list by position and by name, so they fix both
 * its order and what a lookup finds.
 */
#include <gtest/gtest.h>

#include "classes/dxf_class.hpp"

namespace drevanto::classes::DREVANTO_TEST_FILE_ID {
namespace {

TEST(DxfClassCollectionTest, NumbersFrom500AndUpdatesOnlyTheInstanceCount) {
  DxfClassCollection list;
  list.add_or_update(DxfClass::make("LAYOUT", "AcDbLayout"));
  list.add_or_update(DxfClass::make("SCALE", "AcDbScale"));
  list.add_or_update(DxfClass::make("XRECORD", "AcDbXrecord"));
  EXPECT_EQ(list.items()[0].class_number, 500);
  EXPECT_EQ(list.items()[2].class_number, 502);

  // The name differs from the listed LAYOUT only in case, so this is an update: the count is taken
  // over, while the class name and flags of the first entry stay.
  DxfClass again = DxfClass::make("Layout", "Other");
  again.instance_count = 7;
  again.proxy_flags = 99;
  list.add_or_update(again);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list.items()[0].instance_count, 7u);
  EXPECT_EQ(list.items()[0].cpp_class_name, "AcDbLayout");
  EXPECT_EQ(list.items()[0].proxy_flags, 0);
  EXPECT_TRUE(list.contains("layout"));

  // The update used up no number, so the fourth entry follows 502 directly.
  list.add_or_update(DxfClass::make("GROUP", "AcDbGroup"));
  EXPECT_EQ(list.items()[3].class_number, 503);
  DxfClass numbered = DxfClass::make("MATERIAL", "AcDbMaterial");
  numbered.class_number = 501;  // already taken: kept anyway
  list.add_or_update(numbered);
  EXPECT_EQ(list.items()[4].class_number, 501);
}

TEST(DxfClassCollectionTest, PushPreservingKeepsBothAndIndexesTheLater) {
  DxfClassCollection list;
  DxfClass a = DxfClass::make("SCALE", "first");
  a.class_number = 10;
  DxfClass b = DxfClass::make("scale", "second");
  list.push_preserving(a);
  list.push_preserving(b);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list.items()[0].class_number, 10);
  EXPECT_TRUE(list.contains("Scale"));
  // The list keeps both entries in order of insertion, while a lookup by name finds the one pushed
  // last.
  EXPECT_EQ(list.get("SCALE")->cpp_class_name, "second");
}

TEST(DxfClassCollectionTest, BuiltInTableInOrder) {
  const auto table = default_class_table();
  ASSERT_EQ(table.size(), 260u);
  // The sample covers both ends of the table and the neighbours 41 and 42, where an entity class
  // is followed by one that is not.
  struct Row {
    std::size_t index;
    const char* name;
    const char* cls;
    const char* app;
    std::uint16_t flags;
    bool entity;
  } rows[] = {
      {0, "MESH", "AcDbSubDMesh", "AcDbSubDMesh|Description: AutoCAD subD mesh", 4095, true},
      {1, "ACAD_TABLE", "AcDbTable", "ObjectDBX Classes", 1025, true},
      {11, "LIGHT", "AcDbLight", "SCENEOE", 1153, true},
      {41, "LOFTEDSURFACE", "AcDbLoftedSurface", "ObjectDBX Classes", 0, true},
      {42, "ACDBASSOCDEPENDENCY", "AcDbAssocDependency", "ObjectDBX Classes", 0, false},
      {131, "CSACDOCUMENTOPTIONS", "CDocDataContainer", "\"DERU003_CSAPP\"", 4095, false},
      {187, "ACAD_PROXY_ENTITY_WRAPPER", "AcDbProxyEntityWrapper", "ObjectDBX Classes", 0, true},
      {230, "SCALE", "AcDbScale", "ObjectDBX Classes", 1153, false},
      {247, "Format", "mcsDbObjectFormat", "NanoSPDS", 0, true},
      {259, "MLINESTYLE", "AcDbMlineStyle", "ObjectDBX Classes", 0, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const auto& c = table[r.index];
    EXPECT_EQ(c.dxf_name, r.name);
    EXPECT_EQ(c.cpp_class_name, r.cls);
    EXPECT_EQ(c.application_name, r.app);
    EXPECT_EQ(c.proxy_flags, r.flags);
    EXPECT_EQ(c.is_an_entity, r.entity);
    EXPECT_EQ(c.item_class_id, r.entity ? 498 : 499);
  }
  // The quotation marks belong to the name: 13 characters and two quotes make 15.
  EXPECT_EQ(table[131].application_name.size(), 15u);
  for (const auto& c : table) {
    SCOPED_TRACE(c.dxf_name);
    const bool assoc45 = c.dxf_name == "ACDBASSOCNETWORK" || c.dxf_name == "ACDBASSOCVARIABLE" ||
                         c.dxf_name == "ACDBASSOC2DCONSTRAINTGROUP";
    const bool assoc29 = c.dxf_name == "ACDBASSOCGEOMDEPENDENCY" || c.dxf_name == "ACDBASSOCVALUEDEPENDENCY";
    // Only the five classes named above carry a version; every other row must have zero in both
    // fields.
    EXPECT_EQ(c.dwg_version, assoc45 || assoc29 ? 27u : 0u);
    EXPECT_EQ(c.maintenance_version, assoc45 ? 45u : assoc29 ? 29u : 0u);
  }
}

TEST(DxfClassCollectionTest, UpdateDefaultsAddsTheMissingOnesOnce) {
  DxfClassCollection list;
  list.add_or_update(DxfClass::make("SCALE", "AcDbScale"));
  list.update_defaults();
  ASSERT_EQ(list.size(), 260u);
  EXPECT_EQ(list.items()[0].dxf_name, "SCALE");
  EXPECT_EQ(list.items()[0].proxy_flags, 0);  // the listed entry keeps its values
  EXPECT_EQ(list.items()[1].dxf_name, "MESH");
  EXPECT_EQ(list.items()[1].class_number, 501);
  // SCALE holds 500 and 259 classes are added behind it, so the last number is 500 + 259 = 759.
  EXPECT_EQ(list.items().back().class_number, 759);
  list.update_defaults();
  EXPECT_EQ(list.size(), 260u);
}

TEST(DxfClassCollectionTest, UpdateDefaultsMatchesListedNamesWhateverTheirCase) {
  DxfClassCollection list;
  list.add_or_update(DxfClass::make("Layout", "AcDbLayout"));
  list.add_or_update(DxfClass::make("my_own", "MyOwn"));
  list.update_defaults();
  // Layout stands in for the table's own entry and my_own is extra, hence 260 + 1.
  ASSERT_EQ(list.size(), 261u);
  EXPECT_EQ(list.items()[0].dxf_name, "Layout");
  EXPECT_EQ(list.items()[1].dxf_name, "my_own");
  EXPECT_EQ(list.items()[2].class_number, 502);
  // Compares addresses: the lookup leads to the listed element itself, not to a copy.
  EXPECT_EQ(list.get("LAYOUT"), &list.items()[0]);
  EXPECT_NE(list.get("ACDBPLACEHOLDER"), nullptr);
}

}  // namespace
}  // namespace drevanto::classes
