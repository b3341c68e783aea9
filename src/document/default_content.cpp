// The content every new drawing holds, created in a fixed order: the order fixes the handles.
#include "document/cad_document.hpp"
#include "objects/all.hpp"

namespace drevanto::document {

// Works in three phases: fixed handles for the table controls, allocate_handle for the table
// records, then one reserved block for the dictionaries and their entries. Each handle is copied
// to the header or a local before its record is moved into a table, because later steps refer to
// records by handle. Reordering the allocate_handle calls changes the handles of a new drawing.
void CadDocument::create_defaults() {
  auto& h = header;

  // Table controls and the root dictionary sit below the first free handle.
  block_records.handle = h.block_control_handle = 0x1;
  layers.handle = h.layer_control_handle = 0x2;
  text_styles.handle = h.style_control_handle = 0x3;
  // The fixed handles go from 0x3 to 0x5; 0x4 is given to nothing here.
  line_types.handle = h.linetype_control_handle = 0x5;
  views.handle = h.view_control_handle = 0x6;
  ucss.handle = h.ucs_control_handle = 0x7;
  vports.handle = h.vport_control_handle = 0x8;
  app_ids.handle = h.appid_control_handle = 0x9;
  dim_styles.handle = h.dimstyle_control_handle = 0xA;
  vx_table_records.handle = h.vx_control_handle = 0xB;
  // Only the number is set here; the root dictionary itself is inserted further down, once the
  // handles of its entries are known.
  h.named_objects_dictionary_handle = 0xC;

  // A taken name cannot happen in an empty document; the error is dropped with the record.
  auto layer0 = tables::Layer::layer_0();
  layer0.handle = allocate_handle();
  h.clayer_handle = layer0.handle;
  (void)layers.add(std::move(layer0));

  auto continuous = tables::LineType::continuous();
  continuous.handle = allocate_handle();
  h.continuous_linetype_handle = continuous.handle;
  (void)line_types.add(std::move(continuous));

  auto by_layer = tables::LineType::plain("ByLayer");
  by_layer.handle = allocate_handle();
  // ByLayer is also the current line type, which agrees with the header's default name in celtype.
  h.bylayer_linetype_handle = h.celtype_handle = by_layer.handle;
  (void)line_types.add(std::move(by_layer));

  auto by_block = tables::LineType::plain("ByBlock");
  by_block.handle = allocate_handle();
  // Must be set before the dimension style is built, as the three dimension line types take this
  // handle.
  h.byblock_linetype_handle = by_block.handle;
  (void)line_types.add(std::move(by_block));

  auto standard_text = tables::TextStyle::standard();
  standard_text.handle = allocate_handle();
  // The local copy outlives the moved record and serves the dimension, multileader and table
  // styles below.
  const Handle text_style = h.textstyle_handle = standard_text.handle;
  (void)text_styles.add(std::move(standard_text));

  // Each space block record reserves the handles of its block-begin and block-end entities.
  auto make_space = [&](const char* name) {
    auto br = tables::BlockRecord::named(name);
    // The three allocations run in the order record, block begin, block end. Only the numbers are
    // kept in the record; no entity is created here.
    br.handle = allocate_handle();
    br.block_entity_handle = allocate_handle();
    br.block_end_handle = allocate_handle();
    br.explodable = true;
    br.scale_uniformly = false;
    return br;
  };
  auto model = make_space("*Model_Space");
  h.model_space_block_record_handle = model.handle;
  (void)block_records.add(std::move(model));
  auto paper = make_space("*Paper_Space");
  h.paper_space_block_record_handle = paper.handle;
  (void)block_records.add(std::move(paper));

  auto dim = tables::DimStyle::make();
  dim.handle = allocate_handle();
  dim.dimtxsty = text_style;
  h.dimstyle_handle = dim.handle;
  h.dimtxsty_handle = text_style;
  // Assignment runs from right to left, so all three dimension line types end up as ByBlock.
  h.dimltype_handle = h.dimltex1_handle = h.dimltex2_handle = h.byblock_linetype_handle;
  (void)dim_styles.add(std::move(dim));

  // Handles follow the order of this list, so a new name belongs at the end if the earlier ones
  // are to keep theirs.
  for (const char* name : {"ACAD", "AcadAnnotative", "AcCmTransparency", "AcAecLayerStandard"}) {
    tables::AppId app;
    app.name = name;
    app.handle = allocate_handle();
    (void)app_ids.add(std::move(app));
  }

  auto active = tables::VPort::active();
  active.handle = allocate_handle();
  (void)vports.add(std::move(active));

  // One block of sixteen handles for the standard dictionaries and their entries.
  const Handle base = std::max(next_handle, h.handseed);
  // The base is the larger of the two counters, so the block starts below neither of them. Both
  // then move past it: a base of 0x30 reserves 0x30 to 0x3F and leaves both at 0x40.
  next_handle = h.handseed = base + 16;
  const Handle root = h.named_objects_dictionary_handle;
  // Fixing every offset up front lets a dictionary list an entry, and an object name its owner,
  // before the other one has been inserted.
  const Handle group_dict = h.group_dictionary_handle = base + 0x0;
  const Handle mline_dict = h.mlinestyle_dictionary_handle = base + 0x1;
  const Handle layout_dict = h.layout_dictionary_handle = base + 0x2;
  const Handle plot_dict = h.plotsettings_dictionary_handle = base + 0x3;
  const Handle plotstyle_dict = h.plotstylename_dictionary_handle = base + 0x4;
  const Handle material_dict = h.material_dictionary_handle = base + 0x5;
  const Handle color_dict = h.color_dictionary_handle = base + 0x6;
  const Handle visual_dict = h.visualstyle_dictionary_handle = base + 0x7;
  // The multileader and table style dictionaries have no header field, so the root dictionary's
  // entries are what leads to them.
  const Handle mleader_dict = base + 0x8;
  const Handle table_dict = base + 0x9;
  // This style is also the current multiline style.
  const Handle mline_standard = h.cmlstyle_handle = base + 0xA;
  const Handle mleader_standard = base + 0xB;
  const Handle table_standard = base + 0xC;
  const Handle model_layout = base + 0xD;
  const Handle paper_layout = base + 0xE;
  // This is the last of the sixteen reserved handles. One more fixed object needs a larger
  // reservation above, or its handle would collide with the next one allocated.
  const Handle normal_placeholder = base + 0xF;

  // The block records were moved into the table before the layout handles existed, so they are
  // fetched again by name. Together with block_record_handle in each layout this makes the link
  // two-way.
  if (auto* br = block_records.get_mut("*Model_Space")) br->layout_handle = model_layout;
  if (auto* br = block_records.get_mut("*Paper_Space")) br->layout_handle = paper_layout;

  using objects::Dictionary;
  // The second argument is the owner. The root has none, while the dictionaries below name the
  // root.
  auto root_dict = Dictionary::make(root, kNoHandle);
  root_dict.add_entry("ACAD_GROUP", group_dict);
  root_dict.add_entry("ACAD_MLINESTYLE", mline_dict);
  root_dict.add_entry("ACAD_LAYOUT", layout_dict);
  root_dict.add_entry("ACAD_PLOTSETTINGS", plot_dict);
  root_dict.add_entry("ACAD_PLOTSTYLENAME", plotstyle_dict);
  root_dict.add_entry("ACAD_MATERIAL", material_dict);
  root_dict.add_entry("ACAD_COLOR", color_dict);
  root_dict.add_entry("ACAD_VISUALSTYLE", visual_dict);
  root_dict.add_entry("ACAD_MLEADERSTYLE", mleader_dict);
  root_dict.add_entry("ACAD_TABLESTYLE", table_dict);
  insert_object(std::move(root_dict));

  insert_object(Dictionary::make(group_dict, root));

  auto mlines = Dictionary::make(mline_dict, root);
  mlines.add_entry("Standard", mline_standard);
  insert_object(std::move(mlines));
  auto mline = objects::MLineStyle::standard();
  mline.handle = mline_standard;
  // Owner and dictionary entry describe the same link from both ends and have to agree; the other
  // entries below follow the same pattern.
  mline.owner = mline_dict;
  insert_object(std::move(mline));

  auto mleaders = Dictionary::make(mleader_dict, root);
  mleaders.add_entry("Standard", mleader_standard);
  insert_object(std::move(mleaders));
  objects::MLeaderStyle mleader;
  mleader.name = "Standard";
  mleader.handle = mleader_standard;
  mleader.owner = mleader_dict;
  mleader.text_style_handle = text_style;
  insert_object(std::move(mleader));

  auto table_styles = Dictionary::make(table_dict, root);
  table_styles.add_entry("Standard", table_standard);
  insert_object(std::move(table_styles));
  auto table_style = objects::TableStyle::make("Standard");
  table_style.handle = table_standard;
  table_style.owner = table_dict;
  // Takes the text style both by name and by handle, so the two arguments must mean the same
  // record.
  table_style.set_all_text_styles("Standard", text_style);
  insert_object(std::move(table_style));

  auto layouts = Dictionary::make(layout_dict, root);
  layouts.add_entry("Model", model_layout);
  layouts.add_entry("Layout1", paper_layout);
  insert_object(std::move(layouts));
  // Each layout is owned by the layout dictionary, and the handle passed in must be the one
  // already listed there under the same name.
  auto make_layout = [&](const char* name, Handle handle, Handle block, std::int16_t flags, std::int16_t tab) {
    auto l = objects::Layout::make(name);
    l.handle = handle;
    l.owner = layout_dict;
    l.block_record_handle = block;
    l.layout_flags = flags;
    l.tab_order = tab;
    insert_object(std::move(l));
  };
  // Tab orders 0 and 1 put Model before Layout1. The block handles come from the header, where
  // they were stored when the space records were made.
  make_layout("Model", model_layout, h.model_space_block_record_handle, 1, 0);
  make_layout("Layout1", paper_layout, h.paper_space_block_record_handle, 0, 1);

  // These four start out empty, like the group dictionary, but must exist because the root already
  // lists their handles.
  for (Handle d : {plot_dict, material_dict, color_dict, visual_dict}) insert_object(Dictionary::make(d, root));

  auto plot_styles = objects::DictionaryWithDefault::make(plotstyle_dict, root);
  plot_styles.add_entry("Normal", normal_placeholder);
  // The placeholder is both the "Normal" entry and the fallback for names the dictionary does not
  // list.
  plot_styles.default_entry = normal_placeholder;
  insert_object(std::move(plot_styles));
  objects::Placeholder normal;
  normal.handle = normal_placeholder;
  normal.owner = plotstyle_dict;
  insert_object(std::move(normal));

  using classes::DxfClass;
  classes.add_or_update(DxfClass::make("ACDBDICTIONARYWDFLT", "AcDbDictionaryWithDefault"));
  classes.add_or_update(DxfClass::make("DICTIONARYVAR", "AcDbDictionaryVar"));
  classes.add_or_update(DxfClass::make("LAYOUT", "AcDbLayout"));
  classes.add_or_update(DxfClass::make("ACDBPLACEHOLDER", "AcDbPlaceHolder"));
  classes.add_or_update(DxfClass::make("PLOTSETTINGS", "AcDbPlotSettings"));
  classes.add_or_update(DxfClass::make("SCALE", "AcDbScale"));
  classes.update_defaults();
}

}  // namespace drevanto::document
