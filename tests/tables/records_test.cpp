/*
 * Checks how a block record's name decides whether it is model space or paper space, and which
 * field values the ready-made layer, text style, dimension style and line type carry. Each record
 * is built and read inside one test, so nothing is shared between them.
 */
#include <gtest/gtest.h>

#include "tables/records.hpp"

namespace drevanto::tables::DREVANTO_TEST_FILE_ID {
namespace {

// The model name has to match whole, so one trailing digit already fails, while the paper name is
// matched as a prefix, so "*paper_space12" passes. Both ignore letter case, and the leading
// asterisk is required: "Paper_Space" is neither.
TEST(BlockRecordTest, SpaceNames) {
  struct Case {
    const char* name;
    bool model;
    bool paper;
  } cases[] = {
      {"*Model_Space", true, false}, {"*MODEL_SPACE", true, false}, {"*model_space", true, false},
      {"*Model_Space1", false, false}, {"*Model_Spac", false, false}, {"*Paper_Space", false, true},
      {"*PAPER_SPACE", false, true},  {"*paper_space12", false, true}, {"*Paper_Spac", false, false},
      {"Paper_Space", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = BlockRecord::named(c.name);
    EXPECT_EQ(r.is_model_space(), c.model);
    EXPECT_EQ(r.is_paper_space(), c.paper);
  }
}

TEST(TableRecordDefaultsTest, BuiltRecords) {
  const Layer l = Layer::layer_0();
  EXPECT_EQ(l.name, "0");
  EXPECT_TRUE(l.plottable);
  EXPECT_EQ(l.color, Color::index(7));
  EXPECT_EQ(l.line_type, "Continuous");
  EXPECT_EQ(l.line_weight.dxf_value(), -3);
  EXPECT_EQ(l.transparency, Transparency::value(0));
  EXPECT_FALSE(l.frozen || l.locked || l.off || l.frozen_in_new_viewports || l.xref_dependent);

  const TextStyle t = TextStyle::standard();
  EXPECT_EQ(t.name, "Standard");
  EXPECT_EQ(t.font_file, "txt");
  EXPECT_EQ(t.last_height, 2.5);
  EXPECT_EQ(t.font_flags, 34u);

  const DimStyle d = DimStyle::make();
  EXPECT_EQ(d.dimpost, "<>");
  EXPECT_TRUE(d.dimsah);
  EXPECT_EQ(d.dimdsep, 46);
  EXPECT_EQ(d.dimlwd, -2);
  EXPECT_EQ(d.dimtad, 1);
  EXPECT_EQ(d.dimaltf, 25.4);
  EXPECT_EQ(d.dimtxsty_name, "Standard");

  const LineType c = LineType::continuous();
  EXPECT_EQ(c.description, "Solid line");
  EXPECT_EQ(c.alignment, 65);
  EXPECT_TRUE(c.elements.empty());
}

}  // namespace
}  // namespace drevanto::tables
