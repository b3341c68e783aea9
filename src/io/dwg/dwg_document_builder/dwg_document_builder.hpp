#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "document/cad_document.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/mod.hpp"
#include "io/dwg/sections/handle_map.hpp"
#include "notification/notification.hpp"
#include "read_result/read_diagnostic.hpp"
#include "types/handle_table.hpp"

namespace drevanto::io::dwg {

// What one build returns besides the filled document.
struct DwgBuildReport {
  NotificationCollection notifications;
  std::vector<read_result::ReadDiagnostic> diagnostics;
  std::uint64_t records_processed = 0;
  std::uint64_t records_skipped = 0;
  // Records decoded cleanly whose kind has no builder arm yet: not kept, each one counted among
  // `records_skipped` with a "kind-not-built" diagnostic.
  std::uint64_t records_not_yet_built = 0;
};

// Called once per committed entity, in record order; a null result drops the entity.
using DwgBuildVisitor =
    std::function<document::EntityPtr(document::CadDocument& doc, document::EntityPtr owned_entity)>;
using DwgProgressCallback = std::function<void(std::uint16_t)>;

// Turns the object data of a release 13-2018 drawing into the tables, entities and objects of a
// document. One builder serves one build; every failure is contained per handle or per record.
class DwgDocumentBuilder {
 public:
  // `offsets` is the handle map as decoded (signed offsets into the object data): the builder
  // finds every record through it, never through the reader's own map.
  DwgDocumentBuilder(DwgObjectReader reader, HandleMap offsets, bool fail_safe = false);
  // The same over a map it does not own, which must outlive the builder: the object stage's map,
  // not copied for a build that ends before the stage returns.
  struct BorrowedOffsets {
    const HandleMap& offsets;
  };
  DwgDocumentBuilder(DwgObjectReader reader, BorrowedOffsets offsets, bool fail_safe = false);

  void set_progress_callback(std::shared_ptr<DwgProgressCallback> callback) { progress_callback_ = std::move(callback); }
  bool fail_safe() const { return fail_safe_; }

  // The document must already hold its header variables and class list.
  [[nodiscard]] static DwgBuildReport build_with_optional_visitor(DwgDocumentBuilder builder,
                                                                  document::CadDocument& doc,
                                                                  DwgBuildVisitor visitor = {});

  // Recomputes every entity's owner and every block record's entity list from scratch.
  // `owner_links` maps an entity to the block record that lists it (it wins over the entity's
  // own owner handle); `positions` maps an entity to its record's byte offset in the object data
  // and orders the blocks that store no entity list. Either may be null. BLOCK, ENDBLK and ATTRIB
  // entities keep their owner and are in no list, and so does an entity its owner dictionary
  // holds as an entry. `threads` 0 takes the pool's size; any value gives the same result.
  static void rebuild_block_membership(document::CadDocument& doc,
                                       const HandleTable<Handle>* owner_links = nullptr,
                                       const HandleTable<std::uint64_t>* positions = nullptr,
                                       std::size_t threads = 0);

  // Worker threads for the parallel steps; 0 (the default) takes the pool's size. Only changes how
  // the work is cut, never the result.
  void set_thread_hint(std::size_t threads) { thread_hint_ = threads; }
  // Whether every entity, and every object kept as its record, keeps a copy of its record bytes
  // (`EntityCommon::raw_record` and the objects' `raw_record`, on by default). A caller that
  // makes every entity writable right after the read, which drops the copy, and never reads the
  // objects' copy turns it off.
  void set_keep_entity_records(bool keep) { keep_entity_records_ = keep; }
  // Called once, as soon as every record is decoded: the build never reads the object bytes
  // again, and the caller may free them.
  void set_objects_done_callback(std::function<void()> done) { objects_done_ = std::move(done); }

 private:
  friend struct BuildRun;
  const HandleMap& offsets() const { return borrowed_offsets_ != nullptr ? *borrowed_offsets_ : offsets_; }

  DwgObjectReader reader_;
  HandleMap offsets_;
  const HandleMap* borrowed_offsets_ = nullptr;
  NotificationCollection notifications_;
  std::shared_ptr<DwgProgressCallback> progress_callback_;
  bool fail_safe_ = false;
  std::size_t thread_hint_ = 0;
  bool keep_entity_records_ = true;
  std::function<void()> objects_done_;
};

}  // namespace drevanto::io::dwg
