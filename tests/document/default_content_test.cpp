/*
 * Pins down what a newly built CadDocument contains: the handles of its tables, records, header
 * fields and objects, their order, and the numbering of its class list. Each test builds its own
 * document, so none depends on another. The built-in content uses handles up to 0x30, and many of
 * them are held in two places, such as a table and the header, which must agree. Documents from
 * CadDocument::bare serve as the contrast: no records, no objects, and handles given out from
 * 0x10.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/cad_document.hpp"
#include "objects/all.hpp"

namespace drevanto::document::DREVANTO_TEST_FILE_ID {
namespace {

// Lists names and handles in the table's own iteration order, so comparing the result checks the
// order of the records too. The name comes from the record and not from the key it is stored
// under.
template <typename Table>
std::vector<std::pair<std::string, Handle>> records_of(const Table& t) {
  std::vector<std::pair<std::string, Handle>> out;
  for (const auto& [k, r] : t) out.emplace_back(r.name, r.handle);
  return out;
}

using Records = std::vector<std::pair<std::string, Handle>>;

TEST(DefaultContentTest, TablesUnderTheirFixedHandles) {
  const CadDocument doc;
  // One past 0x30, the placeholder object that has the highest built-in handle. The counter and
  // the header seed have to start out equal.
  EXPECT_EQ(doc.next_handle, 0x31u);
  EXPECT_EQ(doc.header.handseed, 0x31u);
  EXPECT_EQ(doc.version, DxfVersion::AC1032);
  EXPECT_EQ(doc.maintenance_version, 0);
  EXPECT_EQ(doc.header.dwgcodepage, "ANSI_1252");
  EXPECT_TRUE(doc.entities.empty());

  // Each table's handle is kept on the table and again in the header. Checking both against the
  // same number catches a change made to only one of them. The sequence leaves out 0x4.
  struct Control {
    const char* table;
    Handle table_handle;
    Handle header_handle;
    Handle want;
  } controls[] = {
      {"block records", doc.block_records.handle, doc.header.block_control_handle, 0x1},
      {"layers", doc.layers.handle, doc.header.layer_control_handle, 0x2},
      {"text styles", doc.text_styles.handle, doc.header.style_control_handle, 0x3},
      {"line types", doc.line_types.handle, doc.header.linetype_control_handle, 0x5},
      {"views", doc.views.handle, doc.header.view_control_handle, 0x6},
      {"ucss", doc.ucss.handle, doc.header.ucs_control_handle, 0x7},
      {"vports", doc.vports.handle, doc.header.vport_control_handle, 0x8},
      {"app ids", doc.app_ids.handle, doc.header.appid_control_handle, 0x9},
      {"dim styles", doc.dim_styles.handle, doc.header.dimstyle_control_handle, 0xA},
      {"vx", doc.vx_table_records.handle, doc.header.vx_control_handle, 0xB},
  };
  for (const auto& c : controls) {
    SCOPED_TRACE(c.table);
    EXPECT_EQ(c.table_handle, c.want);
    EXPECT_EQ(c.header_handle, c.want);
  }

  EXPECT_EQ(records_of(doc.layers), (Records{{"0", 0x10}}));
  EXPECT_EQ(records_of(doc.line_types), (Records{{"Continuous", 0x11}, {"ByLayer", 0x12}, {"ByBlock", 0x13}}));
  EXPECT_EQ(records_of(doc.text_styles), (Records{{"Standard", 0x14}}));
  // Each block record is followed by the handles of its begin and end entities: 0x15 with 0x16 and
  // 0x17, then 0x18 up to 0x1A. That is why the dimension style comes next at 0x1B.
  EXPECT_EQ(records_of(doc.block_records), (Records{{"*Model_Space", 0x15}, {"*Paper_Space", 0x18}}));
  EXPECT_EQ(records_of(doc.dim_styles), (Records{{"Standard", 0x1B}}));
  EXPECT_EQ(records_of(doc.app_ids), (Records{{"ACAD", 0x1C}, {"AcadAnnotative", 0x1D}, {"AcCmTransparency", 0x1E},
                                              {"AcAecLayerStandard", 0x1F}}));
  EXPECT_EQ(records_of(doc.vports), (Records{{"*Active", 0x20}}));
  EXPECT_TRUE(doc.views.empty() && doc.ucss.empty() && doc.vx_table_records.empty());

  const auto* model = doc.model_space();
  // Stops the test here if the block is missing, since the lines below read through the pointer.
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->block_entity_handle, 0x16u);
  EXPECT_EQ(model->block_end_handle, 0x17u);
  EXPECT_EQ(model->layout_handle, 0x2Eu);
  EXPECT_TRUE(model->explodable);
  EXPECT_EQ(doc.paper_space()->block_end_handle, 0x1Au);
  EXPECT_EQ(doc.paper_space()->layout_handle, 0x2Fu);
  // Found with a lower-case name although the record is called "Standard": the lookup ignores
  // case. The style refers to text style 0x14.
  EXPECT_EQ(doc.dim_styles.get("standard")->dimtxsty, 0x14u);

  // Several header fields lead to the same record: the current line type is ByLayer at 0x12, the
  // three dimension line types are ByBlock at 0x13, and both text style fields hold 0x14.
  const auto& h = doc.header;
  struct Field {
    const char* name;
    Handle got;
    Handle want;
  } fields[] = {
      {"clayer", h.clayer_handle, 0x10},           {"continuous", h.continuous_linetype_handle, 0x11},
      {"bylayer", h.bylayer_linetype_handle, 0x12}, {"celtype", h.celtype_handle, 0x12},
      {"byblock", h.byblock_linetype_handle, 0x13}, {"textstyle", h.textstyle_handle, 0x14},
      {"model", h.model_space_block_record_handle, 0x15}, {"paper", h.paper_space_block_record_handle, 0x18},
      {"dimstyle", h.dimstyle_handle, 0x1B},        {"dimtxsty", h.dimtxsty_handle, 0x14},
      {"dimltype", h.dimltype_handle, 0x13},        {"dimltex1", h.dimltex1_handle, 0x13},
      {"dimltex2", h.dimltex2_handle, 0x13},        {"root", h.named_objects_dictionary_handle, 0xC},
      {"group", h.group_dictionary_handle, 0x21},   {"mlinestyle", h.mlinestyle_dictionary_handle, 0x22},
      {"layout", h.layout_dictionary_handle, 0x23}, {"plotsettings", h.plotsettings_dictionary_handle, 0x24},
      {"plotstyle", h.plotstylename_dictionary_handle, 0x25}, {"material", h.material_dictionary_handle, 0x26},
      {"color", h.color_dictionary_handle, 0x27},   {"visualstyle", h.visualstyle_dictionary_handle, 0x28},
      {"cmlstyle", h.cmlstyle_handle, 0x2B},
  };
  for (const auto& f : fields) {
    SCOPED_TRACE(f.name);
    EXPECT_EQ(f.got, f.want);
  }
}

// The expected order is the order of iteration, which is not the order of handles. An object
// stands right behind the dictionary that owns it: 0x2B follows 0x22, the layouts 0x2E and 0x2F
// follow 0x23, and 0x30 follows 0x25. Renumbering or moving a built-in object changes this list.
TEST(DefaultContentTest, ObjectsInOrder) {
  const CadDocument doc;
  using objects::ObjectType;
  const std::vector<std::pair<Handle, ObjectType>> want = {
      {0xC, ObjectType::Dictionary},    {0x21, ObjectType::Dictionary}, {0x22, ObjectType::Dictionary},
      {0x2B, ObjectType::MLineStyle},   {0x29, ObjectType::Dictionary}, {0x2C, ObjectType::MLeaderStyle},
      {0x2A, ObjectType::Dictionary},   {0x2D, ObjectType::TableStyle}, {0x23, ObjectType::Dictionary},
      {0x2E, ObjectType::Layout},       {0x2F, ObjectType::Layout},     {0x24, ObjectType::Dictionary},
      {0x26, ObjectType::Dictionary},   {0x27, ObjectType::Dictionary}, {0x28, ObjectType::Dictionary},
      {0x25, ObjectType::DictionaryWithDefault}, {0x30, ObjectType::Placeholder},
  };
  std::vector<std::pair<Handle, ObjectType>> got;
  for (const auto& [handle, box] : doc.objects) {
    // The key in the store and the handle inside the object must be the same, or a lookup would
    // return an object that names itself differently.
    EXPECT_EQ(handle, box->handle);
    got.emplace_back(handle, box->kind());
  }
  EXPECT_EQ(got, want);

  const auto* root = doc.get_object_as<objects::Dictionary>(0xC);
  ASSERT_NE(root, nullptr);
  // As many entries as there are dictionaries from 0x21 to 0x2A in the list above.
  ASSERT_EQ(root->entries.size(), 10u);
  EXPECT_EQ(root->entries[4].name, "ACAD_PLOTSTYLENAME");
  EXPECT_EQ(root->entries[9].name, "ACAD_TABLESTYLE");
  EXPECT_EQ(root->merge_style, 1);
  // The root has no owner and reports handle 0, which is a value and not an empty result.
  EXPECT_EQ(doc.object_owner(0xC), Handle{0});

  const auto* plot_styles = doc.get_object_as<objects::DictionaryWithDefault>(0x25);
  ASSERT_NE(plot_styles, nullptr);
  // The link runs both ways: the dictionary names 0x30 as its default entry, and 0x30 names the
  // dictionary as its owner.
  EXPECT_EQ(plot_styles->default_entry, 0x30u);
  EXPECT_EQ(doc.object_owner(0x30), Handle{0x25});

  const auto* model = doc.get_object_as<objects::Layout>(0x2E);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->name, "Model");
  // The other end of the link checked in the table test, where block record 0x15 holds layout
  // 0x2E.
  EXPECT_EQ(model->block_record_handle, 0x15u);
  EXPECT_EQ(model->layout_flags, 1);
  const auto* paper = doc.get_object_as<objects::Layout>(0x2F);
  EXPECT_EQ(paper->tab_order, 1);
  EXPECT_EQ(paper->owner, 0x23u);

  const auto* mleader = doc.get_object_as<objects::MLeaderStyle>(0x2C);
  EXPECT_EQ(mleader->text_style_handle, 0x14u);
  // In DXF a line weight of -2 means "by block".
  EXPECT_EQ(mleader->leader_line_weight.dxf_value(), -2);
  const auto* table = doc.get_object_as<objects::TableStyle>(0x2D);
  EXPECT_EQ(table->row_styles[2].text_style_handle, Handle{0x14});
  EXPECT_EQ(doc.get_object_as<objects::MLineStyle>(0x2B)->owner, 0x22u);
}

// A class number is 500 plus the position in the list, so 260 classes run from 500 to 759. Adding
// or removing one in the middle shifts every number behind it.
TEST(DefaultContentTest, ClassList) {
  const CadDocument doc;
  ASSERT_EQ(doc.classes.size(), 260u);
  const char* first[] = {"ACDBDICTIONARYWDFLT", "DICTIONARYVAR", "LAYOUT", "ACDBPLACEHOLDER", "PLOTSETTINGS", "SCALE"};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(first[i]);
    EXPECT_EQ(doc.classes.items()[i].dxf_name, first[i]);
    EXPECT_EQ(doc.classes.items()[i].proxy_flags, 0);
  }
  for (std::size_t i = 0; i < doc.classes.size(); ++i) EXPECT_EQ(doc.classes.items()[i].class_number, 500 + int(i));
  // Position 6 directly follows the six names above, so this class has number 506.
  EXPECT_EQ(doc.classes.items()[6].dxf_name, "MESH");
}

// A bare document gives out 0x10 first, and after each allocation the counter and the header seed
// are both one past the handle returned.
TEST(DefaultContentTest, HandleAllocation) {
  auto doc = CadDocument::bare();
  EXPECT_EQ(doc.allocate_handle(), 0x10u);
  EXPECT_EQ(doc.next_handle, 0x11u);
  EXPECT_EQ(doc.header.handseed, 0x11u);
  // Puts the seed ahead of the counter, which stands at 0x11. The next handle comes from the seed,
  // and the counter catches up to 0x401.
  doc.header.handseed = 0x400;
  EXPECT_EQ(doc.allocate_handle(), 0x400u);
  EXPECT_EQ(doc.next_handle, 0x401u);
  EXPECT_EQ(doc.header.handseed, 0x401u);
  EXPECT_TRUE(doc.objects.empty());
  EXPECT_EQ(doc.table_record_count(), 0u);
}

// The fixed lookups must find records stored with mixed-case names such as "ByLayer" and
// "ByBlock".
TEST(DefaultContentTest, FixedNameLookupsUpperCaseBothSides) {
  CadDocument doc;
  EXPECT_NE(doc.line_type_by_layer(), nullptr);
  EXPECT_NE(doc.line_type_by_block(), nullptr);
  EXPECT_NE(doc.standard_text_style(), nullptr);
  EXPECT_FALSE(doc.has_stale_table_keys());
  // One layer, three line types, one text style, two block records, one dimension style, four
  // application ids and one viewport make 13.
  EXPECT_EQ(doc.table_record_count(), 13u);
}

}  // namespace
}  // namespace drevanto::document
