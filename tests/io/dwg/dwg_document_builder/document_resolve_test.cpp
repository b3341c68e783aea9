/*
 * Runs give_dimensions_their_blocks on small in-memory drawings and checks which block name each
 * dimension ends up with. A dimension whose name matches a block record keeps it; one whose name
 * matches none gets a fresh "*D" name backed by a new, empty record. The first test mixes both
 * kinds, the second has a later dimension name a block that only comes into being during the call.
 */
#include "io/dwg/dwg_document_builder/document_resolve.hpp"

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "entities/dimension.hpp"
#include "entities/line.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

// The cast and the dereference are unchecked, so h must be a handle that add_entity returned for a
// dimension.
const entities::Dimension& dimension_at(const document::CadDocument& doc, Handle h) {
  return static_cast<const entities::Dimension&>(*doc.get_entity(h));
}

TEST(GiveDimensionsTheirBlocks, EachDimensionWithoutABlockGetsAnEmptyOneOfItsOwn) {
  document::CadDocument doc;
  const Handle model = doc.block_records.get("*Model_Space")->handle;
  // Occupies "*D0", so the third case has a block to keep and new names have to step past it.
  tables::BlockRecord taken = tables::BlockRecord::named("*D0");
  taken.handle = doc.allocate_handle();
  ASSERT_TRUE(doc.block_records.add(taken));

  struct Case {
    const char* label;
    std::string block_name;
    bool keeps_its_block;
  };
  const std::vector<Case> cases = {
      {"a block handle of 0", "*U0", false},
      {"no name at all", "", false},
      {"a block the drawing holds", "*D0", true},
      {"another block handle of 0", "*U0", false},
  };
  std::vector<Handle> handles;
  for (const Case& c : cases) {
    auto d = entities::DimensionAligned::make({0, 0, 0}, {1, 0, 0});
    d.base.common.owner = model;
    d.base.block_name = c.block_name;
    handles.push_back(doc.add_entity(d));
  }
  // Taken after all setup handles are allocated: a handle at or above this value can only have
  // been allocated during the call.
  const Handle seed_before = doc.next_handle;
  give_dimensions_their_blocks(doc);

  std::set<std::string> given;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].label);
    const std::string& name = dimension_at(doc, handles[i]).base.block_name;
    if (cases[i].keeps_its_block) {
      EXPECT_EQ(name, cases[i].block_name);
      continue;
    }
    EXPECT_NE(name, "*D0");
    EXPECT_TRUE(name.starts_with("*D")) << name;
    // insert reports false for a name already in the set, which catches two dimensions sharing one
    // new block.
    EXPECT_TRUE(given.insert(name).second) << name << " given twice";
    const tables::BlockRecord* record = doc.block_records.get(name);
    ASSERT_NE(record, nullptr) << name;
    EXPECT_TRUE(record->entity_handles.empty());
    for (const Handle h : {record->handle, record->block_entity_handle, record->block_end_handle}) {
      EXPECT_GE(h, seed_before);
      EXPECT_LT(h, doc.next_handle);
    }
  }
  // Four cases less the one that keeps "*D0".
  EXPECT_EQ(given.size(), 3u);
}

TEST(GiveDimensionsTheirBlocks, ABlockGivenEarlierInTheListIsKeptByALaterDimensionNamingIt) {
  // The dimensions lie far apart in a long list; the second names the block the first is given.
  document::CadDocument doc;
  tables::BlockRecord taken = tables::BlockRecord::named("*D0");
  taken.handle = doc.allocate_handle();
  ASSERT_TRUE(doc.block_records.add(taken));
  std::vector<Handle> dims;
  // "*D0" is taken, so the unnamed dimension gets "*D1". The second already names "*D1", which has
  // no record at the start but has one when its turn comes, so it keeps it. "*U0" matches no
  // record and gets the next free name, "*D2".
  for (const char* name : {"", "*D1", "*U0"}) {
    auto d = entities::DimensionAligned::make({0, 0, 0}, {1, 0, 0});
    d.base.block_name = name;
    dims.push_back(doc.add_entity(d));
    for (int i = 0; i < 9000; ++i) doc.add_entity(entities::Line{});
  }
  give_dimensions_their_blocks(doc);
  EXPECT_EQ(dimension_at(doc, dims[0]).base.block_name, "*D1");
  EXPECT_EQ(dimension_at(doc, dims[1]).base.block_name, "*D1");
  EXPECT_EQ(dimension_at(doc, dims[2]).base.block_name, "*D2");
}

}  // namespace
}  // namespace drevanto::io::dwg
