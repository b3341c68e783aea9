#pragma once
// The object context data records of the OBJECTS section: one collection loop into value queues,
// the values every kind shares, then the kind's own values by record name.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "document/cad_document.hpp"
#include "error/error.hpp"
#include "io/dxf/reader/section_reader.hpp"
#include "io/dxf/reader/section_reader/object_readers.hpp"
#include "io/dxf/reader/section_reader/subclass_value_queues.hpp"
#include "objects/context_data.hpp"
#include "objects/object.hpp"

namespace drevanto::io::dxf::reader {

// The items one record may still build, over all its lists: what it holds plus a small margin
// for the default-filled items a short list is padded with.
class ContextItemBudget {
 public:
  explicit ContextItemBudget(std::uint64_t values) : left_(values + kMargin) {}
  // The number of items a list declaring `count` (capped at `cap`) may build; below 1 none.
  std::uint64_t items(std::int64_t count, std::uint64_t cap) const {
    if (count < 1) return 0;
    const std::uint64_t n = std::min<std::uint64_t>(static_cast<std::uint64_t>(count), cap);
    return std::min(n, left_);
  }
  // Spends one item; false when the budget is gone.
  bool spend() {
    if (left_ == 0) return false;
    --left_;
    return true;
  }

 private:
  static constexpr std::uint64_t kMargin = 64;
  std::uint64_t left_;
};


// One context-data record after its name pair, up to the next group-0 pair (given back). The
// kind follows the record name, upper-cased; a name of no kind gives the generic kind. A non-zero
// scale handle is entered in the document's context-data scale map.
[[nodiscard]] Result<objects::ObjectBox> read_object_context_data(SectionReader& sr, document::CadDocument& doc,
                                                                 std::string_view record_name);

// The same as a row of the OBJECTS dispatch.
ObjectReadResult read_object_context_data_object(SectionReader& sr, const ObjectReadInput& in);

// The kinds' own values, taken from a collected record.
objects::HatchContextData read_hatch_context_data(SubclassValueQueues& q, ContextItemBudget& budget);
objects::HatchViewPart read_hatch_view_part(SubclassValueQueues& q);
objects::DimensionContextData read_dimension_context_data(SubclassValueQueues& q, std::string_view upper_name);
objects::MTextContextData read_mtext_context_values(SubclassValueQueues& q, ContextItemBudget& budget,
                                                    std::string_view marker);
objects::MTextAttributeContextData read_mtext_attribute_context_data(SubclassValueQueues& q, ContextItemBudget& budget);

}  // namespace drevanto::io::dxf::reader
