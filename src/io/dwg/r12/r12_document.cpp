#include "io/dwg/r12/r12_document.hpp"

#include <algorithm>
#include <memory>
#include <vector>

#include "io/dwg/r12/r12_decoder.hpp"
#include "io/dxf/code_page/text_escapes.hpp"
#include "io/dxf/reader/dxf_reader.hpp"
#include "io/dxf/reader/stream_reader.hpp"

namespace drevanto::io::dwg::r12 {

namespace {

using io::dxf::reader::DxfCodePair;
using io::dxf::reader::DxfStreamContext;

// The decoded pairs as a DXF stream. Values are handed over as they are, so no value (a line
// feed, a caret, a hostile text) can ever become further pairs.
class PairListStream final : public io::dxf::reader::DxfStreamReader {
 public:
  explicit PairListStream(std::vector<R12Pair> pairs) : pairs_(std::move(pairs)) {}

  Result<std::optional<DxfCodePair>> read_pair() override {
    if (pushed_) {
      std::optional<DxfCodePair> p = std::move(pushed_);
      pushed_.reset();
      return p;
    }
    if (next_ >= pairs_.size()) return std::optional<DxfCodePair>{};
    R12Pair& src = pairs_[next_++];
    // The escapes a DXF text reader decodes in every value, texts of entities included.
    if (src.value.find("\\M+") != std::string::npos) src.value = io::dxf::decode_mif_escapes(src.value);
    if (src.value.find("\\U+") != std::string::npos) src.value = io::dxf::decode_cif_escapes(src.value);
    DxfCodePair pair = DxfCodePair::make(src.code, std::move(src.value));
    io::dxf::reader::update_stream_context(context_, pair);
    return std::optional<DxfCodePair>(std::move(pair));
  }
  Result<std::optional<std::int32_t>> peek_code() override {
    if (pushed_) return std::optional<std::int32_t>(pushed_->code);
    if (next_ >= pairs_.size()) return std::optional<std::int32_t>{};
    return std::optional<std::int32_t>(pairs_[next_].code);
  }
  void push_back(DxfCodePair pair) override { pushed_ = std::move(pair); }
  // The values are consumed as they are read: the list is read once.
  Result<void> reset() override { return Unexpected(DxfError::not_implemented("pair list stream cannot rewind")); }
  void set_encoding(std::optional<io::dxf::LegacyEncoding>) override {}
  DxfStreamContext diagnostic_context() const override { return context_; }
  // Each pair left stands for at least its two lines.
  std::uint64_t remaining_bytes() const override { return static_cast<std::uint64_t>(pairs_.size() - next_) * 4; }

