#pragma once
// OBJECTS layouts of the records images, wipeouts and underlays refer to (image and underlay
// definitions, image-definition reactors, raster and wipeout variables), the draw-order table and
// the book colour. Each writes from its 0 line to its last group; the OBJECTS writer appends the
// extended data where the kind takes any.
#include "document/cad_document.hpp"
#include "io/dxf/writer/section_writer/dxf_section_writer.hpp"
#include "io/dxf/writer/write_result.hpp"
#include "objects/all.hpp"

namespace drevanto::io::dxf::writer {

[[nodiscard]] WriteResult write_image_definition(DxfSectionWriter& s, const objects::ImageDefinition& d);
// Writes its reactors and its "NOLOAD" mark itself; the stored extended data is never written.
[[nodiscard]] WriteResult write_underlay_definition(DxfSectionWriter& s, const objects::UnderlayDefinition& d,
                                                    const document::CadDocument& doc);
[[nodiscard]] WriteResult write_image_definition_reactor(DxfSectionWriter& s,
                                                         const objects::ImageDefinitionReactor& r);
[[nodiscard]] WriteResult write_raster_variables(DxfSectionWriter& s, const objects::RasterVariables& v);
[[nodiscard]] WriteResult write_wipeout_variables(DxfSectionWriter& s, const objects::WipeoutVariables& v);
// Sort handles are renumbered from the writer's next invented handle, in the order of the stored
// ones; the counter moves past them.
// `drawing_seed`: the document's handle seed; stored sort handles below it may be kept.
[[nodiscard]] WriteResult write_sort_entities_table(DxfSectionWriter& s, const objects::SortEntitiesTable& t,
                                                    Handle drawing_seed);
// Whether the table's stored sort handles are written as they are (else they are renumbered).
bool keeps_stored_sort_handles(const SectionState& s, const objects::SortEntitiesTable& t, Handle drawing_seed);
// How many invented handles writing the table takes.
// A table read from DXF at the target release is written as its preserved pairs.
bool writes_preserved_sort_pairs(const SectionState& s, const objects::SortEntitiesTable& t);
std::size_t sort_table_invented_handles(const SectionState& s, const objects::SortEntitiesTable& t, Handle drawing_seed);
[[nodiscard]] WriteResult write_book_color(DxfSectionWriter& s, const objects::BookColor& c);

}  // namespace drevanto::io::dxf::writer
