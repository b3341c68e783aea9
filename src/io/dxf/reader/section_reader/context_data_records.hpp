#pragma once
// The object context data records of the OBJECTS section: one collection loop into value queues,
// the values every kind shares, then the kind's own values by record name.
#include <string_view>

#include "document/cad_document.hpp"
#include "error/error.hpp"
#include "io/dxf/reader/section_reader.hpp"
#include "io/dxf/reader/section_reader/context_value_queues.hpp"
#include "io/dxf/reader/section_reader/object_readers.hpp"
#include "objects/context_data.hpp"
#include "objects/object.hpp"

namespace drevanto::io::dxf::reader {

// One context-data record after its name pair, up to the next group-0 pair (given back). The
// kind follows the record name, upper-cased; a name of no kind gives the generic kind. A non-zero
// scale handle is entered in the document's context-data scale map.
[[nodiscard]] Result<objects::ObjectBox> read_object_context_data(SectionReader& sr, document::CadDocument& doc,
                                                                 std::string_view record_name);

// The same as a row of the OBJECTS dispatch.
ObjectReadResult read_object_context_data_object(SectionReader& sr, const ObjectReadInput& in);

// The kinds' own values, taken from a collected record.
objects::HatchContextData read_hatch_context_data(ContextValueQueues& q, ContextItemBudget& budget);
objects::HatchViewPart read_hatch_view_part(ContextValueQueues& q);
objects::DimensionContextData read_dimension_context_data(ContextValueQueues& q, std::string_view upper_name);
objects::MTextContextData read_mtext_context_values(ContextValueQueues& q, ContextItemBudget& budget,
                                                    std::string_view marker);
objects::MTextAttributeContextData read_mtext_attribute_context_data(ContextValueQueues& q, ContextItemBudget& budget);

}  // namespace drevanto::io::dxf::reader