 private:
  std::vector<R12Pair> pairs_;
  std::size_t next_ = 0;
  std::optional<DxfCodePair> pushed_;
  DxfStreamContext context_;
};

// The header names its current layer, linetype and styles by table index: their names are the
// records' as stored. An index naming no record keeps the default name, with a note.
void name_current_records(document::HeaderVariables& h, const R12Header& header, const R12TableNames& names,
                          std::vector<std::string>& notes) {
  const auto take = [&](std::string_view variable, const std::vector<std::string>& list, std::int16_t index,
                        std::string& name) {
    if (index >= 0 && static_cast<std::size_t>(index) < list.size() && !list[static_cast<std::size_t>(index)].empty()) {
      name = list[static_cast<std::size_t>(index)];
      return;
    }
    notes.push_back("Release-12 header: " + std::string(variable) + " names no table record (index " + std::to_string(index) + "); \"" +
                    name + "\" is written instead");
  };
  take("$CLAYER", names.layers, header.table_indexes[0], h.clayer);
  take("$TEXTSTYLE", names.text_styles, header.table_indexes[1], h.textstyle);
  if (auto linetype = resolve_linetype_index(names.linetypes, header.table_indexes[2]))
    h.celtype = std::move(*linetype);
  else
    take("$CELTYPE", {}, header.table_indexes[2], h.celtype);
  // -1: no named style is current; the default stands.
  if (header.dimstyle_index != -1) take("$DIMSTYLE", names.dim_styles, header.dimstyle_index, h.dimstyle);
}

// The drawing's own variables take the header's place; the handles the read document is built on
// (table controls, dictionaries, space records, default line types) stay those of the document,
// and the seed stays past every handle in use.
void install_header(document::CadDocument& doc, document::HeaderVariables drawing) {
  const document::HeaderVariables& built = doc.header;
  const auto handle_of = [](const auto& table, const std::string& name, Handle fallback) {
    const auto* record = table.get(name);
    return record != nullptr ? record->handle : fallback;
  };
  drawing.clayer_handle = handle_of(doc.layers, drawing.clayer, built.clayer_handle);
  drawing.textstyle_handle = handle_of(doc.text_styles, drawing.textstyle, built.textstyle_handle);
  drawing.celtype_handle = handle_of(doc.line_types, drawing.celtype, built.celtype_handle);
  drawing.dimstyle_handle = handle_of(doc.dim_styles, drawing.dimstyle, built.dimstyle_handle);
  drawing.cmlstyle_handle = built.cmlstyle_handle;
  drawing.cmaterial_handle = built.cmaterial_handle;
  drawing.dimtxsty_handle = built.dimtxsty_handle;
  drawing.dimltype_handle = built.dimltype_handle;
  drawing.dimltex1_handle = built.dimltex1_handle;
  drawing.dimltex2_handle = built.dimltex2_handle;
  drawing.block_control_handle = built.block_control_handle;
  drawing.layer_control_handle = built.layer_control_handle;
  drawing.style_control_handle = built.style_control_handle;
  drawing.linetype_control_handle = built.linetype_control_handle;
  drawing.view_control_handle = built.view_control_handle;
  drawing.ucs_control_handle = built.ucs_control_handle;
  drawing.vport_control_handle = built.vport_control_handle;
  drawing.appid_control_handle = built.appid_control_handle;
  drawing.dimstyle_control_handle = built.dimstyle_control_handle;
  drawing.vx_control_handle = built.vx_control_handle;
  drawing.current_viewport_entity_handle = built.current_viewport_entity_handle;
  drawing.named_objects_dictionary_handle = built.named_objects_dictionary_handle;
  drawing.group_dictionary_handle = built.group_dictionary_handle;
  drawing.mlinestyle_dictionary_handle = built.mlinestyle_dictionary_handle;
  drawing.layout_dictionary_handle = built.layout_dictionary_handle;
  drawing.plotsettings_dictionary_handle = built.plotsettings_dictionary_handle;
  drawing.plotstylename_dictionary_handle = built.plotstylename_dictionary_handle;
  drawing.material_dictionary_handle = built.material_dictionary_handle;
  drawing.color_dictionary_handle = built.color_dictionary_handle;
  drawing.visualstyle_dictionary_handle = built.visualstyle_dictionary_handle;
  drawing.model_space_block_record_handle = built.model_space_block_record_handle;
  drawing.paper_space_block_record_handle = built.paper_space_block_record_handle;
  drawing.bylayer_linetype_handle = built.bylayer_linetype_handle;
  drawing.byblock_linetype_handle = built.byblock_linetype_handle;
  drawing.continuous_linetype_handle = built.continuous_linetype_handle;
  drawing.handseed = std::max(drawing.handseed, built.handseed);
  doc.header = std::move(drawing);
  doc.refresh_next_handle();
}

}  // namespace

Result<document::CadDocument> read_document(std::span<const std::uint8_t> file) {
  auto drawing = decode_drawing(file);
  if (!drawing) return Unexpected(drawing.error());
  auto doc = read_decoded(std::move(*drawing));
  // The file header's format byte; the decoder has checked the header is there.
  if (doc && file.size() > 0x0B) doc->source_format_flag = file[0x0B];
  return doc;
}

Result<document::CadDocument> read_decoded(R12Drawing drawing) {
  std::vector<R12Pair> pairs = synthesize_pairs(drawing);
  std::uint64_t text_size = 0;
  for (const R12Pair& p : pairs) text_size += p.value.size() + 8;

  auto stream = std::make_unique<io::dxf::reader::XDataRecorder>(std::make_unique<PairListStream>(std::move(pairs)));
  io::dxf::reader::DxfReader reader(std::move(stream), text_size);
  auto outcome = std::move(reader).read_with_stats();
  if (!outcome) return Unexpected(outcome.error());

  document::CadDocument doc = std::move(outcome->document);
  name_current_records(drawing.header.variables, drawing.header, collect_table_names(drawing.tables), drawing.notes);
  for (std::string& note : drawing.notes) doc.notifications.push(NotificationKind::Error, std::move(note));
  install_header(doc, std::move(drawing.header.variables));
  doc.version = DxfVersion::AC1009;
  doc.source_version = DxfVersion::AC1009;
  return doc;
}

}  // namespace drevanto::io::dwg::r12
