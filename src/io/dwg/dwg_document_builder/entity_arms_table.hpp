#pragma once
// ACAD_TABLE: the decoded table data as the entity model's `Table`.
#include "entities/table.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/entities/table_bodies.hpp"

namespace drevanto::io::dwg {

struct TableNames;

// Both layouts; `names` gives the text-style names of the older layout's overrides (none when
// null). Each decoded row and column goes as soon as its model form is made.
entities::Table table_from_data(TableEntityData d, bool old_layout, const TableNames* names);

}  // namespace drevanto::io::dwg
