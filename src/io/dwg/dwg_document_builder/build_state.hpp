#pragma once
// The builder's internal state of one build, shared by its phase files.
#include <array>
#include <chrono>
#include <functional>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "document/cad_document.hpp"
#include "entities/attribute_entity.hpp"
#include "io/dwg/dwg_reader/perf.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/entities/entity_bodies.hpp"
#include "io/dwg/dwg_document_builder/dwg_document_builder.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/common.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/tables/table_records.hpp"
#include "parallel/pool.hpp"
#include "types/handle_table.hpp"
#include "types/shared_name.hpp"

namespace drevanto::io::dwg {

// --- messages -------------------------------------------------------------------------------------
// Upper-case hexadecimal without prefix or leading zeros.
std::string hex_digits(std::uint64_t v);
// Milliseconds with one decimal digit.
std::string millis_text(std::chrono::steady_clock::duration d);
std::string decimal(std::int64_t v);
std::string decimal_u(std::uint64_t v);
inline std::uint64_t sat_add(std::uint64_t a, std::uint64_t b) { return a + b < a ? UINT64_MAX : a + b; }

// --- catalogue ------------------------------------------------------------------------------------
struct CatalogEntry {
  Handle handle = 0;
  std::uint64_t offset = 0;
  std::int16_t raw_type = 0;
  std::int16_t type_code = 0;
  std::uint32_t size = 0;  // the record's bytes, at most 2^32 - 1: what decoding it costs, roughly
};

enum class CatalogFailureKind : std::uint8_t { NegativeOffset, TypeUnreadable };
struct CatalogFailure {
  CatalogFailureKind kind = CatalogFailureKind::NegativeOffset;
  std::int64_t offset = 0;  // the negative offset, or the offset of an unreadable type
  std::string text(Handle h) const;
};

struct ClassMaps {
  std::unordered_map<std::int16_t, std::int16_t> class_type_codes;
  std::unordered_set<std::int16_t> entity_class_numbers;
  std::unordered_map<std::int16_t, SharedName> class_defining_names;
  // Shared: every record kept under its class takes the name by a count, not a copy.
  std::unordered_map<std::int16_t, SharedName> class_dxf_names;
};
ClassMaps build_class_maps(const classes::DxfClassCollection& classes);

// --- table pass -------------------------------------------------------------------------------------
struct AppIdBody {
  std::string name;
  std::uint8_t flag_71 = 0;
  Handle xref_block_handle = 0;
};

template <typename Body>
struct Parsed {
  Handle handle = 0;
  Body body;
};
using ParsedEntry = std::variant<Parsed<LayerBody>, Parsed<BlockHeaderBody>, Parsed<TextStyleBody>,
                                 Parsed<LinetypeBody>, Parsed<DimStyleBody>, Parsed<ViewBody>, Parsed<UcsBody>,
                                 Parsed<VPortBody>, Parsed<AppIdBody>, Parsed<VxTableRecordBody>>;

struct TableNames {
  // Layer and linetype names are held once for all the entities that name them.
  std::unordered_map<Handle, SharedName> layer_names;
  std::unordered_map<Handle, std::string> block_names;
  std::unordered_map<Handle, std::string> text_style_names;
  std::unordered_map<Handle, SharedName> linetype_names;
  std::unordered_map<Handle, std::string> dimstyle_names;
  std::unordered_map<Handle, std::string> view_names;
  std::vector<std::string> custom_linetype_names;
};

// The layer and linetype names one chunk's records took, each copied once for the chunk: every
// record takes a count on its name, and on the table's own name the threads decoding other
// chunks would contend for that one count.
class ChunkNames {
 public:
  // The chunk's copy of `name`; past the first few names, `name` itself.
  const SharedName& copy_of(const SharedName& name);

