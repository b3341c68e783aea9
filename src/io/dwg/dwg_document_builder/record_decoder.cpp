/*
 * Decodes one DWG record, whose handle and type code are already known, into a DecodedChunk.
 * decode_record is the entry: it sorts the record into entity or object, reads the common data and
 * then hands the stream, now at the record's own body, to the entity arms or to decode_object.
 * What no arm recognises goes on to the routes that work by class name. Faults are recorded on the
 * stream and end the decoding early, so callers test the stream as well as the chunk. For releases
 * 13 and 14, FiledBitsLog wraps the body decoding so that a class-based record also keeps its own
 * bits.
 */
#include <algorithm>
#include <memory>
#include <string>

#include "classes/dxf_class.hpp"
#include "io/dwg/dwg_document_builder/build_state.hpp"
#include "io/dwg/dwg_document_builder/entity_arms.hpp"
#include "io/dwg/dwg_document_builder/entity_arms_route.hpp"
#include "io/dwg/dwg_document_builder/object_class_route.hpp"
#include "io/dwg/dwg_document_builder/remaining_bits.hpp"
#include "io/dwg/dwg_document_builder/standard_objects.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/payload_bits.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/objects/block_visibility.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/objects/dictionary_reader.hpp"
#include "objects/associative.hpp"
#include "objects/dynamic_block.hpp"
#include "objects/dictionary.hpp"
#include "objects/small_objects.hpp"

