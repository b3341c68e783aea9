#pragma once
#include <array>
#include <concepts>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "classes/dxf_class.hpp"
#include "document/header_variables.hpp"
#include "entities/entity.hpp"
#include "notification/notification.hpp"
#include "objects/block_visibility.hpp"
#include "objects/field_def.hpp"
#include "objects/object.hpp"
#include "objects/view_styles.hpp"
#include "objects/xrecord.hpp"
#include "tables/records.hpp"
#include "tables/symbol_table.hpp"
#include "types/dxf_version.hpp"
#include "types/handle.hpp"
#include "types/handle_table.hpp"
#include "types/ordered_map.hpp"
#include "xdata/extended_data.hpp"

namespace drevanto::document {

using EntityPtr = std::shared_ptr<entities::Entity>;

// The DWG file's summary information (all empty in a new document).
struct SummaryInfo {
  std::string title;
  std::string subject;
  std::string author;
  std::string keywords;
  std::string comments;
  std::string last_saved_by;
  std::string revision_number;
  std::string hyperlink_base;
  std::vector<std::pair<std::string, std::string>> custom_properties;
};

enum class PreviewKind : std::uint8_t { Bmp, Wmf, Png };

// The side-map forms of the DGN line-style objects: what the record names, kept by handle.
struct DgnLsDefinition {
  std::string name;
  Handle handle = kNoHandle;
  Handle root_component = kNoHandle;  // the component the definition names
  friend bool operator==(const DgnLsDefinition&, const DgnLsDefinition&) = default;
};
struct DgnLsComponent {
  std::vector<Handle> references;  // the handles the component's data refers to, in order
  std::string name;
  Handle handle = kNoHandle;
  double real = 0.0;
  std::uint8_t byte = 0;
  friend bool operator==(const DgnLsComponent&, const DgnLsComponent&) = default;
};

// What the DWG builder keeps of a section view style record: six measures, two handles, two
// values, three flags of its flag word (bits 1, 3 and 5) and whether both handles are 0.
struct SectionViewStyleValues {
  std::array<double, 6> measures{};
  std::array<Handle, 2> handles{};
  std::array<std::int32_t, 2> values{};
  std::array<bool, 3> flags{};
  bool handles_zero = true;
  friend bool operator==(const SectionViewStyleValues&, const SectionViewStyleValues&) = default;
};

struct PreviewImage {
  std::vector<std::uint8_t> data;
  PreviewKind kind = PreviewKind::Bmp;
};

// Undecoded extended data of one record: (application handle, bytes) chunks.
using RawXDataChunks = std::vector<std::pair<Handle, std::vector<std::uint8_t>>>;

// The raw DWG record of a decoded handle with its type code.
struct RawRecordEntry {
  std::uint16_t type_code = 0;
  std::shared_ptr<const entities::RawRecord> record;
};

// Keeps, once per handle, the shared record an entity had before a pass first made it writable.
// Shared by every holder; `record` is safe to call from several threads.
class EntityChangeRecorder {
 public:
  // The first recorded state of a handle wins; later calls release the given record.
  void record(Handle h, std::shared_ptr<const entities::Entity> prior);

  std::vector<Handle> order() const;
  // The prior record of `h`: none when not recorded, a null pointer for an entity added while
  // recording.
  std::optional<std::shared_ptr<const entities::Entity>> prior(Handle h) const;

 private:
  mutable std::mutex lock_;
  std::vector<Handle> order_;
  std::unordered_map<Handle, std::shared_ptr<const entities::Entity>> prior_;
};

class CadDocument;
struct SolidHistoryGraph;
struct SolidHistoryOperation;

// The per-thread registry of change recorders, keyed by the document's address. Nothing in the
// converter registers one, so recording is normally inactive.
std::shared_ptr<EntityChangeRecorder> change_recorder_for(const CadDocument& doc);
std::shared_ptr<EntityChangeRecorder> register_change_recorder(const CadDocument& doc);
void unregister_change_recorder(const CadDocument& doc);

// One colour-book colour collected from a DBCOLOR object, for the colour-book match.
struct ColorBookEntry {
  std::string book_name;
  Handle handle = kNoHandle;
  Color color;
  std::string color_name;
};

// Applies the first matching colour-book entry to an entity's common data: by its colour-book
// handle first, else by its "BOOK$COLOR" name compared ignoring ASCII case. Returns whether one
// matched.
bool apply_color_book_match(const std::vector<ColorBookEntry>& entries, entities::EntityCommon& target);

// The drawing database. It owns everything; records refer to one another by handle only.
//
// Iteration orders are deterministic: symbol tables and every side map keep insertion order
// (`OrderedMap`), `entities` is the drawing order, `objects` is in insertion order (the DXF writer
// sorts by handle itself).
//
// Entities are shared, reference-counted records: read them through `get_entity`, change one
// through `get_entity_mut`, which copies it first when another holder still shares it.
class CadDocument {
 public:
  // A new drawing with its full default content (tables, block records, dictionaries, layouts,
  // styles and classes) under the fixed handles; `next_handle` and $HANDSEED end at 0x31.
  CadDocument();
  // A document with every table, map and list empty, `next_handle` 0x10 and default header.
  static CadDocument bare();