 private:
  static constexpr std::size_t kMost = 16;
  std::size_t size_ = 0;
  std::array<const char*, kMost> texts_{};
  std::array<SharedName, kMost> copies_;
};

// The prefix before a trailing " @ " and digits, none otherwise.
std::optional<std::string> strip_instance_suffix(std::string_view name);

// --- record decoding --------------------------------------------------------------------------------
struct RecordFailure {
  std::string message;
  const char* code = "record-decode-failed";
  Handle handle = 0;
  std::uint64_t offset = 0;
  std::int16_t type_code = 0;
  bool skipped = true;  // false: the record was kept (raw) and this is a note about it
};

// Vertices, faces, polylines, SEQEND links and attributes set aside by the entity arms until
// the post pass joins them to their owners. Keyed by the owner handle of the record's common data.
// The common data of 3D vertices and faces is held apart: inline, every 2D vertex (most of an
// older drawing's records) would take the room of the largest kind.
struct PendingVertex3D {
  std::unique_ptr<entities::EntityCommon> common;
  Handle handle = 0;
  Vertex3dBody vertex;
};
struct PendingVertex2D {  // a 2D vertex keeps no common data of its own
  Handle handle = 0;
  Vertex2dBody vertex;
};
struct PendingFace {
  std::unique_ptr<entities::EntityCommon> common;
  Handle handle = 0;
  PfaceFaceBody face;
};
using PendingVertex = std::variant<PendingVertex3D, PendingVertex2D, PendingFace>;

struct EntityState {
  std::vector<std::pair<Handle, document::EntityPtr>> pending_polylines;
  std::unordered_map<Handle, std::vector<PendingVertex>> pending_vertices;
  std::unordered_map<Handle, Handle> seqend_handles;
};
struct AttributeState {
  std::unordered_map<Handle, std::vector<entities::AttributeEntity>> pending_attributes;
};

struct RawCopy {
  std::vector<std::uint8_t> bytes;
  Handle handle = 0;
  std::int16_t raw_type = 0;
  std::uint64_t handle_stream_bits = 0;
};

// What one decoding job of at most 512 records produced. A new field must also be handled by
// roll_back, which names every field and so no longer compiles when one is added.
struct DecodedChunk {
  // What the chunk held before a record was decoded, for roll_back to return to.
  struct Mark {
    std::size_t entities = 0;
    std::size_t not_yet_built = 0;
    std::size_t section_definition_owners = 0;
    std::size_t failures = 0;
    std::optional<document::SectionViewStyleValues> section_view_style;
  };
  Mark mark() const;
  // Removes all that the record `h` added since `m`, its notes among them, and nothing that
  // the records before it added.
  void roll_back(const Mark& m, Handle h);

  std::vector<document::EntityPtr> entities;
  // Their handles, noted once they are decoded: the commit fetches ahead what it will touch.
  std::vector<Handle> entity_handles;
  EntityState entity_state;
  AttributeState attribute_state;
  HandleTable<Handle> next_entity_links;
  HandleTable<objects::ObjectBox> objects;
  std::vector<Handle> object_order;  // first-insert order of `objects`, for a stable commit
  std::unordered_map<Handle, document::RawXDataChunks> object_extended_data;
  HandleTable<Handle> object_xdictionaries;
  std::unordered_map<Handle, std::vector<Handle>> object_reactors;
  std::unordered_set<Handle> objects_with_binary_data;
  // Object-context-data record -> the annotation scale it names (non-zero only).
  std::unordered_map<Handle, Handle> context_data_links;
  // Block-representation record -> its block.
  std::unordered_map<Handle, Handle> block_representations;
  // View-representation record -> its handle list, without trailing zero handles.
  std::unordered_map<Handle, std::vector<Handle>> object_handle_lists;
  // The distinct owners of the view section definitions, in record order.
  std::vector<Handle> section_definition_owners;
  // The values of the chunk's section view style: the last one decoded whole, else the first
  // one read as far as those values.
  std::optional<document::SectionViewStyleValues> section_view_style;
  Handle model_space_block = 0;
  Handle paper_space_block = 0;
  DxfVersion dxf_version = DxfVersion::Unknown;
  // Cleanly decoded records whose kind has no arm yet, by type code.
  std::vector<std::pair<Handle, std::int16_t>> not_yet_built;
  std::vector<RecordFailure> failures;
  std::vector<RawCopy> raw_copies;
  ChunkNames names;
};

struct DecodeContext {
  const DwgObjectReader* reader = nullptr;
  const TableNames* names = nullptr;
  const ClassMaps* classes = nullptr;
  Handle model_space_block = 0;
  Handle paper_space_block = 0;
  DxfVersion dxf_version = DxfVersion::Unknown;
  // The file's maintenance version, which the proxies of records kept raw state.
  std::uint8_t maintenance_version = 0;
  bool raw_all = false;
  bool international_lighting_units = false;
  bool keep_entity_records = true;
};

// Decodes one framed record into the chunk; failures stay in the reader's error slots.
void decode_record(const DecodeContext& ctx, Handle handle, std::uint16_t raw_type, std::int16_t type_code,
                   DwgMergedReader& stream, DecodedChunk& chunk);
bool is_entity_type_code(std::int16_t type_code, const ClassMaps& classes);

// --- the run ------------------------------------------------------------------------------------------
struct BuildRun {
  DwgDocumentBuilder& builder;
  document::CadDocument& doc;
  DwgBuildVisitor& visitor;
  bool perf = false;
  std::chrono::steady_clock::time_point total_start;