namespace drevanto::io::dwg {

// Class numbers, above 499, are entities when the class list says so. The test is signed, so a
// negative code passes it by and is judged as unsigned below: -28 becomes 0xFFE4, the lowest of
// the own entity codes. 42 is left out of the fixed ranges because it is the dictionary, which
// decode_object handles.
bool is_entity_type_code(std::int16_t type_code, const ClassMaps& classes) {
  if (type_code > 499) return !classes.entity_class_numbers.empty() && classes.entity_class_numbers.contains(type_code);
  const auto u = static_cast<std::uint16_t>(type_code);
  return (u >= 1 && u <= 41) || (u >= 43 && u <= 47) || u == 74 || u == 77 || u == 78 || u == 498 || u >= 0xFFE4;
}

namespace {

// The DWG line-weight index: 0..23 the standard weights, 28/29 by layer, 30 by block, else default.
LineWeight line_weight_from_index(std::uint8_t index) {
  // The bounds test comes first and guards the table lookup; an index that matches none of the
  // tests ends as the default weight.
  if (index < kDwgLineWeights.size()) return LineWeight::value(kDwgLineWeights[index]);
  if (index == 28 || index == 29) return LineWeight::by_layer();
  if (index == 30) return LineWeight::by_block();
  return LineWeight::default_weight();
}

// Returns a reference into the map or to the fallback itself, so the result lives no longer than
// those do. A null map and an unlisted handle both give the fallback.
const SharedName& name_or(const std::unordered_map<Handle, SharedName>* map, Handle h, const SharedName& fallback) {
  if (map != nullptr)
    if (auto it = map->find(h); it != map->end()) return it->second;
  return fallback;
}

const SharedName& by_block_linetype() {
  // Built once on first use and kept for the whole run, so handing out a reference is sound.
  static const SharedName kName = SharedName::lasting("ByBlock");
  return kName;
}
const SharedName& continuous_linetype() {
  static const SharedName kName = SharedName::lasting("Continuous");
  return kName;
}

}  // namespace

// Gives the chunk its own copy of a name, built from the text instead of sharing the source.
// Copies are found by the address of the source text, not by its content: equal texts at two
// addresses take two slots. The source names must therefore stay alive and unchanged while the
// chunk uses this cache, or a reused address would bring back the wrong name.
const SharedName& ChunkNames::copy_of(const SharedName& name) {
  if (name.empty()) return name;
  for (std::size_t i = 0; i < size_; ++i)
    if (texts_[i] == name.data()) return copies_[i];
  // Once the slots are full the caller gets the source name itself: still the right text, but not
  // a copy of the chunk's own.
  if (size_ == kMost) return name;
  texts_[size_] = name.data();
  copies_[size_] = SharedName(name.view());
  return copies_[size_++];
}

// Builds the common part of an entity and takes the reactors and extended data out of `data`, so
// code that runs later finds those two empty there and must read them from the result.
entities::EntityCommon entity_common_from_data(Handle handle, DwgEntityCommonData& data,
                                               const DwgMergedReader& stream, DecodedChunk& chunk,
                                               const TableNames* names, bool keep_record) {
  entities::EntityCommon c;
  c.handle = handle;
  // Entities in paper or model space take the chunk's block for that space as owner; the owner
  // handle read from the record counts just for the other modes.
  switch (data.entity_mode) {
    case entities::kSpacePaper: c.owner = chunk.paper_space_block; break;
    case entities::kSpaceModel: c.owner = chunk.model_space_block; break;
    default: c.owner = data.owner_handle; break;
  }
  c.set_layer_handle(handle_if_set(data.layer_handle));
  // Without name tables, or with a layer handle they do not list, the entity lands on layer zero
  // instead of having an empty layer name.
  c.layer = chunk.names.copy_of(name_or(names ? &names->layer_names : nullptr, data.layer_handle, entities::layer_zero()));
  c.set_linetype_handle(handle_if_set(data.linetype_handle));
  // The handle is looked up for flag 3 alone; 1 and 2 are fixed names, and other values leave the
  // linetype as EntityCommon starts it.
  switch (data.linetype_flags) {
    case 1: c.linetype = by_block_linetype(); break;
    case 2: c.linetype = continuous_linetype(); break;
    case 3:
      // The `{}` fallback is a temporary that lasts to the end of this statement. An unlisted
      // handle passes it through copy_of by reference, so the assignment has to happen here; a
      // reference kept for later would dangle.
      c.linetype = chunk.names.copy_of(name_or(names ? &names->linetype_names : nullptr, data.linetype_handle, {}));
      break;
    default: break;
  }
  c.color = data.color;
  c.transparency = data.transparency;
  c.linetype_scale = data.linetype_scale;
  c.invisible = data.invisible;
  // Releases 13 and 14 store no line weight: the entity follows its layer.
  c.line_weight = stream.main().dwg_version() <= DwgVersion::AC12 ? LineWeight::by_layer()
                                                               : line_weight_from_index(data.line_weight);
  c.set_xdictionary_handle(data.xdictionary_handle);
  // Moved, not copied: no arm reads them from the data as read.
  c.set_reactors(std::move(data.reactors));
  if (!data.common.extended_data.empty()) {
    auto& chunks = c.xdata_mut().raw_chunks;
    chunks.reserve(data.common.extended_data.size());
    for (EedChunk& chunk_data : data.common.extended_data)
      chunks.push_back({chunk_data.application_handle, std::move(chunk_data.data)});
    // The loop has moved the bytes out of each chunk; clearing the list keeps later code from
    // taking the hollow entries for real ones.
    data.common.extended_data.clear();
  }
  c.material_flags = data.material_flags;
  c.plot_style_flags = data.plot_style_flags;
  c.shadow_flags = data.shadow_flags;
  const entities::EntityStyleRefs refs{data.book_color_handle,        data.full_visual_style_handle,
                                       data.face_visual_style_handle, data.edge_visual_style_handle,
                                       data.material_handle,          data.plot_style_handle};
  if (!refs.empty()) c.style_references_mut() = refs;
  if (data.graphics) c.proxy_graphics_mut() = data.graphics;
  c.space_given = 1;
  c.space = data.entity_mode;
  c.has_ds_data = data.has_ds_data;
  if (keep_record) {
    auto raw = std::make_shared<entities::RawRecord>();
    raw->data = stream.raw_merged_data();
    // A negative bit count is raised to 0 before the cast, since -1 would turn into
    // 18446744073709551615 as an unsigned value.
    raw->framing_value = static_cast<std::uint64_t>(std::max<std::int64_t>(stream.declared_handle_bits(), 0));
    raw->version = chunk.dxf_version;
    c.raw_record = std::move(raw);
  }
  return c;
}

namespace {

// Copies from the common data, which is const here and has already fed the chunk's side maps in
// decode_record.
void fill_object_common(objects::Object& o, Handle handle, const DwgObjectCommonData& common) {
  o.handle = handle;
  o.owner = common.owner_handle;
  o.reactors = common.reactors;
  o.xdictionary_handle = common.xdictionary_handle;
}

// Handle and owner only: the record's reactors and extension dictionary stay in the chunk's side
// maps, which the commit and the writer consult for these kinds.
void fill_object_identity(objects::Object& o, Handle handle, const DwgObjectCommonData& common) {
  o.handle = handle;
  o.owner = common.owner_handle;
}

// A handle met twice keeps the later object but its first place in the order, so object_order
// lists each handle once.
void put_object(DecodedChunk& chunk, Handle handle, objects::ObjectBox box) {
  auto [it, inserted] = chunk.objects.insert_or_assign(handle, std::move(box));
  if (inserted) chunk.object_order.push_back(handle);
}

// The record's bytes as they are, under the DXF name of its fixed type code.
void keep_unread_object_raw(const DecodeContext& ctx, Handle handle, std::int16_t type_code, const DwgMergedReader& stream,
                            DecodedChunk& chunk, const DwgObjectCommonData& common) {
  objects::StoredRecordObject o;
  o.dxf_name = type_code == standard_object_codes::kVbaProject ? std::string("VBA_PROJECT")
                                                                : "DWG_TYPE_" + std::to_string(type_code);
  if (ctx.keep_entity_records) {
    auto raw = std::make_shared<entities::RawRecord>();
    raw->data = stream.raw_merged_data();
    raw->framing_value = static_cast<std::uint64_t>(std::max<std::int64_t>(0, stream.declared_handle_bits()));
    raw->version = ctx.dxf_version;
    o.raw_record = std::move(raw);
  }
  o.dxf_version = ctx.dxf_version;
  o.handle = handle;
  o.owner = common.owner_handle;
  // The message is built from the object's name, so it must come before the object is moved into
  // the chunk.
  chunk.failures.push_back({o.dxf_name.str() + " at handle " + hex_upper(handle) + " has no layout in this release; kept raw",
                            "record-kept-raw", handle, 0, type_code, false});
  put_object(chunk, handle, std::move(o));
}

std::vector<objects::DictionaryEntry> to_entries(std::vector<DictionaryEntryData> in) {
  std::vector<objects::DictionaryEntry> out;
  out.reserve(in.size());
  for (auto& e : in) out.push_back({std::move(e.name), e.handle});
  return out;
}

void decode_object(const DecodeContext& ctx, Handle handle, std::uint16_t raw_type, std::int16_t type_code,
                   DwgMergedReader& stream, DecodedChunk& chunk, const DwgObjectCommonData& common) {
  // A record that stores an own code itself names no kind by it: like any code without an arm it
  // goes by its class's name, and is kept raw when the class list has none.
  if (raw_type >= standard_object_codes::kFirstOwnCode && raw_type <= standard_object_codes::kLastOwnCode) {
    decode_class_object(ctx, handle, raw_type, type_code, stream, chunk, common);
    return;
  }
  // The arm is chosen by type_code, which may be the own code that a class number maps to, while
  // raw_type stays the number the record stores. Both are passed on because the class-name route
  // needs the stored one.
  switch (static_cast<std::uint16_t>(type_code)) {
    case 42: {
      auto data = read_dictionary(stream, ctx.reader->dwg_version());
      objects::Dictionary d;
      fill_object_identity(d, handle, common);
      d.entries = to_entries(std::move(data.entries));
      d.merge_style = static_cast<std::uint8_t>(data.cloning_flag);
      d.hard_owner = data.hard_owner;
      put_object(chunk, handle, std::move(d));
      return;
    }
    case 120: {
      auto data = read_dictionary_with_default(stream);
      objects::DictionaryWithDefault d;
      fill_object_identity(d, handle, common);
      d.entries = to_entries(std::move(data.entries));
      d.merge_style = static_cast<std::uint8_t>(data.cloning_flag);
      d.hard_owner = data.hard_owner;
      d.default_entry = data.default_handle;
      put_object(chunk, handle, std::move(d));
      return;
    }
    case 121: {
      auto data = read_dictionary_variable(stream);
      objects::DictionaryVariable v;
      fill_object_identity(v, handle, common);
      v.value = std::move(data.value);
      v.schema = data.schema;
      put_object(chunk, handle, std::move(v));
      return;
    }
    case 132: {  // BLOCKVISIBILITYPARAMETER, the program's own code for the class
      objects::BlockVisibilityParameter p = read_block_visibility_parameter(stream);
      p.handle = handle;
      p.owner = common.owner_handle;
      put_object(chunk, handle, std::move(p));
      return;
    }
    case 133: {  // ACDB_BLOCKREPRESENTATION_DATA
      objects::BlockFlagsAndBlock body;
      body.flags = stream.read_bit_short();
      body.block = stream.read_handle();
      // The block handle is also put in a map of its own, keyed by the representation's handle, so
      // it can be found without opening the object. As in put_object, a repeated handle keeps the
      // later value.
      chunk.block_representations.insert_or_assign(handle, body.block);
      auto o = objects::DynamicBlockData::make("ACDB_BLOCKREPRESENTATION_DATA", "AcDbBlockRepresentationData");
      fill_object_common(o, handle, common);
      o.data = objects::DynamicBlockPayload::of(objects::DynamicBlockKind::FlagsAndBlock, body);
      put_object(chunk, handle, std::move(o));
      return;
    }
    case 80: {
      objects::Placeholder p;
      fill_object_identity(p, handle, common);
      put_object(chunk, handle, std::move(p));
      return;
    }
    default: {
      StandardObjectContext sctx;
      sctx.handle = handle;
      sctx.owner = common.owner_handle;
      sctx.xdictionary = common.xdictionary_handle;
      sctx.reactors = common.reactors;
      sctx.family = ctx.reader->dwg_version();
      sctx.release = ctx.dxf_version;
      // The context borrows the addresses of these tables, so they must outlive the decode call
      // below. Without names the members stay as the context starts them.
      if (ctx.names != nullptr) {
        sctx.view_names = &ctx.names->view_names;
        sctx.linetype_names = &ctx.names->linetype_names;
        sctx.text_style_names = &ctx.names->text_style_names;
        sctx.custom_linetype_names = ctx.names->custom_linetype_names;
      }
      // There are three outcomes: no result means no arm knows the code, and the class-name route
      // takes over; a result without an object means the record is known but has no layout here; a
      // result with an object is stored.
      if (auto result = decode_standard_object(type_code, stream, sctx)) {
        // After a stream fault the half-read object is dropped, and the error stays on the stream
        // for the caller.
        if (stream.any_error()) return;
        if (!result->object) {
          // A body the release has no layout for (a VBA project before release 2000): kept raw, not
          // dropped, and named.
          keep_unread_object_raw(ctx, handle, type_code, stream, chunk, common);
          return;
        }
        // A note does not reject the record: the object is still stored below, and the note
        // reports that it was cut.
        if (result->note)
          chunk.failures.push_back({std::move(*result->note), "record-cut-at-cap", handle, 0, type_code, false});
        put_object(chunk, handle, std::move(result->object));
        return;
      }
      // Every other code goes by its class's name (a fixed code without an arm has none); that
      // route keeps what it does not know raw.
      decode_class_object(ctx, handle, raw_type, type_code, stream, chunk, common);
      return;
    }
  }
}

// Releases 13 and 14 know few of the class-based kinds: a file of those releases carries the
// others as proxies of the bits the CAD program files them in, which are the drawing's but for
// the NUL ending each text.
bool files_bits(const DecodeContext& ctx, std::uint16_t raw_type) {
  // Tests the stored number, not type_code, because a class number may already have been mapped to
  // an own code that lies outside the class range.
  return ctx.dxf_version >= DxfVersion::AC1012 && ctx.dxf_version <= DxfVersion::AC1014 &&
         raw_type >= static_cast<std::uint16_t>(classes::kFirstClassNumber);
}

// The texts a record's decoding reads, logged from where its own bits start.
class FiledBitsLog {
 public:
  // Create it after the common data is read and before the body is. The copy of the stream stays
  // at the body's first bit while the original reads on, and it is taken before the log is set.
  // The stream then holds a pointer to texts_, so this object must stay where it is until stop is
  // called.
  explicit FiledBitsLog(DwgMergedReader& stream)
      : rest_(stream), start_(static_cast<std::uint64_t>(stream.main().position_in_bits())) {
    stream.main().set_text_log(&texts_);
  }
  void stop(DwgMergedReader& stream) { stream.main().set_text_log(nullptr); }