  CadDocument(const CadDocument&) = default;
  CadDocument& operator=(const CadDocument&) = default;
  CadDocument(CadDocument&&) noexcept = default;
  CadDocument& operator=(CadDocument&&) noexcept = default;

  HeaderVariables header;
  tables::SymbolTable<tables::Layer> layers;
  tables::SymbolTable<tables::LineType> line_types;
  tables::SymbolTable<tables::TextStyle> text_styles;
  tables::SymbolTable<tables::BlockRecord> block_records;
  tables::SymbolTable<tables::DimStyle> dim_styles;
  tables::SymbolTable<tables::AppId> app_ids;
  tables::SymbolTable<tables::View> views;
  tables::SymbolTable<tables::VPort> vports;
  tables::SymbolTable<tables::Ucs> ucss;
  tables::SymbolTable<tables::VxTableRecord> vx_table_records;
  // The entry handles the DWG VX table control lists, in file order.
  std::vector<Handle> vx_control_entries;
  classes::DxfClassCollection classes;
  NotificationCollection notifications;

  // Every entity, block contents included, in drawing order; found by handle through
  // `entity_index`. Add entities with `add_entity` / `add_entity_unlinked` to keep both in step.
  std::vector<EntityPtr> entities;
  HandleTable<std::size_t> entity_index;
  // Positions in `entities` of records added under a handle an earlier entity holds (a damaged
  // drawing): the index keeps the first, and `rehandle_clashing_entities` gives these their own.
  std::vector<std::size_t> clashing_entities;

  // Every non-graphical object, keyed by its own handle.
  OrderedMap<Handle, objects::ObjectBox> objects;

  // Side maps keyed by a record's handle.
  OrderedMap<Handle, Handle> context_data_scales;    // object-context-data object -> its scale (340)
  OrderedMap<Handle, Handle> builder_handle_links;   // filled by the DWG document builder
  OrderedMap<Handle, Handle> object_owner_links;     // owners the DXF object reader keeps beside objects
  OrderedMap<Handle, objects::BlockVisibilityParameter> block_visibility_parameters;
  // Filled from each section view style the DXF object reader meets; the last one stands.
  objects::SectionViewSettings section_view_settings;
  OrderedMap<Handle, objects::FieldDef> field_defs;
  OrderedMap<Handle, DgnLsDefinition> dgn_linestyle_definitions;
  OrderedMap<Handle, DgnLsComponent> dgn_linestyle_components;
  OrderedMap<Handle, RawXDataChunks> raw_xdata_chunks;
  OrderedMap<Handle, xdata::ExtendedData> extended_data;  // of records that do not carry it
  // Extended data of table records read without a handle of their own, by the table's place in
  // visit_tables and the record's key: filed under the handle reference resolution gives them.
  struct UnhandledRecordXData {
    std::size_t table = 0;
    std::string key;
    xdata::ExtendedData data;
  };
  std::vector<UnhandledRecordXData> unhandled_record_xdata;
  OrderedMap<Handle, Handle> table_record_xdictionaries;
  OrderedMap<Handle, Handle> object_xdictionaries;   // every DWG object record that named one
  OrderedMap<Handle, bool> binary_data_handles;      // DWG object records flagged with binary data
  OrderedMap<Handle, std::vector<Handle>> reactors;  // where present, the writer's reactor list
  OrderedMap<Handle, std::vector<Handle>> block_owned_handles;
  OrderedMap<Handle, RawRecordEntry> raw_records;    // only with DREVANTO_RAW_ALL
  // The objects of `raw_records` as the DWG builder decoded them, before later passes change them.
  OrderedMap<Handle, objects::ObjectBox> raw_objects;
  // Filled by the DWG document builder: block-representation object -> its block, the distinct
  // owners of the view section definitions, the first section view style's values and the
  // handle list of each view representation record.
  OrderedMap<Handle, Handle> block_representations;
  std::vector<Handle> section_definition_owners;
  std::optional<SectionViewStyleValues> section_view_style;
  OrderedMap<Handle, std::vector<Handle>> object_handle_lists;
  SummaryInfo summary_info;
  std::optional<PreviewImage> preview;
  // Ascending handles of the Solid3D, Region, Body and Surface entities whose modeler data waits
  // in the data-storage section.
  std::vector<Handle> acds_pending_handles;