  std::vector<Handle> handles;
  std::uint64_t total_handles = 0;
  // The object data's size, kept: the bytes may be freed once the records are decoded.
  std::size_t object_byte_count = 0;
  std::uint64_t catalogue_failures = 0;
  std::uint32_t skipped_table_records = 0;
  std::uint32_t skipped_entity_records = 0;
  std::uint64_t committed_records = 0;
  std::uint64_t not_yet_built = 0;
  std::unordered_map<std::int16_t, std::uint64_t> not_yet_built_by_type;
  std::vector<read_result::ReadDiagnostic> diagnostics;

  ClassMaps classes;
  std::vector<CatalogEntry> catalogue;
  std::vector<ParsedEntry> parsed_entries;
  TableNames names;
  std::vector<Handle> block_control_entries;
  HandleTable<Handle> owner_links;
  // Fills `owner_links` from the blocks' lists, on a worker while the records are decoded when
  // there are many threads; `wait_for_owner_links` before reading it.
  std::function<void(std::size_t)> owner_links_fill;
  std::unique_ptr<parallel::AheadTasks> owner_links_task;
  void wait_for_owner_links();
  std::optional<Handle> transparency_app_handle;
  std::optional<Handle> layer_standard_app_handle;
  HandleTable<Handle> next_entity_links;
  // The document's section-definition owners, for the commit to add each once.
  std::unordered_set<Handle> section_definition_owners_seen;
  // Builder-wide collections the committed chunks append to, in record order.
  EntityState entity_state;
  AttributeState attribute_state;

  void progress(std::uint16_t value) const;
  // Writes the timing line `make()` builds, only when PERF is set: a run without it formats none
  // (the fixed-point formatting alone touched 200 KB of tables).
  template <class MakeLine>
  void perf_line(MakeLine&& make) const {
    if (perf) write_perf_line(make());
  }
  std::size_t threads() const;
  // Runs body(first, last) over [0, n) on the pool, or inline with one thread.
  // Pieces of at most `grain` items; a run of at most `grain` items stays on this thread.
  void parallel(std::size_t n, std::size_t grain, const std::function<void(std::size_t, std::size_t)>& body) const;
  void report_failure(const char* code, std::string message, Handle handle, std::optional<std::uint64_t> offset,
                      std::optional<std::int64_t> type_code);

  void run_catalogue();
  void run_table_pass();
  void convert_tables();
  void run_record_pass();
  // Whether the drawing measures lights in international units: an entry called LIGHTINGUNITS, in
  // any dictionary of `records`, names a dictionary variable whose value is "2".
  bool scan_lighting_units(const std::vector<const CatalogEntry*>& records) const;
  void commit_chunk(DecodedChunk chunk, bool raw_all);
  // Pushed once the root dictionary is in place, before the unloaded underlays are marked.
  void push_build_summary();
  DwgBuildReport finish();

  // Post pass, ownership and repair phases. `tail_start` is set at the end of the ownership
  // phase's timing line; the tail time runs from there.
  std::optional<std::chrono::steady_clock::time_point> tail_start;
  void run_post_pass();
  void run_ownership();
  void run_repair();
  // Handle seed, block begin/end handles and root dictionary; then unloaded underlays and the
  // annotative phase; then the extended-data phase.
  void run_handle_repairs();
  void run_annotative_pass();
  void run_xdata_pass();
  // Records which modeler entities wait for data-storage blobs, in ascending handle order.
  void run_acis_order();
};

// --- handle repairs, annotative and extended-data phases -------------------------------------------
// Raises the handle seed above `largest_object_handle`, gives every block record distinct BLOCK and
// ENDBLK handles no other record uses, and makes the header's root dictionary name a dictionary
// (an ownerless one, or one rebuilt from the dictionaries that name the lost root as reactor).
void repair_handles_and_root_dictionary(document::CadDocument& doc, Handle largest_object_handle);
// Underlay definitions whose "ACAD" extended data is the single string "noload" lose that chunk
// and are marked unloaded.
void mark_noload_underlays(document::CadDocument& doc, bool r2007);
// Text and dimension styles take their annotative flag from "AcadAnnotative" extended data; text
// styles their TrueType family and flags from the "ACAD" chunk (which is then dropped).
void apply_annotative_data(document::CadDocument& doc, bool r2007);
// Decodes the raw extended data of entities (appended to their records) and of every other record
// (replacing the document's extended-data map); restores release 13/14 viewport settings.
void decode_extended_data(document::CadDocument& doc, DwgVersion version, std::size_t threads);

}  // namespace drevanto::io::dwg