  // The record's bits without the texts' NULs; none when they cannot be rebuilt.
  std::shared_ptr<const objects::ProxyBody> filed_bits(const DecodeContext& ctx, Handle handle, std::uint16_t raw_type) {
    // Call this once, after stop: it reads through the saved stream, rewrites the logged positions
    // and gives the list away.
    auto filed = std::make_shared<objects::ProxyBody>(
        proxy_body_of_rest(rest_, handle, raw_type, ctx.dxf_version, ctx.maintenance_version));
    std::vector<std::uint8_t> bytes = filed->data().data();
    std::uint32_t bits = filed->data().bit_count;
    // Logged positions count from the start of the main stream, while the filed bits start at the
    // body. With a start of 400, a text at 460 becomes 60; one at 390 lies before the body, is
    // marked with UINT64_MAX and is erased on the next line.
    for (std::uint64_t& t : texts_) t = t >= start_ ? t - start_ : UINT64_MAX;
    std::erase(texts_, UINT64_MAX);
    if (!drop_text_terminators(bytes, bits, std::move(texts_))) return nullptr;
    filed->set_data({bytes, bits, true});
    return filed;
  }

 private:
  DwgMergedReader rest_;
  std::uint64_t start_;
  std::vector<std::uint64_t> texts_;
};

}  // namespace

void decode_record(const DecodeContext& ctx, Handle handle, std::uint16_t raw_type, std::int16_t type_code,
                   DwgMergedReader& stream, DecodedChunk& chunk) {
  // Own codes are what the class list maps class numbers to; a record that stores one is damaged
  // and must not reach the arm of a kind it never named.
  if (raw_type >= own_entity_codes::kFirstOwnCode) {
    stream.main().record_error("DWG record stores type code " + std::to_string(raw_type) +
                               ", which is no DWG type code");
    return;
  }
  const bool entity = is_entity_type_code(type_code, *ctx.classes);
  // These fixed codes are the symbol table controls and their entries; they leave nothing in the
  // chunk and raise no error here.
  if (!entity && type_code >= 48 && type_code <= 71) return;
  const DwgObjectReader& reader = *ctx.reader;
  if (entity) {
    auto common = reader.read_common_entity_data(stream, static_cast<std::uint16_t>(type_code));
    // A mismatch is recorded only when the stream has no error yet, so the first cause is not
    // covered by one that follows from it.
    if (common.common.handle != handle && !stream.main().has_error())
      stream.main().record_error("DWG entity handle disagrees with handle map");
    if (stream.any_error()) return;
    // Up to release 2000, entities are chained by handle, and a record without a link is followed
    // by the next handle: 0x1F links to 0x20. The highest handle links to itself, as adding 1
    // would wrap to 0.
    if (reader.dwg_version() <= DwgVersion::AC15)
      chunk.next_entity_links[handle] =
          common.next_entity_handle ? *common.next_entity_handle : (handle == UINT64_MAX ? handle : handle + 1);
    EntityArmInput in{ctx, stream, common,
                      entity_common_from_data(handle, common, stream, chunk, ctx.names, ctx.keep_entity_records),
                      handle, type_code, raw_type, chunk};
    std::optional<FiledBitsLog> log;
    if (files_bits(ctx, raw_type)) log.emplace(stream);
    // The count taken here shows afterwards whether the arms added exactly one entity. Filed bits
    // describe a single record, so they are attached just when that one entity also has this
    // record's handle.
    const std::size_t before = chunk.entities.size();
    // The arms are tried in this order, and the first that returns true ends the search.
    const bool decoded = decode_basic_entity_arm(in) || decode_complex_entity_arm(in) || decode_frame_entity_arm(in) ||
                         decode_acis_entity_arm(in) || decode_proxy_entity_arm(in) || decode_own_code_entity_arm(in) ||
                         decode_extended_class_entity_arm(in) || decode_raster_mesh_entity_arm(in);
    if (log) {
      // This comes before every return below: the log is local to this call, and the stream would
      // otherwise keep a pointer to a list that is gone. It also keeps the class-name route out of
      // the log.
      log->stop(stream);
      if (decoded && !stream.any_error() && chunk.entities.size() == before + 1 && chunk.entities.back() &&
          chunk.entities.back()->common().handle == handle)
        entities::make_writable(chunk.entities.back()).common_mut().filed_bits = log->filed_bits(ctx, handle, raw_type);
    }
    if (decoded) return;
    // Own codes without an arm yet are counted; class numbers and code 9 take the class-name route,
    // which keeps whatever it does not recognise as raw data.
    if (static_cast<std::uint16_t>(type_code) >= own_entity_codes::kFirstOwnCode) {
      chunk.not_yet_built.emplace_back(handle, type_code);
      return;
    }
    decode_class_name_route(in);
    return;
  }
  const auto common = reader.read_common_non_entity_data(stream, static_cast<std::uint16_t>(type_code));
  if (common.common.handle != handle && !stream.main().has_error())
    stream.main().record_error("DWG object handle disagrees with handle map");
  if (stream.any_error()) return;
  // The side maps from here on are filled before the body is decoded, so they can hold entries for
  // a handle that ends up with no object.
  if (common.has_ds_data) chunk.objects_with_binary_data.insert(handle);
  if (!common.common.extended_data.empty()) {
    document::RawXDataChunks raw;
    raw.reserve(common.common.extended_data.size());
    for (const auto& c : common.common.extended_data) raw.emplace_back(c.application_handle, c.data);
    chunk.object_extended_data[handle] = std::move(raw);
  }
  if (common.xdictionary_handle) chunk.object_xdictionaries[handle] = *common.xdictionary_handle;
  if (!common.reactors.empty()) chunk.object_reactors[handle] = common.reactors;
  if (!files_bits(ctx, raw_type)) {
    decode_object(ctx, handle, raw_type, type_code, stream, chunk, common);
    return;
  }
  FiledBitsLog log(stream);
  decode_object(ctx, handle, raw_type, type_code, stream, chunk, common);
  log.stop(stream);
  const auto it = chunk.objects.find(handle);
  // The object may be missing although decoding ran, as not every path stores one; filed bits need
  // an object to hold them and a body read without fault.
  if (stream.any_error() || it == chunk.objects.end() || !it->second) return;
  it->second->filed_bits = log.filed_bits(ctx, handle, raw_type);
}

}  // namespace drevanto::io::dwg