  Handle next_handle = 0x10;
  // Set once the top handle is in use: no handle is free any more, and none is issued twice.
  bool handles_exhausted = false;
  // Allocations refused since then: records left without a handle, which the reader reports.
  std::uint64_t unhandled_records = 0;
  // Records whose clashing handle could not be replaced since then: they keep the handle
  // another record holds, which the reader reports too.
  std::uint64_t clashing_records = 0;
  DxfVersion version = DxfVersion::AC1032;
  std::uint8_t maintenance_version = 0;
  // Set by the release-12 reader: the release read and the file's format byte (offset 0x0B).
  std::optional<DxfVersion> source_version;
  std::uint8_t source_format_flag = 0;
  // The text a DXF reader was handed to pass on, placed here when its read ends.
  std::optional<std::string> handed_over_text;

  // --- handles -------------------------------------------------------------------------------

  // h = max(next_handle, $HANDSEED); both become h + 1. Once the top handle is taken it issues
  // nothing more: it returns 0 (the record stays without handle) and counts the refusal in
  // `unhandled_records`.
  Handle allocate_handle();
  // A handle the source gave a record is in use: raises next_handle (and $HANDSEED) above it. The
  // top handle has no successor: taking it marks the handles exhausted. 0 is no handle.
  void keep_handle_in_use(Handle h);
  // Raises next_handle (and $HANDSEED) above every handle in use: table controls and records,
  // block-record entity lists, entities and object keys.
  void refresh_next_handle();

  // --- entities ------------------------------------------------------------------------------

  // Assigns a handle when it has none (else raises the counters above it), defaults the owner to
  // the model-space (or paper-space) block record, appends the handle to the owning block
  // record's list (not for block begin/end and attributes), and indexes the entity. A shared
  // record is copied first. A null pointer is ignored and gives 0.
  Handle add_entity(EntityPtr entity);
  template <typename T>
    requires std::derived_from<T, entities::Entity>
  Handle add_entity(T entity) {
    return add_entity(EntityPtr(std::make_shared<T>(std::move(entity))));
  }
  // Handle rule and indexing only: owner, block lists and raw-record link stay as given. A null
  // pointer is ignored.
  void add_entity_unlinked(EntityPtr entity);
  template <typename T>
    requires std::derived_from<T, entities::Entity>
  void add_entity_unlinked(T entity) {
    add_entity_unlinked(EntityPtr(std::make_shared<T>(std::move(entity))));
  }
  // The same for an entity that nothing else holds, whose handle `h` (not kNoHandle) the caller
  // read off it already: the record itself is not touched, which for records made on other
  // threads is most of what adding one costs.
  void add_sole_entity_unlinked(Handle h, EntityPtr entity);

  const entities::Entity* get_entity(Handle h) const;
  // Writable access; copies the record first when it is shared, and drops its raw-record link.
  entities::Entity* get_entity_mut(Handle h);
  // The slots in drawing order; the caller makes each writable (entities::make_writable).
  std::vector<EntityPtr>& entities_mut();

  // --- objects -------------------------------------------------------------------------------

