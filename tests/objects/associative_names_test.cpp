/*
 * Feeds spellings of associative class names to the canonical reduction, the class name lookup and
 * the yes/no check, and holds their answers against each other. The reduction gives a result even
 * for a name with no class, so an unknown name shows up as a missing class name and not as an
 * empty canonical one. A second test starts from class names and expects the same text back.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "objects/associative.hpp"

namespace drevanto::objects::DREVANTO_TEST_FILE_ID {
namespace {

TEST(AssociativeNames, EverySpellingReducesToOneClassName) {
  struct Case {
    const char* name;
    const char* canonical;
    std::optional<std::string> class_name;
  };
  // The reduction is more than dropping "AcDb" and upper-casing: AcDbPersSubentManager becomes
  // PERSUBENTMGR, the center mark name keeps its prefix, and the spelling with a single D in
  // ALIGNEDIM lands on the row with two.
  const Case cases[] = {
      {"AcDbAssocNetwork", "ASSOCNETWORK", "AcDbAssocNetwork"},
      {"ACDBASSOCNETWORK", "ASSOCNETWORK", "AcDbAssocNetwork"},
      {"acdbassocnetwork", "ASSOCNETWORK", "AcDbAssocNetwork"},
      {"AcDbDimAssoc", "DIMASSOC", "AcDbDimAssoc"},
      {"DIMASSOC", "DIMASSOC", "AcDbDimAssoc"},
      {"AcDbPersSubentManager", "PERSUBENTMGR", "AcDbPersSubentManager"},
      {"AcDbAssocPersSubentManager", "ASSOCPERSSUBENTMANAGER", "AcDbAssocPersSubentManager"},
      {"ACDBASSOCALIGNEDIMACTIONBODY", "ASSOCALIGNEDDIMACTIONBODY", "AcDbAssocAlignedDimActionBody"},
      {"ACDBASSOCALIGNEDDIMACTIONBODY", "ASSOCALIGNEDDIMACTIONBODY", "AcDbAssocAlignedDimActionBody"},
      {"AcDbCenterMarkActionBody", "ACDBCENTERMARKACTIONBODY", "AcDbCenterMarkActionBody"},
      {"AcDbAssocArrayItem", "ASSOCARRAYITEM", std::nullopt},
      {"ACDBASSOC", "ASSOC", std::nullopt},
      {"", "", std::nullopt},
      // Only ASCII letters change case: the two UTF-8 bytes of "é" stay as they are.
      {"acdbassocn\xC3\xA9twork", "ASSOCN\xC3\xA9TWORK", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(associative_canonical_name(c.name), c.canonical);
    const auto cls = associative_cpp_class_name(c.name);
    // The found name is copied into an owning string so that both sides have the same optional
    // type; a missing name stays nullopt.
    EXPECT_EQ(cls ? std::optional<std::string>(std::string(*cls)) : std::nullopt, c.class_name);
    EXPECT_EQ(is_associative_object_name(c.name), c.class_name.has_value());
  }
  // Longer than the lookup folds on the stack.
  const std::string long_name = "AcDbAssoc" + std::string(120, 'x');
  // The input has 129 characters, 9 plus 120; without "AcDb" 125 remain, and the whole tail must
  // come back upper-cased.
  EXPECT_EQ(associative_canonical_name(long_name), "ASSOC" + std::string(120, 'X'));
  EXPECT_FALSE(associative_cpp_class_name(long_name).has_value());
}

TEST(AssociativeNames, EveryTableNameIsItsOwnClassNameUpperCased) {
  // Each class name, upper-cased, reduces to its row: the table and the reduction agree.
  for (const char* cls : {"AcDbAssoc2dConstraintGroup", "AcDbAssocRestoreEntityStateActionBody",
                          "AcDbAssocArrayRectangularParameters", "AcDbAssocViewRepHatchActionParam",
                          "AcDbAssoc3PointAngularDimActionBody", "AcDbCenterLineActionBody"}) {
    SCOPED_TRACE(cls);
    const auto found = associative_cpp_class_name(cls);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found, cls);
  }
}

}  // namespace
}  // namespace drevanto::objects
