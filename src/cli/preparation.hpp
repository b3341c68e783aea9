#pragma once
#include "cli/pipeline.hpp"

// The passes that make the fixed document consistent before it is written. Each works on the
// prepared drawing and copies the fixed document only when it has something to change.
namespace drevanto::cli {

// The working document, copied from the fixed one first when it is still that one.
document::CadDocument& owned(PreparedDrawing& prepared);

// Dissociates hatches whose boundaries are gone, adds missing reactors, gives tables their style
// and block, multilines their style, and rebuilds an out-of-step layout dictionary.
void prepare_database_references(PreparedDrawing& prepared);
// Re-keys the symbol tables when a key no longer matches its record's name.
void prepare_table_keys(PreparedDrawing& prepared);
// Gives "*Active" viewports at elevation 0 the drawing's current elevation.
void prepare_active_viewport_elevation(PreparedDrawing& prepared);

}  // namespace drevanto::cli