  const objects::Object* get_object(Handle h) const;
  objects::Object* get_object_mut(Handle h);
  template <typename T>
  const T* get_object_as(Handle h) const {
    return objects::object_cast<T>(get_object(h));
  }
  template <typename T>
  T* get_object_as_mut(Handle h) {
    return objects::object_cast<T>(get_object_mut(h));
  }
  // Stores the object under its own handle, replacing an object stored there.
  void insert_object(objects::ObjectBox object);
  // The owner of the object under `h`: none when absent or of a kind without owner; 0 is returned
  // as present.
  std::optional<Handle> object_owner(Handle h) const;
  // True when `target` is `start` or is reached within 16 owner links.
  bool owner_chain_reaches(Handle start, Handle target) const;
  // Owner -> the first dictionary (in object order) it owns. Built once for a run of look-ups,
  // so that a look-up that falls back to ownership walks no objects.
  using OwnedDictionaryIndex = std::unordered_map<Handle, Handle>;
  [[nodiscard]] OwnedDictionaryIndex owned_dictionary_index() const;
  // Without an index the fallback walks the objects, which is fine for single look-ups.
  std::optional<Handle> extension_dictionary_handle(Handle h, const OwnedDictionaryIndex* owned = nullptr) const;
  // Solid histories (document/solid_history_graph.hpp): the history a solid, region, body or
  // surface keeps; its nodes; its operations from the first to the current one. Any
  // inconsistency (wrong kind, ambiguous current node, cycle) gives none.
  std::optional<Handle> entity_history_handle(Handle entity) const;
  std::optional<SolidHistoryGraph> solid_history_graph(Handle entity) const;
  std::optional<std::vector<SolidHistoryOperation>> solid_history_operations(Handle entity) const;
  // The xrecord stored under `name` (ASCII case ignored) in the extension dictionary of `h`.
  const objects::XRecord* xrecord(Handle h, std::string_view name) const;

  // --- tables --------------------------------------------------------------------------------

  const tables::BlockRecord* model_space() const { return block_records.get("*Model_Space"); }
  const tables::BlockRecord* paper_space() const { return block_records.get("*Paper_Space"); }
  const tables::LineType* line_type_by_layer() const { return line_types.get("ByLayer"); }
  const tables::LineType* line_type_by_block() const { return line_types.get("ByBlock"); }
  const tables::TextStyle* standard_text_style() const { return text_styles.get("Standard"); }
  bool has_stale_table_keys() const;
  // Gives every stale record a fresh key at its own position and carries renamed layers, line
  // types and text styles over to the names that refer to them; returns the records re-keyed.
  std::size_t resync_table_keys();

  // Gives the model-space block record a "Model" layout when no layout names it, creating the
  // layout dictionary when the header's one is missing; clears layout links that name no layout.
  void ensure_model_layout();

  // Calls f(table) for the ten tables in the order layers, line types, text styles, dimension
  // styles, application ids, views, viewports, UCSs, viewport-entity headers, block records.
  template <typename F>
  void visit_tables(F&& f) const {
    f(layers), f(line_types), f(text_styles), f(dim_styles), f(app_ids), f(views), f(vports), f(ucss),
        f(vx_table_records), f(block_records);
  }
  template <typename F>
  void visit_tables_mut(F&& f) {
    f(layers), f(line_types), f(text_styles), f(dim_styles), f(app_ids), f(views), f(vports), f(ucss),
        f(vx_table_records), f(block_records);
  }
  // The place of `table` (one of the ten) in visit_tables.
  std::size_t table_index(const void* table) const {
    std::size_t i = 0, found = 0;
    visit_tables([&](const auto& t) {
      if (static_cast<const void*>(&t) == table) found = i;
      ++i;
    });
    return found;
  }
  // Gives each entity of `clashing_entities` a fresh handle, indexes it, and puts the handle in
  // its owner's list in place of the second mention of the old one (beside it when the owner
  // lists the old one once). Returns the (old, fresh) pairs in list order; an entity left without
  // a fresh handle (none left) keeps its old one and gives (old, 0).
  std::vector<std::pair<Handle, Handle>> rehandle_clashing_entities();
  // Sum of the record counts of the ten tables.
  std::size_t table_record_count() const;
  // The entities other than block brackets (BLOCK and ENDBLK records).
  std::uint64_t drawn_entity_count() const;

 private:
  struct BareTag {};
  explicit CadDocument(BareTag) {}
  void create_defaults();
  // Step 2 of the entity rule: the handle to use for `e`, with the counters updated.
  Handle take_entity_handle(entities::Entity& e);
  void index_entity(Handle h, EntityPtr entity);
};

}  // namespace drevanto::document
