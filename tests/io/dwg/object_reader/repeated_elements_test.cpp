// Well-formed records of every kind with a repeated element, as large as a few megabytes make them
// with every element at its shortest encoding: decoding one costs at most 64 times the record's
// bytes plus 16 MiB of heap, and time linear in the elements (four times the elements, well under
// sixteen times the time). A decoded form that costs hundreds of times its bytes, or a pass over
// the elements for each element, shows here and not on small inputs.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "io/dwg/dwg_document_builder/entity_arms_table.hpp"
#include "../../../entities/acis/sab_builder.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/entities/acis.hpp"
#include "io/dwg/dwg_document_builder/entity_arms_complex.hpp"
#include "io/dwg/dwg_document_builder/entity_arms_route.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/entities/entity_bodies.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/entities/extended_bodies.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/entities/multileader.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/entities/proxy.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/entities/raster_bodies.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/entities/table_bodies.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/dynamic_block.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/objects/associative.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/objects/class_object.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/objects/block_visibility.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/objects/context_data.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/objects/data_objects.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/objects/dgn_linestyle.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/objects/dictionary_reader.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/objects/material.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/objects/xrecord.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/mod.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/solid_history.hpp"
#include "io/dxf/writer/entities/entity_test_support.hpp"
#include "io/dxf/writer/section_writer/document_writer.hpp"
#include "io/dxf/writer/text_writer/dxf_text_writer.hpp"
#include "document/cad_document.hpp"
#include "io/dxf/writer/section_writer/entities/acis_entities.hpp"
#include "objects/all.hpp"
#include "record_builder.hpp"
#include "support/peak_heap.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

using test::FieldWriter;
using test::history_node_base;

// Records are built for this release and, in most rows, decoded as it. Texts lie in the main
// stream among the numbers, where an empty one costs two bits, the same as a zero BS, BL or BD.
// Rows that need another layout pass a later family or release to the decoder alone.
constexpr DxfVersion kV = DxfVersion::AC1018;
// Because the shortest elements are fractions of a byte, this factor sets how heavy a decoded
// element may be. An element of two bits gets 64 / 4 = 16 bytes of heap, one of six bits gets 48,
// and a one-byte handle gets 64.
constexpr std::int64_t kHeapPerByte = 64;
// For a record of 2,000,000 bytes the limit is 128,000,000 + 16,777,216 = 144,777,216 bytes.
// Spread over 8,000,000 elements of two bits, that is about 18 bytes each, so the fixed part adds
// little for the shortest elements.
constexpr std::int64_t kHeapAllowance = std::int64_t{16} << 20;


// What a loft node holds after its lists: the path (none), four reals, eight flags, a number.
void loft_tail(FieldWriter& m) {
  m.bl(0);
  for (int i = 0; i < 4; ++i) m.bd(0.0);
  for (int i = 0; i < 8; ++i) m.b(false);
  m.bl(0);
}

// A data table of one column of `rows` cells of one type, each written by `cell`.
void data_table(FieldWriter& m, FieldWriter& h, std::int32_t type, std::int64_t rows,
                const std::function<void(FieldWriter&, FieldWriter&)>& cell) {
  // The stored type and what `cell` writes must agree: the stream has no markers between cells, so
  // a cell of another shape would shift the bits of the fields after it. Both writers are handed
  // on because a handle cell goes to the handle stream and leaves nothing in the main one.
  m.bs(0);
  m.bl(1);
  m.bl(static_cast<std::int32_t>(rows));
  m.t("T");
  m.bl(type);
  m.t("C");
  for (std::int64_t i = 0; i < rows; ++i) cell(m, h);
}

// A DGN line-style component head of stored type `type`: no name, a zero identifier, a zero real
// and byte; the caller writes the component's data.
void dgn_component_head(FieldWriter& m, std::int32_t type) {
  // The type must be the one that belongs to the class name given to the reader later. If the two
  // select another shape, dgn_shape_of returns null, the row counts 0 elements and the test fails.
  m.t("");
  m.bl(0);
  m.bl(type);
  for (int i = 0; i < 16; ++i) m.rc(0);
  m.bd(0.0);
  m.rc(0);
}

// A stroke pattern of `n` strokes of zeros.
void dgn_stroke_pattern(FieldWriter& m, std::int64_t n) {
  // A stroke is five flags, three zero reals and two zero numbers: 5 + 6 + 4 = 15 bits. At
  // 1,100,000 strokes that makes 2,062,500 bytes. Two component kinds share this block, and the
  // one with further fields writes them after it.
  m.b(false);
  m.b(false);
  m.bl(0);
  m.bd(0.0);
  m.bd(0.0);
  m.b(false);
  m.b(false);
  m.bl(static_cast<std::int32_t>(n));
  for (std::int64_t i = 0; i < n; ++i) {
    for (int k = 0; k < 5; ++k) m.b(false);
    for (int k = 0; k < 3; ++k) m.bd(0.0);
    for (int k = 0; k < 2; ++k) m.bl(0);
  }
}

// The returned pointer points into `record`, which the caller owns and must keep alive while using
// the shape. A failed read, a record that is not a component and a component of another shape all
// give null, which the callers turn into a count of 0.
template <class Shape>
const Shape* dgn_shape_of(DwgMergedReader& r, std::string_view class_name,
                          std::optional<DgnLineStyleRecord>& record) {
  record = read_dgn_line_style_data(r, class_name);
  const auto* component = record ? std::get_if<objects::DgnLsComponent>(&*record) : nullptr;
  return component ? std::get_if<Shape>(&component->data.shape) : nullptr;
}

// One row of the table: how to write a record of n elements and how to count them once decoded.
// The two functions belong together, because the test expects `read` to return exactly the n that
// `write` was given.
struct Kind {
  // Also a key: conversions() refers to its rows by this text, so renaming a row here needs the
  // same change there.
  const char* name;
  // Elements of a record of about 2 MB: the test reads a quarter of them, then all.
  std::int64_t elements;
  // Some writers split n into halves, thirds, groups of 255 or lists of 32,000 by integer
  // division. `elements` has to be a multiple of that divisor, or the record would hold fewer
  // elements than the row claims and the count check would fail.
  std::function<void(FieldWriter& main, FieldWriter& handles, std::int64_t n)> write;
  // Decodes the record; the number of elements the decoded form holds.
  std::function<std::size_t(DwgMergedReader&)> read;
};

// Adds the two lists a loft can hold, so one counter serves both loft rows, each of which fills
// one list and leaves the other empty. A failed read or a node of another kind gives 0 rather than
// a crash, and the test then reports the missing elements.
std::size_t loft_cross_sections(DwgMergedReader& r) {
  const auto payload = read_solid_history_data(r, "ACSH_LOFT_CLASS", DwgVersion::AC18, kV);
  const auto* node = payload ? payload->as<objects::SolidHistoryNode>() : nullptr;
  const auto* loft = node ? std::get_if<objects::ShLoft>(&node->data) : nullptr;
  return loft ? loft->entities_92.size() + loft->entities_95.size() : 0;
}

// The row writes n / 2 numbers and n / 2 reals, so only the sum of both lists gives n back. For
// 4,400,000 elements each list holds 2,200,000.
std::size_t fillet_numbers(DwgMergedReader& r) {
  const auto payload = read_solid_history_data(r, "ACSH_FILLET_CLASS", DwgVersion::AC18, kV);
  const auto* node = payload ? payload->as<objects::SolidHistoryNode>() : nullptr;
  const auto* fillet = node ? std::get_if<objects::ShFillet>(&node->data) : nullptr;
  return fillet ? fillet->numbers_94.size() + fillet->values_41.size() : 0;
}

// Only the first column is counted because data_table writes just one. The test for an empty
// column list keeps the index valid when decoding stops early.
std::size_t table_cells(DwgMergedReader& r) {
  const auto table = read_data_table(r);
  return table && !table->columns.empty() ? table->columns[0].size() : 0;
}

// A solid hatch without gradient up to its loops; the caller writes `loops` loops.
void hatch_head(FieldWriter& m, std::int32_t loops) {
  // These gradient fields lead the record in the layout the hatch readers are asked for,
  // DwgVersion::AC18. They are written even for a solid fill, since the reader expects them before
  // the elevation and the pattern name.
  for (int i = 0; i < 2; ++i) m.bl(0);  // no gradient
  m.bd(0.0);
  m.bd(0.0);
  m.bl(0);
  m.bd(0.0);
  m.bl(0);  // no gradient colors
  m.t("");
  m.bd(0.0);  // elevation
  m.bd3({0, 0, 0});
  m.t("");
  m.b(true);   // solid
  m.b(false);  // not associative
  m.bl(loops);
}

// Style, pattern type, and no seed points.
void hatch_tail(FieldWriter& m) {
  m.bs(0);
  m.bs(1);
  m.bl(0);  // no seed points
}

// A hatch of `n` loops of the edge form without edges or sources.
void hatch_of_empty_loops(FieldWriter& m, FieldWriter&, std::int64_t n) {
  // A loop is three zero numbers, six bits in all, so 2,000,000 loops make about 1.5 MB and each
  // decoded loop may cost about 56 bytes of heap, fixed allowance included. A loop type that holds
  // its lists in place, several pointers each, can pass that quickly.
  hatch_head(m, static_cast<std::int32_t>(n));
  for (std::int64_t i = 0; i < n; ++i) {
    m.bl(0);  // edge form
    m.bl(0);  // no edges
    m.bl(0);  // no sources
  }
  hatch_tail(m);
}

// A path has either edges or polyline vertices, so adding both sizes lets the arc row and the
// polyline row share this counter. Each of them writes a single path that holds all n elements.
std::size_t hatch_edges_and_vertices(DwgMergedReader& r) {
  const HatchBody hatch = read_hatch_body(r, DwgVersion::AC18, false);
  std::size_t n = 0;
  for (const auto& p : hatch.paths) n += p.edges.size() + p.polyline_vertices.size();
  return n;
}

// The same value has to appear in three places: in the record's own handle field, in the handle
// map of the object reader and in the call that reads the proxy.
constexpr Handle kProxyHandle = 0x732;

// Entity common data carrying a graphics block of `n` zero bytes, then a proxy entity header.
void proxy_with_graphics(FieldWriter& m, FieldWriter& h, std::int64_t n) {
  // The fields follow the order of the common entity data, with the graphics block in the middle:
  // a presence flag, a raw 32-bit size, then the bytes. The proxy's own fields start only after
  // the common part ends, so a change to the common part must match what read_common_entity_data
  // consumes.
  m.rl(0);  // the size in bits, not read back
  m.h(kProxyHandle, 0);
  m.bs(0);
  m.b(true);
  m.rl(static_cast<std::uint32_t>(n));
  for (std::int64_t i = 0; i < n; ++i) m.rc(0);
  m.bb(2);
  m.bl(0);
  m.b(true);
  m.enc_index(1);
  m.bd(1.0);
  m.bb(0);
  m.bb(0);
  m.bs(0);
  m.rc(5);
  m.bl(520);
  m.t("AcDbZombie");
  // The literal is above the largest signed 32-bit value, so the cast keeps its 32 bits as a
  // negative number. Zeros take two bits as a BL, but this value needs the full form.
  m.bl(static_cast<std::int32_t>(0xFFFE0015u));
  m.b(true);
  test::write_common_entity_handles(h, 0x10);
}

std::size_t proxy_graphics_bytes(DwgMergedReader& r) {
  // Decodes in two steps, as the two parts of the record require. The object reader takes only the
  // common data from `r`; its own buffer is empty and its map has the one handle. The graphics are
  // then moved into the proxy, so this function adds no second copy of the block to the measured
  // peak.
  const DwgObjectReader objects(test::shared({}), {{kProxyHandle, 0}}, kV);
  DwgEntityCommonData common = objects.read_common_entity_data(r, 498);
  if (!common.graphics) return 0;
  const auto proxy = read_proxy_entity(r, DwgVersion::AC18, kV, std::move(*common.graphics), kProxyHandle);
  return proxy.graphics_payload.bytes.size();
}

// An associative action of the second version up to its value parameters, with `dependencies`
// dependencies not owned and of null handles.
void assoc_action_head(FieldWriter& m, FieldWriter& h, std::int64_t dependencies) {
  // A dependency costs one flag in the main stream and one byte in the handle stream, since a null
  // handle takes a byte whatever its code. That is nine bits each, or 1,125,000 bytes for
  // 1,000,000 dependencies, just above the test's floor of 1 MiB.
  m.bs(2);
  m.bl(0);
  h.h(0, 4);
  h.h(0, 3);
  m.bl(0);
  m.bl(0);
  m.bl(static_cast<std::int32_t>(dependencies));
  for (std::int64_t i = 0; i < dependencies; ++i) {
    m.b(false);
    h.h(0, 4);
  }
  m.bs(0);
  m.bl(0);  // no owned parameters
  m.bs(0);
}

// Context data of one class: version, default flag, scale handle.
void context_head(FieldWriter& m, FieldWriter& h) {
  // The scale handle goes to the handle stream, where order alone tells handles apart. Any handles
  // a row adds must therefore be written after this call.
  m.bs(4);
  m.b(false);
  h.h(0, 5);
}

// The result points into `o`, so the optional has to be a named variable that outlives the
// pointer. An empty optional or data of another class gives null.
template <class Data>
const Data* context_of(const std::optional<objects::ObjectContextData>& o) {
  return o ? std::get_if<Data>(&o->data) : nullptr;
}


// A table content of `columns` columns and one row of `cells` cells, every item empty but for
// `contents` contents of kind 0 in each cell.
void table_content(FieldWriter& m, FieldWriter& h, std::int64_t columns, std::int64_t cells,
                   std::int64_t contents = 0) {
  // Cells are counted by their row and not by the columns, so the rows of the test can ask for 0
  // columns and n cells, or n columns and 0 cells, and load one list at a time. With contents = 0
  // a cell is ten fields of two bits: 600,000 cells give 1,500,000 bytes.
  m.t("");
  m.t("");
  m.bl(static_cast<std::int32_t>(columns));
  // A column is seven fields of two bits, 14 bits in all. At 600,000 columns the record is
  // 1,050,000 bytes, only slightly over the 1,048,576 the test demands, so a lower count in that
  // row would fail the size check.
  for (std::int64_t i = 0; i < columns; ++i) {
    m.t("");
    m.bl(0);  // custom data
    m.bl(0);
    m.bl(0);  // no format
    m.bs(0);
    m.bl(0);  // style
    m.bd(0.0);
  }
  m.bl(1);  // one row
  m.bl(static_cast<std::int32_t>(cells));
  for (std::int64_t i = 0; i < cells; ++i) {
    m.bl(0);  // flags
    m.t("");
    m.bl(0);  // custom data
    m.bl(0);
    m.bl(0);  // not linked
    m.bl(static_cast<std::int32_t>(contents));
    for (std::int64_t k = 0; k < contents; ++k) {
      m.bl(0);  // of no kind
      m.bl(0);  // no attributes
      m.bs(0);  // no format
    }
    m.bl(0);  // no format
    m.bs(0);
    m.bl(0);  // style
    m.bl(0);  // no geometry
  }
  m.bl(0);  // the row's custom data, format, style and height
  m.bl(0);
  m.bl(0);
  m.bs(0);
  m.bl(0);
  m.bd(0.0);
  m.bl(0);  // no owned handles
  m.bl(0);  // no table format
  m.bs(0);
  m.bl(0);  // no merged ranges
  h.h(0, 5);
}


// A table content of 256 columns and 256 rows, all empty, with `ranges` distinct merged ranges of
// two rows or more.
void table_content_ranges(FieldWriter& m, FieldWriter& h, std::int64_t ranges) {
  // All pairs first <= last out of 256 values: 256 * 257 / 2 = 32,896 spans. The list serves for
  // rows and for columns, and since a range is a pair of different list entries, no two ranges are
  // equal.
  std::vector<std::pair<std::int32_t, std::int32_t>> spans;  // first <= last
  for (std::int32_t a = 0; a < 256; ++a)
    for (std::int32_t b = a; b < 256; ++b) spans.emplace_back(a, b);
  m.t("");
  m.t("");
  m.bl(256);
  for (int i = 0; i < 256; ++i) {
    m.t("");
    m.bl(0);
    m.bl(0);
    m.bl(0);
    m.bs(0);
    m.bl(0);
    m.bd(0.0);
  }
  m.bl(256);
  for (int i = 0; i < 256; ++i) {
    m.bl(0);  // no cells
    m.bl(0);
    m.bl(0);
    m.bl(0);
    m.bs(0);
    m.bl(0);
    m.bd(0.0);
  }
  m.bl(0);  // no owned handles
  m.bl(0);  // no table format
  m.bs(0);
  m.bl(static_cast<std::int32_t>(ranges));
  std::int64_t written = 0;
  for (const auto& rows : spans) {
    // Leaves out spans of a single row, so a range covers at least two cells even when its column
    // span is one column wide.
    if (rows.first == rows.second) continue;
    for (const auto& columns : spans) {
      // This ends only the inner loop; the outer one runs on and stops here at once for each
      // remaining row span. For 400,000 ranges, 400,000 / 32,896 is a little over 12, so thirteen
      // row spans are used, (0, 1) to (0, 13). The count written above would be wrong if `ranges`
      // exceeded the number of pairs, which is above a billion.
      if (written == ranges) break;
      m.bl(rows.first);
      m.bl(columns.first);
      m.bl(rows.second);
      m.bl(columns.second);
      ++written;
    }
  }
  h.h(0, 5);
}

// A table of the linked layout (release 2010 and later): the insert part and head, then the
// table content of `table_content`, then no break data.
void linked_layout_table(FieldWriter& m, FieldWriter& h, std::int64_t cells, std::int64_t contents = 0) {
  // The decoder must be called with DwgVersion::AC24 and DxfVersion::AC1024 for this record, as
  // the width of the head flag depends on the release. The text of the table content stays in the
  // main stream, because the reader is still created for kV.
  m.bd3({0, 0, 0});  // the insert part
  m.bb(3);
  m.bd(0.0);
  m.bd3({0, 0, 1});
  m.b(false);
  h.h(0, 5);
  m.rc(0);  // data version
  h.h(0, 5);
  m.bl(0);
  m.b(false);  // head flag, one bit in release 2010
  table_content(m, h, 0, cells, contents);
  m.bs(0);
  m.bd3({1, 0, 0});
  m.bl(0);  // no break data
  m.bl(0);  // no break row ranges
}

// Adds the columns and the cells of the first row. The rows of the test fill just one of the two,
// so the sum is n for both without a second counter.
std::size_t table_content_items(DwgMergedReader& r) {
  const TableContentData d = read_table_content_data(r, DwgVersion::AC18);
  return d.columns.size() + (d.rows.empty() ? 0 : d.rows[0].cells.size());
}

// Looks into one cell only, because the row that uses it writes a single cell with n contents.
// Both emptiness tests are needed before the two indexes.
std::size_t table_content_contents(DwgMergedReader& r) {
  const TableContentData d = read_table_content_data(r, DwgVersion::AC18);
  return d.rows.empty() || d.rows[0].cells.empty() ? 0 : d.rows[0].cells[0].contents.size();
}

// An older-layout table (before release 2010) of `rows` rows and `columns` columns, every cell of
// a type without content and without overrides, each with its column or row.
// With `value_contents`, as release 2007 writes them: text cells, each with an empty value.
void old_layout_table(FieldWriter& m, FieldWriter& h, std::int64_t rows, std::int64_t columns,
                      std::int32_t column_span = 0, bool value_contents = false) {
  // Besides its column width or row height, a cell takes 19 bits in the main stream and one byte
  // for its null handle. With the two bits of the width that is 29 bits, so 400,000 cells in one
  // row give about 1.45 MB. A span of 2 makes the span field ten bits instead of two.
  m.bd3({0, 0, 0});  // the insert part
  m.bb(3);
  m.bd(0.0);
  m.bd3({0, 0, 1});
  m.b(false);
  h.h(0, 5);
  m.bs(0);
  m.bd3({1, 0, 0});
  m.bl(static_cast<std::int32_t>(columns));
  m.bl(static_cast<std::int32_t>(rows));
  for (std::int64_t i = 0; i < columns; ++i) m.bd(0.0);
  for (std::int64_t i = 0; i < rows; ++i) m.bd(0.0);
  h.h(0, 5);  // table style
  for (std::int64_t i = 0; i < rows * columns; ++i) {
    m.bs(value_contents ? 1 : 0);
    m.rc(0);
    m.b(false);
    m.b(false);
    m.bl(column_span);
    m.bl(0);
    m.bd(0.0);
    h.h(0, 5);
    m.b(false);  // no overrides
    // These seven fields are two bits each and go between the override flag and the next cell.
    // Only the release 2007 layout has them, so this flag must be paired with a read as AC21 and
    // AC1021; read as AC18 the bits would be taken for the following cell.
    if (value_contents) {
      m.bl(0);  // value word
      m.bl(0);  // the value: format flags, an integer 0, no unit, no format, no text
      m.bl(0);
      m.bl(0);
      m.bl(0);
      m.t("");
      m.t("");
    }
  }
  for (int i = 0; i < 4; ++i) m.b(false);  // no table or border overrides
}

// Decodes the table and builds the entity model's table from it, as the document builder does.
std::size_t old_layout_items_of(DwgMergedReader& r, DwgVersion family, DxfVersion release) {
  // The decoded data is a temporary handed to table_from_data, so the peak covers both the
  // record's decoded form and the entity built from it.
  const entities::Table t = table_from_data(read_table(r, family, release), true, nullptr);
  // The sizes of the one row or column are not counted: a column and a row per cell.
  std::size_t n = t.columns.size() + t.rows.size() - 1;
  // With one row of 400,000 cells the columns and rows give 400,000 + 1 - 1, and the cells another
  // 400,000: 800,000, the n of that row. One column of 400,000 rows gives the same total, so both
  // shapes use this counter.
  for (const auto& row : t.rows) n += row.cells.size();
  return n;
}

// A leader root of no breaks up to its lines; the caller writes `lines` lines.
void leader_root_head(FieldWriter& m, std::int64_t lines) {
  // With no lines a root is 22 bits: two flags, two points of six bits and four fields of two. The
  // 700,000 roots of the context row thus make about 1.9 MB. The line count comes last, so lines
  // must follow directly.
  m.b(false);
  m.b(false);
  m.bd3({0, 0, 0});
  m.bd3({0, 0, 0});
  m.bl(0);  // no breaks
  m.bl(0);
  m.bd(0.0);
  m.bl(static_cast<std::int32_t>(lines));
}

// Leader lines of no points and no breaks, as a file before 2010 writes them.
void empty_leader_lines(FieldWriter& m, std::int64_t n) {
  // Six bits a line, which leaves about 56 bytes of heap for a decoded line when there are
  // 2,000,000 of them. Newer files store more fields per line, so the records built with this must
  // be read as a family before 2010.
  for (std::int64_t i = 0; i < n; ++i) {
    m.bl(0);  // no points
    m.bl(0);  // no breaks
    m.bl(0);  // index
  }
}

// What a context block holds after its roots: neither text nor block content.
void mleader_context_tail(FieldWriter& m) {
  // The two flags for text and block content are false, so nothing follows for either. A row that
  // wants text content cannot call this and writes the whole context block itself.
  m.bd(1.0);
  m.bd3({0, 0, 0});
  for (int i = 0; i < 3; ++i) m.bd(0.0);
  for (int i = 0; i < 4; ++i) m.bs(0);
  m.b(false);  // no text
  m.b(false);  // no block
  for (int i = 0; i < 3; ++i) m.bd3({0, 0, 0});
  m.b(false);
}

// A multileader entity before 2010 with one root of `lines` empty lines, whose line values (a
// line type, an arrowhead, its size) every line takes, and `labels` labels of no text.
void multileader_entity(FieldWriter& m, FieldWriter& h, std::int64_t lines, std::int64_t labels) {
  // The handles go to their own stream in the order of the calls: style, line type, arrowhead, two
  // null handles, then one for each label. A handle moved across another would be decoded as the
  // wrong reference even though the main stream stays intact.
  m.bl(1);
  leader_root_head(m, lines);
  empty_leader_lines(m, lines);
  mleader_context_tail(m);
  h.h(0x12, 5);  // style
  m.bl(0);
  m.bs(1);
  m.cmc_index(1);
  // Real handles, a weight and a size are given here instead of zeros because the decoded lines
  // take them over. Storing a full set of values in each of 2,000,000 lines would show in the
  // peak.
  h.h(0x15, 5);  // line type
  m.bl(25);
  m.b(true);
  m.b(true);
  m.bd(0.36);
  h.h(0x16, 5);  // arrowhead
  m.bd(0.18);
  m.bs(2);
  h.h(0, 5);
  for (int i = 0; i < 4; ++i) m.bs(0);
  m.cmc_index(2);
  m.b(false);
  h.h(0, 5);
  m.cmc_index(0);
  m.bd3({1, 1, 1});
  m.bd(0.0);
  m.bs(0);
  m.b(false);
  m.bl(0);  // no arrowhead overrides
  m.bl(static_cast<std::int32_t>(labels));
  for (std::int64_t i = 0; i < labels; ++i) {
    h.h(0, 5);
    m.t("");
    m.bs(0);
    m.bd(0.0);
  }
  m.b(false);
  m.bs(0);
  m.bs(0);
  m.bd(1.0);
}

// A SAB model of one record of `n` subtype braces (one byte each), then the terminator.
std::vector<std::uint8_t> sab_of_braces(std::int64_t n) {
  // Opening and closing braces alternate, so the nesting depth stays at one and closes again for
  // an even n. The rows use 2,000,000 and a quarter of that, both even; an odd n would leave a
  // brace open at the end of the record.
  entities::acis::test::SabBuilder b;
  b.header().name({"a"});
  for (std::int64_t i = 0; i < n; ++i) b.byte(i % 2 == 0 ? 15 : 16);
  b.byte(17).terminator();
  return b.bytes();
}
// The bytes of the model around the braces. As a brace is one byte, the size of a decoded model
// less this value is the number of braces that came through.
const std::size_t kSabOfNoBraces = sab_of_braces(0).size();

// The same braces, then an edge of eight pointers: a record the text is completed with a tail for.
std::vector<std::uint8_t> sab_of_braces_and_an_edge(std::int64_t n) {
  // Differs from sab_of_braces in its second record. The byte 17 ends the record of braces, and
  // the edge's eight pointers are null, so the model has a record with something to add while n
  // still counts only braces.
  entities::acis::test::SabBuilder b;
  b.header().name({"a"});
  for (std::int64_t i = 0; i < n; ++i) b.byte(i % 2 == 0 ? 15 : 16);
  b.byte(17).name({"edge"}).byte(12).u32(0xFFFFFFFF).byte(4).u32(0xFFFFFFFF);
  for (int i = 0; i < 8; ++i) b.byte(12).u32(0xFFFFFFFF);
  b.byte(17).terminator();
  return b.bytes();
}

// A 3DSOLID body before 2007 whose model is `sab`, without wireframe.
void solid_of_sab(FieldWriter& m, const std::vector<std::uint8_t>& sab) {
  m.b(false);
  m.b(false);
  m.bs(2);
  // The byte array goes in unaligned, straight after two flags and a short, so the reader has to
  // shift the whole model while copying it. The model carries its own end, so no length is written
  // for it.
  m.write_bytes(sab);
  m.b(false);  // no wireframe
  m.b(false);
}

// SAT text of one record of `n` one-letter words after `head` (its type, perhaps its attribute and
// history), as modeler blocks store it.
void solid_of_sat_words(FieldWriter& m, std::int64_t n, std::string_view head = "a") {
  // The first three lines are the header a SAT reader expects before the records. None of them has
  // a lower-case b, nor has the end marker or either `head` in use, so each b in the text is one
  // of the n words.
  std::string text = "700 0 1 0\n@4 test 8 ACIS 7.0 24 Thu Jan 01 00:00:00 2026 \n1 9.9999999999999995e-07 1e-10 \n";
  text += head;
  for (std::int64_t i = 0; i < n; ++i) text += " b";
  text += " #\nEnd-of-ACIS-data\n";
  m.b(false);
  m.b(false);
  m.bs(1);
  // The length counts the characters of the text and must be known before they are written, which
  // is why the text is put together in a string first.
  m.bl(static_cast<std::int32_t>(text.size()));
  for (const char ch : text) {
    const auto c = static_cast<std::uint8_t>(ch);
    // Characters from 33 to 126 are mirrored around the middle of that range, while blanks and
    // line ends stay as they are. The letter b, 98, becomes 159 - 98 = 61, which is the equals
    // sign. The mapping is its own inverse: 159 - 61 = 98.
    m.rc(c < 33 ? c : static_cast<std::uint8_t>(159 - c));
  }
  // A block length of zero ends the list of text blocks; the reader would otherwise take the
  // following flags for another length. The two flags after it say that there is no wireframe.
  m.bl(0);
  m.b(false);
  m.b(false);
}

// The model's text as DXF groups; the count of `needle` words in it.
std::size_t written_words(const entities::AcisData& acis, std::string_view needle) {
  // The text written for AC1018 has its characters mirrored as in the modeler blocks, so callers
  // pass the mirrored character and not the letter. A failed write returns 0, which the test sees
  // as missing elements.
  io::dxf::writer::testing::WriterHarness w(DxfVersion::AC1018);
  if (!io::dxf::writer::write_acis_text(w.text, acis).has_value()) return 0;
  std::size_t n = 0;
  // Goes on behind each hit, so hits do not overlap and the scan stays linear in the text. The
  // needle must not be empty, because the search moves on by its length.
  for (std::size_t at = w.out.find(needle); at != std::string::npos; at = w.out.find(needle, at + needle.size())) ++n;
  return n;
}

// A dynamic-block element of no name and an integer value of zero.
void block_element(FieldWriter& m) {
  for (int i = 0; i < 3; ++i) m.bl(0);
  m.bs(70);
  m.bs(0);
  m.bl(0);
  m.t("");
  for (int i = 0; i < 3; ++i) m.bl(0);
}

// A block action of that element with no handles or ids.
void block_action(FieldWriter& m) {
  block_element(m);
  m.bd3({0, 0, 0});
  m.bl(0);
  m.bl(0);
}

// A one-point parameter of that element without connections.
void block_1pt_parameter(FieldWriter& m) {
  block_element(m);
  m.b(false);
  m.b(false);
  m.bd3({0, 0, 0});
  m.bl(0);
  m.bl(0);
  m.bl(0);
}

// A lookup action of `rows` rows and `columns` columns: empty cells, then columns of zeros and
// empty names.
void lookup_action(FieldWriter& m, std::int64_t rows, std::int64_t columns) {
  // Cells come before the columns, though their number depends on the column count. The two rows
  // of the test use this to load one list each: n rows by 1 column gives n cells and one column,
  // and 0 rows by n columns gives no cells at all.
  block_action(m);
  m.bl(static_cast<std::int32_t>(rows));
  m.bl(static_cast<std::int32_t>(columns));
  for (std::int64_t i = 0; i < rows * columns; ++i) m.t("");
  for (std::int64_t i = 0; i < columns; ++i) {
    for (int k = 0; k < 3; ++k) m.bl(0);
    m.b(false);
    m.t("");
    m.b(false);
    m.t("");
  }
  m.b(false);
}

const objects::DimAssocData* dim_assoc_of(const objects::AssocObjectData& d) {
  return objects::assoc_body_if<objects::DimAssocData>(d);
}

// The payload is stored in `keep`, which the caller declares, because the pointer returned refers
// to it. With a local variable the pointer would dangle as soon as this function returned.
template <class Shape>
const Shape* block_payload(DwgMergedReader& r, std::string_view class_name,
                           std::optional<objects::DynamicBlockPayload>& keep) {
  keep = read_dynamic_block_data(r, class_name);
  return keep ? keep->as<Shape>() : nullptr;
}

// The number of elements `count` finds in the data object of `class_name`; 0 for another shape.
template <class Data>
std::size_t data_object_elements(DwgMergedReader& r, std::string_view class_name,
                                 std::size_t (*count)(const Data&)) {
  // The callers name `Data` explicitly. That lets a lambda without captures convert to the
  // function pointer, which the compiler could not do while still deducing the type. The pointer
  // `d` refers to the local `o`, so `count` has to return a number and keep nothing.
  const auto o = read_data_object_data(r, class_name);
  const auto* d = o ? std::get_if<Data>(&*o) : nullptr;
  return d ? count(*d) : 0;
}

// The model as the binary records of a data-storage section (release 2013 on); the count of
// one-letter texts `letter` in them.
std::size_t saved_letters(const entities::AcisData& acis, char letter) {
  // Release 2013 keeps the model apart from the entity, so the harness is made for AC1027 and the
  // bytes are looked up in its list of saved records. A failed conversion or an empty list gives 0
  // before back() is called.
  io::dxf::writer::testing::WriterHarness w(DxfVersion::AC1027);
  if (!io::dxf::writer::acis_data_for_save(w.s, acis, Handle{1}).has_value() || w.s.acds_records.empty()) return 0;
  const std::vector<std::uint8_t>& b = w.s.acds_records.back().second;
  std::size_t n = 0;
  // A one-letter text is three bytes: 7, the length 1 and the letter. After a hit the index skips
  // the two bytes already matched, so they cannot start another. Writing the limit as i + 2 < size
  // avoids the unsigned wrap that size - 2 would have on a record shorter than two bytes.
  for (std::size_t i = 0; i + 2 < b.size(); ++i)
    if (b[i] == 7 && b[i + 1] == 1 && b[i + 2] == static_cast<std::uint8_t>(letter)) ++n, i += 2;
  return n;
}

std::size_t old_layout_items(DwgMergedReader& r) { return old_layout_items_of(r, DwgVersion::AC18, kV); }

const std::vector<Kind>& kinds() {
  // Built at the first call and kept, so references, names and iterators into it stay valid for
  // both tests. Each count is picked so that the whole record passes 1 MiB at the row's bits per
  // element; a new row needs the same sum.
  static const std::vector<Kind> table = {
      {"solid-history loft: modeler bodies without a payload", 1'400'000,
       [](FieldWriter& m, FieldWriter& h, std::int64_t n) {
         history_node_base(m, h);
         m.bl(static_cast<std::int32_t>(n));
         // The number 15 takes ten bits and the flag one, so a body is 11 bits and 1,400,000 of
         // them give 1,925,000 bytes. Each may then cost about 100 bytes of heap decoded, which a
         // full body structure held in place could exceed.
         for (std::int64_t i = 0; i < n; ++i) {
           m.bl(15);
           m.b(true);  // no payload
         }
         m.bl(0);  // no guides
         loft_tail(m);
       },
       loft_cross_sections},
      {"solid-history loft: entities of one bit", 700'000,
       [](FieldWriter& m, FieldWriter& h, std::int64_t n) {
         history_node_base(m, h);
         m.bl(0);
         m.bl(static_cast<std::int32_t>(n));
         // Here the second list is loaded and the first one left empty. The number 19 takes ten
         // bits, the length 1 another ten and the single bit of data one: 21 bits for each entity.
         for (std::int64_t i = 0; i < n; ++i) {
           m.bl(19);
           m.bl(1);
           m.b(true);
         }
         loft_tail(m);
       },
       loft_cross_sections},
      {"solid-history fillet: numbers and reals of two bits", 4'400'000,
       [](FieldWriter& m, FieldWriter& h, std::int64_t n) {
         history_node_base(m, h);
         m.bl(1);
         m.bl(2);
         m.bl(3);
         // Both lists are announced with n / 2 entries, first the numbers and then the reals. The
         // record comes to 4,400,000 * 2 / 8 = 1,100,000 bytes, one of the smallest in the table.
         m.bl(static_cast<std::int32_t>(n / 2));
         for (std::int64_t i = 0; i < n / 2; ++i) m.bl(0);
         m.bl(static_cast<std::int32_t>(n / 2));
         for (std::int64_t i = 0; i < n / 2; ++i) m.bd(0.0);
         m.bl(0);
         m.bl(0);
       },
       fillet_numbers},
      {"data table: integers of two bits", 8'000'000,
       [](FieldWriter& m, FieldWriter& h, std::int64_t n) {
         data_table(m, h, 1, n, [](FieldWriter& mm, FieldWriter&) { mm.bl(0); });
       },
       table_cells},
      {"data table: reals of two bits", 8'000'000,
       [](FieldWriter& m, FieldWriter& h, std::int64_t n) {
         data_table(m, h, 2, n, [](FieldWriter& mm, FieldWriter&) { mm.bd(0.0); });
       },
       table_cells},
      {"data table: empty texts", 8'000'000,
       [](FieldWriter& m, FieldWriter& h, std::int64_t n) {
         // The tightest shape for texts: about 18 bytes of heap are allowed for each. On common
         // 64-bit libraries a std::string object alone is 24 or 32 bytes, so a plain list of
         // strings for 8,000,000 cells would already be over the limit.
         data_table(m, h, 3, n, [](FieldWriter& mm, FieldWriter&) { mm.t(""); });
       },
       table_cells},
      {"data table: points of six bits", 2'600'000,
       [](FieldWriter& m, FieldWriter& h, std::int64_t n) {
         data_table(m, h, 4, n, [](FieldWriter& mm, FieldWriter&) { mm.bd3({0, 0, 0}); });
       },
       table_cells},
      {"data table: handles of one byte", 2'000'000,
       [](FieldWriter& m, FieldWriter& h, std::int64_t n) {
         // The main stream holds only the table's head here and the cells are all in the handle
         // stream. The size of the record is therefore taken as the sum of both streams.
         data_table(m, h, 5, n, [](FieldWriter&, FieldWriter& hh) { hh.h(0, 5); });
       },
       table_cells},
      {"table content: empty cells of one row", 600'000,
       [](FieldWriter& m, FieldWriter& h, std::int64_t n) { table_content(m, h, 0, n); }, table_content_items},
      {"table of the linked layout: empty cells of one row", 600'000,
       [](FieldWriter& m, FieldWriter& h, std::int64_t n) { linked_layout_table(m, h, n); },
       [](DwgMergedReader& r) {
         // Decoded and built into the entity model's table, as the document builder does.
         const entities::Table t =
             table_from_data(read_table(r, DwgVersion::AC24, DxfVersion::AC1024), false, nullptr);
         return t.rows.empty() ? std::size_t{0} : t.rows[0].cells.size();
       }},
      {"table content: contents of kind 0 in one cell", 2'400'000,
       [](FieldWriter& m, FieldWriter& h, std::int64_t n) { table_content(m, h, 0, 1, n); }, table_content_contents},
      {"table of the linked layout: contents of kind 0 in one cell", 2'400'000,
       [](FieldWriter& m, FieldWriter& h, std::int64_t n) { linked_layout_table(m, h, 1, n); },
       [](DwgMergedReader& r) {
         // Decoded and built into the entity model's table, as the document builder does.
         const entities::Table t =
             table_from_data(read_table(r, DwgVersion::AC24, DxfVersion::AC1024), false, nullptr);
         return t.rows.empty() || t.rows[0].cells.empty() ? std::size_t{0} : t.rows[0].cells[0].contents.size();
       }},
      {"table content: empty columns", 600'000,
       [](FieldWriter& m, FieldWriter& h, std::int64_t n) { table_content(m, h, n, 0); }, table_content_items},
      {"older-layout table: empty cells of one row", 2 * 400'000,
       [](FieldWriter& m, FieldWriter& h, std::int64_t n) { old_layout_table(m, h, 1, n / 2); }, old_layout_items},
      {"table content: distinct merged ranges", 400'000, table_content_ranges,
       [](DwgMergedReader& r) {
         // With the builder's canonical list: each range looked up once among those taken.
         const TableContentData d = read_table_content_data(r, DwgVersion::AC18);
         // 400,000 ranges that are all different must all survive, so the size of the canonical
         // list equals n. Comparing each range with those taken before it would be some 80 billion
         // comparisons and would show in the time at once.
         return d.canonical_merged_ranges().size();
       }},
      {"older-layout table: cells of one row each spanning two columns", 2 * 300'000,
       [](FieldWriter& m, FieldWriter& h, std::int64_t n) { old_layout_table(m, h, 1, n / 2, 2); }, old_layout_items},
      {"older-layout table: empty cells of one column", 2 * 400'000,
       [](FieldWriter& m, FieldWriter& h, std::int64_t n) { old_layout_table(m, h, n / 2, 1); }, old_layout_items},
      {"older-layout table of release 2007: cells of one row each with an empty value", 2 * 250'000,
       [](FieldWriter& m, FieldWriter& h, std::int64_t n) { old_layout_table(m, h, 1, n / 2, 0, true); },
       [](DwgMergedReader& r) { return old_layout_items_of(r, DwgVersion::AC21, DxfVersion::AC1021); }},
      {"dictionary: unnamed entries", 1'600'000,
       [](FieldWriter& m, FieldWriter& h, std::int64_t n) {
         m.bl(static_cast<std::int32_t>(n));
         m.bs(1);
         m.rc(0);
         // An entry is two bits of empty name in the main stream and one byte in the handle
         // stream, ten bits together, so 1,600,000 entries make 2,000,000 bytes. The names are
         // equal, so the decoder must keep entries with repeated names apart for the count to
         // hold.
         for (std::int64_t i = 0; i < n; ++i) {
           m.t("");
           h.h(0, 5);
         }
       },
       [](DwgMergedReader& r) { return read_dictionary(r, DwgVersion::AC18).entries.size(); }},
      {"layer filter: empty names", 8'000'000,
       [](FieldWriter& m, FieldWriter&, std::int64_t n) {
         m.bl(static_cast<std::int32_t>(n));
         for (std::int64_t i = 0; i < n; ++i) m.t("");
       },
       [](DwgMergedReader& r) { return read_layer_filter(r).names.size(); }},
      {"view representation: sketches of no references and no geometry", 1'400'000,
       [](FieldWriter& m, FieldWriter& h, std::int64_t n) {
         // A view representation has many fixed fields before and after its sketches. They are
         // written in full, since the check for an empty reader error needs a record that decodes
         // to its end and not just as far as the list.
         for (int i = 0; i < 5; ++i) m.bl(0);
         m.t("");
         m.bl(0);
         m.bl(0);
         m.t("");
         m.write_bit_long_long(0);
         m.b(false);
         m.bl(0);
         m.write_bit_long_long(0);
         m.bl(0);  // the guid
         m.bs(0);
         m.bs(0);
         for (int i = 0; i < 8; ++i) m.rc(0);
         m.rc(0);
         for (int i = 0; i < 16; ++i) m.bd(0.0);
         m.bl(0);
         m.write_bit_long_long(0);
         m.bl(0);
         m.bl(0);
         m.bl(static_cast<std::int32_t>(n));
         // A sketch without references and geometry is five numbers and two flags, 12 bits. At
         // 1,400,000 sketches the list is 2,100,000 bytes, and the few dozen fields around it do
         // not matter to the measure.
         for (std::int64_t i = 0; i < n; ++i) {
           m.bl(0);
           m.bl(0);
           m.bl(0);  // no references
           m.bl(0);
           m.b(false);
           m.bl(0);  // a geometry kind without fields
           m.b(false);
         }
         for (int i = 0; i < 7; ++i) h.h(0, 5);
         m.rd(0.0);
         m.rd(0.0);
         m.bd(0.0);
         h.h(0, 5);
         m.b(false);
         m.bs(0);
         h.h(0, 5);
         h.h(0, 5);
         m.bl(0);  // no object paths
         m.bl(0);  // no optional handle
         m.b(false);
         h.h(0, 5);
         m.bl(0);
         m.bl(0);
         m.write_bit_long_long(0);
         m.bl(0);
         m.bl(0);
         m.write_bit_long_long(0);
         m.b(false);  // no block path
         h.h(0, 5);
       },
       [](DwgMergedReader& r) { return read_view_rep(r).sketches.size(); }},
      {"section settings: geometry settings of zeros and empty names", 1'000'000,
       [](FieldWriter& m, FieldWriter& h, std::int64_t n) {
         m.bl(0);
         m.bl(1);  // one type setting
         m.bl(0);
         m.bl(0);
         m.bl(0);  // no source objects
         h.h(0, 5);
         m.t("");
         m.bl(static_cast<std::int32_t>(n));
         // The heaviest element of the plain lists: 42 bits, since it has a raw byte among its
         // fields of two bits. The 1,000,000 settings take 5,250,000 bytes, and each may cost up
         // to about 350 bytes of heap for its four texts, its colour and its numbers.
         for (std::int64_t i = 0; i < n; ++i) {
           for (int k = 0; k < 3; ++k) m.bl(0);
           m.bs(0);  // the colour: no index, no value, no names
           m.bl(0);
           m.rc(0);
           m.t("");
           m.t("");
           m.bd(0.0);
           m.t("");
           m.bl(0);
           for (int k = 0; k < 3; ++k) m.bs(0);
           m.t("");
           for (int k = 0; k < 3; ++k) m.bd(0.0);
         }
       },
       [](DwgMergedReader& r) {
         const objects::SectionSettings s = read_section_settings(r, DwgVersion::AC18);
         return s.type_settings.empty() ? std::size_t{0} : s.type_settings[0].geometry_settings.size();
       }},
      {"layer index: unnamed entries", 1'300'000,
       [](FieldWriter& m, FieldWriter& h, std::int64_t n) {
         m.bl(0);
         m.bl(0);
         m.bl(static_cast<std::int32_t>(n));
         for (std::int64_t i = 0; i < n; ++i) {
           m.bl(0);
           m.t("");
           h.h(0, 5);
         }
       },
       [](DwgMergedReader& r) {
         return data_object_elements<objects::data::LayerIndex>(
             r, "LAYER_INDEX", [](const objects::data::LayerIndex& d) { return d.entries.size(); });
       }},
      {"break data: references of zeros", 700'000,
       [](FieldWriter& m, FieldWriter& h, std::int64_t n) {
         m.bs(0);
         m.bl(static_cast<std::int32_t>(n));
         for (std::int64_t i = 0; i < n; ++i) {
           m.bs(0);
           m.b(false);
           m.bl(0);
           m.bs(0);
           m.bl(0);
           m.bd3({0, 0, 0});
           m.bd3({0, 0, 0});
           m.bs(0);
         }
         h.h(0, 5);
         h.h(0, 5);
       },
       [](DwgMergedReader& r) {
         return data_object_elements<objects::data::BreakData>(
             r, "BREAKDATA", [](const objects::data::BreakData& d) { return d.references.size(); });
       }},
      {"id buffer: null handles", 2'000'000,
       [](FieldWriter& m, FieldWriter& h, std::int64_t n) {
         m.rc(0);
         m.bl(static_cast<std::int32_t>(n));
         for (std::int64_t i = 0; i < n; ++i) h.h(0, 5);
       },
       [](DwgMergedReader& r) {
         return data_object_elements<objects::data::IdBuffer>(
             r, "IDBUFFER", [](const objects::data::IdBuffer& d) { return d.handles.size(); });
       }},
      {"point cloud colour map: empty ramps", 2'000'000,
       [](FieldWriter& m, FieldWriter&, std::int64_t n) {
         m.bs(0);
         for (int i = 0; i < 3; ++i) m.t("");
         m.bl(static_cast<std::int32_t>(n));
         for (std::int64_t i = 0; i < n; ++i) {
           m.t("");
           m.bs(0);
           m.bl(0);
           m.t("");
         }
         m.bl(0);
       },
       [](DwgMergedReader& r) { return read_point_cloud_color_map(r).color_ramps.size(); }},
      {"xrecord: one-byte integers", 700'000,
       [](FieldWriter& m, FieldWriter&, std::int64_t n) {
         // The length is in bytes and not in entries: a group code of two bytes and a value of one
         // give 3 * n. For 700,000 entries that is 2,100,000, which still fits the 32-bit field.
         m.bl(static_cast<std::int32_t>(3 * n));
         for (std::int64_t i = 0; i < n; ++i) {
           // The group code is stored low byte first: 0x18 and then 0x01 make 0x0118, which is
           // 280.
           m.rc(0x18);  // group 280, one byte
           m.rc(0x01);
           m.rc(0);
         }
         m.bs(1);
       },
       [](DwgMergedReader& r) { return read_xrecord(r).entries.size(); }},
      {"spline: knots and control points of zeros", 2'600'000,
       [](FieldWriter& m, FieldWriter&, std::int64_t n) {
         const auto each = static_cast<std::int32_t>(n / 2);
         m.bl(1);  // by control points
         m.bl(3);
         m.b(false);
         m.b(false);
         m.b(false);
         m.bd(0.0);
         m.bd(0.0);
         // Two counts in a row, for knots and for control points. Both are n / 2, so 1,300,000
         // knots of two bits and as many points of six bits give 1,300,000 bytes. The lists come
         // later, in the same order, after the flag for weights.
         m.bl(each);
         m.bl(each);
         m.b(false);  // no weights
         for (std::int32_t i = 0; i < each; ++i) m.bd(0.0);
         for (std::int32_t i = 0; i < each; ++i) m.bd3({0, 0, 0});
       },
       [](DwgMergedReader& r) {
         const SplineBody spline = read_spline(r, kV);
         return spline.knots.size() + spline.control_points.size();
       }},
      {"spline: fit points of zeros", 2'600'000,
       [](FieldWriter& m, FieldWriter&, std::int64_t n) {
         m.bl(2);  // by fit points
         m.bl(3);
         m.bd(0.0);
         m.bd3({0, 0, 0});
         m.bd3({0, 0, 0});
         m.bl(static_cast<std::int32_t>(n));
         for (std::int64_t i = 0; i < n; ++i) m.bd3({0, 0, 0});
       },
       [](DwgMergedReader& r) { return read_spline(r, kV).fit_points.size(); }},
      {"mesh: vertices, edges and creases of zeros", 4'200'000,
       [](FieldWriter& m, FieldWriter&, std::int64_t n) {
         // The elements are split evenly over three lists, 1,400,000 each. A vertex, an edge and a
         // crease are 6 + 4 + 2 = 12 bits together, so the record has 2,100,000 bytes. The face
         // list between them stays empty.
         const auto each = static_cast<std::int32_t>(n / 3);
         m.bs(2);
         m.b(false);
         m.bl(0);
         m.bl(each);
         for (std::int32_t i = 0; i < each; ++i) m.bd3({0, 0, 0});
         m.bl(0);  // no faces
         m.bl(each);
         for (std::int32_t i = 0; i < each; ++i) {
           m.bl(0);
           m.bl(0);
         }
         m.bl(each);
         for (std::int32_t i = 0; i < each; ++i) m.bd(0.0);
         m.bl(0);
       },
       [](DwgMergedReader& r) {
         const MeshBody mesh = read_mesh(r);
         return mesh.vertices.size() + mesh.edges.size() + mesh.creases.size();
       }},
      {"point cloud: unnamed source files", 8'000'000,
       [](FieldWriter& m, FieldWriter&, std::int64_t n) {
         m.bs(1);
         m.bd3({0, 0, 0});
         m.t("cloud");
         m.bl(static_cast<std::int32_t>(n));
         for (std::int64_t i = 0; i < n; ++i) m.t("");
       },
       [](DwgMergedReader& r) { return read_point_cloud(r, DwgVersion::AC18, kV).source_files.size(); }},
      {"proxy graphics: a block of zero bytes", 2'000'000, proxy_with_graphics, proxy_graphics_bytes},
      {"hatch: empty edge loops", 2'000'000,
       hatch_of_empty_loops,
       [](DwgMergedReader& r) { return read_hatch_body(r, DwgVersion::AC18, false).paths.size(); }},
      {"hatch: empty edge loops, built into the entity", 2'000'000,
       hatch_of_empty_loops,
       [](DwgMergedReader& r) { return hatch_from_record(r, DwgVersion::AC18, false).boundary_paths.size(); }},
      {"hatch: arc edges of zeros", 100'000,
       [](FieldWriter& m, FieldWriter&, std::int64_t n) {
         // One loop with n edges, unlike the rows above that have n loops. The raw centre point
         // alone is 16 bytes, which is why 100,000 arcs are enough: 143 bits each make about 1.8
         // MB.
         hatch_head(m, 1);
         m.bl(0);
         m.bl(static_cast<std::int32_t>(n));
         for (std::int64_t i = 0; i < n; ++i) {
           m.rc(2);
           m.rd2({0, 0});
           m.bd(0.0);
           m.bd(0.0);
           m.bd(0.0);
           m.b(false);
         }
         m.bl(0);
         hatch_tail(m);
       },
       hatch_edges_and_vertices},
      {"hatch: polyline vertices without bulges", 100'000,
       [](FieldWriter& m, FieldWriter&, std::int64_t n) {
         hatch_head(m, 1);
         m.bl(2);  // polyline form
         m.b(false);
         // The first flag says that no bulges follow the vertices and the second that the polyline
         // is closed. A vertex is then just two raw reals, 16 bytes.
         m.b(true);
         m.bl(static_cast<std::int32_t>(n));
         for (std::int64_t i = 0; i < n; ++i) m.rd2({0, 0});
         m.bl(0);
         hatch_tail(m);
       },
       hatch_edges_and_vertices},
      {"lwpolyline: vertices repeating the previous one, built into the entity", 4'000'000,
       [](FieldWriter& m, FieldWriter&, std::int64_t n) {
         m.bs(0);
         m.bl(static_cast<std::int32_t>(n));
         // The first vertex is stored in full and the others as differences from the one before,
         // so the loop starts at 1. A coordinate equal to its predecessor takes two bits, so a
         // vertex takes four, and 4,000,000 of them make 2,000,000 bytes.
         m.rd2({0, 0});
         for (std::int64_t i = 1; i < n; ++i) {
           m.dd(0.0, 0.0);
           m.dd(0.0, 0.0);
         }
       },
       [](DwgMergedReader& r) {
         return lwpolyline_from_body(read_lwpolyline_body(r, DwgVersion::AC18, false)).vertices.size();
       }},
      {"leader: points of zeros", 2'000'000,
       [](FieldWriter& m, FieldWriter& h, std::int64_t n) {
         m.b(false);
         m.bs(0);
         m.bs(0);
         m.bl(static_cast<std::int32_t>(n));
         for (std::int64_t i = 0; i < n; ++i) m.bd3({0, 0, 0});
         for (int k = 0; k < 5; ++k) m.bd3({0, 0, 0});
         m.bd(0.0);
         m.bd(0.0);
         m.b(false);
         m.b(false);
         m.bs(0);
         m.b(false);
         m.b(false);
         h.h(0, 5);
         h.h(0, 5);
       },
       [](DwgMergedReader& r) { return read_leader(r, DwgVersion::AC18, kV).points.size(); }},
      {"multileader root: empty leader lines", 2'000'000,
       [](FieldWriter& m, FieldWriter&, std::int64_t n) {
         leader_root_head(m, n);
         // The count in the head and the number of lines written here must be the same n, since
         // nothing else marks the end of the list.
         empty_leader_lines(m, n);
       },
       [](DwgMergedReader& r) { return read_leader_root(r, DwgVersion::AC18).lines.size(); }},
      {"multileader: empty leader lines taking the entity's line values", 2'000'000,
       [](FieldWriter& m, FieldWriter& h, std::int64_t n) { multileader_entity(m, h, n, 0); },
       [](DwgMergedReader& r) {
         const MultiLeaderData d = read_multileader(r, DwgVersion::AC18, kV);
         return d.context.leader_roots.empty() ? std::size_t{0} : d.context.leader_roots[0].lines.size();
       }},
      {"multileader: labels of no text", 1'000'000,
       [](FieldWriter& m, FieldWriter& h, std::int64_t n) { multileader_entity(m, h, 0, n); },
       [](DwgMergedReader& r) { return read_multileader(r, DwgVersion::AC18, kV).block_attributes.size(); }},
      {"multileader context: empty leader roots", 700'000,
       [](FieldWriter& m, FieldWriter&, std::int64_t n) {
         m.bl(static_cast<std::int32_t>(n));
         for (std::int64_t i = 0; i < n; ++i) leader_root_head(m, 0);
         mleader_context_tail(m);
       },
       [](DwgMergedReader& r) { return read_multileader_context(r, DwgVersion::AC18, false).leader_roots.size(); }},
      {"multileader context: text content of column sizes of zeros", 8'000'000,
       [](FieldWriter& m, FieldWriter& h, std::int64_t n) {
         m.bl(0);  // no roots
         m.bd(1.0);
         m.bd3({0, 0, 0});
         for (int i = 0; i < 3; ++i) m.bd(0.0);
         for (int i = 0; i < 4; ++i) m.bs(0);
         m.b(true);  // text content
         m.t("");
         m.bd3({0, 0, 0});
         h.h(0, 5);
         m.bd3({0, 0, 0});
         m.bd3({0, 0, 0});
         for (int i = 0; i < 4; ++i) m.bd(0.0);
         m.bs(0);
         m.cmc_index(0);
         m.bs(0);
         m.bs(0);
         m.cmc_index(0);
         m.bd(0.0);
         m.bl(0);
         m.b(false);
         m.b(false);
         m.bs(0);
         m.b(false);
         m.bd(0.0);
         m.bd(0.0);
         m.b(false);
         // The column sizes are the last list of the text content, so the fields before them must
         // all be present even though they are zero. At two bits a size, 8,000,000 sizes take
         // 2,000,000 bytes.
         m.bl(static_cast<std::int32_t>(n));
         for (std::int64_t i = 0; i < n; ++i) m.bd(0.0);
         m.b(false);
         m.b(false);
         for (int i = 0; i < 3; ++i) m.bd3({0, 0, 0});
         m.b(false);
       },
       [](DwgMergedReader& r) { return read_multileader_context(r, DwgVersion::AC18, false).column_sizes.size(); }},
      {"multileader line: points of zeros and empty breaks", 2'000'000,
       [](FieldWriter& m, FieldWriter&, std::int64_t n) {
         m.b(false);
         m.b(false);
         m.bd3({0, 0, 0});
         m.bd3({0, 0, 0});
         m.bl(0);
         m.bl(0);
         m.bd(0.0);
         m.bl(1);  // one line
         // Half of the elements are points and half are breaks within the same line. A point of
         // six bits and a break of four give ten bits a pair, or 1,250,000 bytes for 1,000,000
         // pairs.
         m.bl(static_cast<std::int32_t>(n / 2));
         for (std::int64_t i = 0; i < n / 2; ++i) m.bd3({0, 0, 0});
         m.bl(static_cast<std::int32_t>(n / 2));
         for (std::int64_t i = 0; i < n / 2; ++i) {
           m.bl(0);
           m.bl(0);
         }
         m.bl(0);
       },
       [](DwgMergedReader& r) {
         const auto root = read_leader_root(r, DwgVersion::AC18);
         // The breaks are kept apart from the line in `extras`, which may be absent; the accessor
         // then gives an empty one. Both lists are needed to reach n.
         return root.lines.empty() ? std::size_t{0} : root.lines[0].points.size() + root.lines[0].extras.value_or_empty().breaks.size();
       }},
      {"dynamic block: action handles and ids", 2'000'000,
       [](FieldWriter& m, FieldWriter& h, std::int64_t n) {
         for (int i = 0; i < 3; ++i) m.bl(0);
         m.bs(70);
         m.bs(0);
         m.bl(0);
         m.t("");
         for (int i = 0; i < 3; ++i) m.bl(0);
         m.bd3({0, 0, 0});
         m.bl(static_cast<std::int32_t>(n / 2));
         // The handles lie in the handle stream and the ids in the main one, though their counts
         // are both in the main stream. The reader has to move on in two places at once, and
         // either list left short would change the sum.
         for (std::int64_t i = 0; i < n / 2; ++i) h.h(0, 5);
         m.bl(static_cast<std::int32_t>(n / 2));
         for (std::int64_t i = 0; i < n / 2; ++i) m.bl(0);
       },
       [](DwgMergedReader& r) {
         const auto action = read_block_action(r);
         return action.handles.size() + action.ids.size();
       }},
      {"dynamic block: connections of empty names", 4'000'000,
       [](FieldWriter& m, FieldWriter&, std::int64_t n) {
         m.bl(static_cast<std::int32_t>(n));
         for (std::int64_t i = 0; i < n; ++i) {
           m.bl(0);
           m.t("");
         }
       },
       [](DwgMergedReader& r) { return read_block_connections(r).size(); }},
      {"dynamic block lookup action: empty cells of one column", 8'000'000,
       [](FieldWriter& m, FieldWriter&, std::int64_t n) { lookup_action(m, n, 1); },
       [](DwgMergedReader& r) {
         std::optional<objects::DynamicBlockPayload> keep;
         const auto* o = block_payload<objects::BlockLookupAction>(r, "BLOCKLOOKUPACTION", keep);
         return o ? o->cells.size() : 0;
       }},
      {"dynamic block lookup action: columns of zeros and empty names", 1'000'000,
       [](FieldWriter& m, FieldWriter&, std::int64_t n) { lookup_action(m, 0, n); },
       [](DwgMergedReader& r) {
         std::optional<objects::DynamicBlockPayload> keep;
         const auto* o = block_payload<objects::BlockLookupAction>(r, "BLOCKLOOKUPACTION", keep);
         return o ? o->columns.size() : 0;
       }},
      {"dynamic block stretch action: handles and codes without indexes", 2'000'000,
       [](FieldWriter& m, FieldWriter& h, std::int64_t n) {
         block_action(m);
         for (int i = 0; i < 2; ++i) {
           m.bl(0);
           m.t("");
         }
         m.bl(0);  // no frame points
         m.bl(static_cast<std::int32_t>(n / 2));
         // Two lists of different shape are loaded together. An entry of the first is a handle
         // byte and a two-bit count, an entry of the second two fields of two bits, so a pair is
         // 14 bits and the record about 1.75 MB.
         for (std::int64_t i = 0; i < n / 2; ++i) {
           h.h(0, 5);
           m.bs(0);
         }
         m.bl(static_cast<std::int32_t>(n / 2));
         for (std::int64_t i = 0; i < n / 2; ++i) {
           m.bl(0);
           m.bs(0);
         }
         m.bd(0.0);
         m.bd(0.0);
         m.rc(0);
       },
       [](DwgMergedReader& r) {
         std::optional<objects::DynamicBlockPayload> keep;
         const auto* o = block_payload<objects::BlockStretchAction>(r, "BLOCKSTRETCHACTION", keep);
         return o ? o->stretch_handles.size() + o->stretch_codes.size() : 0;
       }},
      {"dynamic block visibility: states of no name and no lists", 2'400'000,
       [](FieldWriter& m, FieldWriter&, std::int64_t n) {
         block_1pt_parameter(m);
         m.b(false);
         m.t("");
         m.t("");
         m.b(false);
         m.bl(0);
         m.bl(static_cast<std::int32_t>(n));
         for (std::int64_t i = 0; i < n; ++i) {
           m.t("");
           m.bl(0);
           m.bl(0);
         }
       },
       [](DwgMergedReader& r) { return read_block_visibility_parameter(r).states.size(); }},
      {"evaluation graph: nodes and edges of zeros", 1'400'000,
       [](FieldWriter& m, FieldWriter& h, std::int64_t n) {
         m.bl(0);
         m.bl(0);
         m.bl(static_cast<std::int32_t>(n / 2));
         // A node is seven numbers and a handle, an edge ten numbers. With 700,000 of each, at 22
         // and 20 bits, the record is about 3.7 MB.
         for (std::int64_t i = 0; i < n / 2; ++i) {
           for (int k = 0; k < 7; ++k) m.bl(0);
           h.h(0, 5);
         }
         m.bl(static_cast<std::int32_t>(n / 2));
         for (std::int64_t i = 0; i < n / 2; ++i)
           for (int k = 0; k < 10; ++k) m.bl(0);
       },
       [](DwgMergedReader& r) {
         std::optional<objects::DynamicBlockPayload> keep;
         const auto* g = block_payload<objects::BlockEvaluationGraph>(r, "ACAD_EVALUATION_GRAPH", keep);
         return g ? g->nodes.size() + g->edges.size() : 0;
       }},
      {"constraint group: nodes of an unknown class, before release 2013", 1'100'000,
       [](FieldWriter& m, FieldWriter& h, std::int64_t n) {
         assoc_action_head(m, h, 0);
         m.bl(0);  // no value parameters
         m.bl(0);
         m.b(false);
         for (int i = 0; i < 3; ++i) m.bd3({0, 0, 0});
         h.h(0, 5);
         m.bl(0);  // no group handles
         m.bl(static_cast<std::int32_t>(n));
         m.bl(static_cast<std::int32_t>(n));
         for (std::int64_t i = 0; i < n; ++i) {
           m.t("");
           m.bl(0);  // id
           m.rc(0);  // flags
           m.bl(0);  // no connections
         }
       },
       [](DwgMergedReader& r) {
         const auto d = read_associative_data(r, "ACDBASSOC2DCONSTRAINTGROUP", DwgVersion::AC18, kV);
         const auto* g = d ? objects::assoc_body_if<objects::AssocConstraintGroupData>(*d) : nullptr;
         return g ? g->nodes.size() : 0;
       }},
      {"constraint group: listed nodes of no class, from release 2013", 900'000,
       [](FieldWriter& m, FieldWriter& h, std::int64_t n) {
         assoc_action_head(m, h, 0);
         m.bl(0);  // no value parameters
         m.bl(0);
         m.b(false);
         for (int i = 0; i < 3; ++i) m.bd3({0, 0, 0});
         h.h(0, 5);
         m.bl(0);  // no group handles
         // From release 2013 on the first node stands alone, before the list of the others. It is
         // written with zeros and is not one of the n, which is why the counter below takes one
         // off.
         m.bl(1);  // the first node
         m.bl(0);
         m.bl(0);
         m.b(false);
         m.bl(0);  // no classes
         m.bl(static_cast<std::int32_t>(n));
         for (std::int64_t i = 0; i < n; ++i) {
           m.b(false);
           m.bl(0);  // no class
           m.bl(0);
         }
         // The listed nodes are written in two passes: first a flag and two numbers for each, then
         // the body of each. A decoder has to remember n nodes between the passes, and a search
         // for the matching entry in the second one would be quadratic.
         for (std::int64_t i = 0; i < n; ++i) {
           m.bl(0);  // id
           m.bl(0);  // no connections
           m.rc(0);  // flags
         }
       },
       [](DwgMergedReader& r) {
         const auto d = read_associative_data(r, "ACDBASSOC2DCONSTRAINTGROUP", DwgVersion::AC18, DxfVersion::AC1027);
         const auto* g = d ? objects::assoc_body_if<objects::AssocConstraintGroupData>(*d) : nullptr;
         // Takes off the first node. The test for an empty list comes first, because 0 - 1 in an
         // unsigned type would give a huge number instead of 0.
         return g && !g->nodes.empty() ? g->nodes.size() - 1 : 0;
       }},
      {"dimension association: empty xref paths of one reference", 8'000'000,
       [](FieldWriter& m, FieldWriter& h, std::int64_t n) {
         m.bl(1);  // the first point only
         m.b(false);
         m.rc(0);
         h.h(0, 5);
         m.t("");
         m.rc(0);  // no snap
         m.bl(0);  // no handles
         m.bl(0);
         m.bl(0);
         // All paths belong to one reference of the first point, so a single list takes the whole
         // load. At two bits a path the limit leaves about 18 bytes of heap for each, less than a
         // string object needs.
         m.bl(static_cast<std::int32_t>(n));
         for (std::int64_t i = 0; i < n; ++i) m.t("");
         for (int i = 0; i < 4; ++i) m.bd(0.0);
         m.b(false);  // no next reference
       },
       [](DwgMergedReader& r) {
         const auto d = read_associative_data(r, "ACDBDIMASSOC", DwgVersion::AC18, kV);
         const auto* a = d ? dim_assoc_of(*d) : nullptr;
         return a && !a->point_references[0].empty() ? a->point_references[0][0].main_xref_paths.size() : 0;
       }},
      {"associative action: dependencies of null handles", 1'000'000,
       [](FieldWriter& m, FieldWriter& h, std::int64_t n) {
         assoc_action_head(m, h, n);
         m.bl(0);
       },
       [](DwgMergedReader& r) { return read_assoc_action(r).dependencies.size(); }},
      {"associative action: empty value parameters", 800'000,
       [](FieldWriter& m, FieldWriter& h, std::int64_t n) {
         assoc_action_head(m, h, 0);
         m.bl(static_cast<std::int32_t>(n));
         for (std::int64_t i = 0; i < n; ++i) {
           m.bl(0);
           m.t("");
           m.bl(0);
           m.bl(0);  // no variables
           h.h(0, 4);
         }
       },
       [](DwgMergedReader& r) { return read_assoc_action(r).value_params.size(); }},
      {"associative action: variables of no value", 1'000'000,
       [](FieldWriter& m, FieldWriter& h, std::int64_t n) {
         assoc_action_head(m, h, 0);
         m.bl(1);
         m.bl(0);
         m.t("");
         m.bl(0);
         m.bl(static_cast<std::int32_t>(n));
         // A single value parameter holds the n variables here, while the row above has n
         // parameters without variables. The parameter's own handle therefore comes after those of
         // the variables.
         for (std::int64_t i = 0; i < n; ++i) {
           m.bs(0);
           h.h(0, 4);
         }
         h.h(0, 4);
       },
       [](DwgMergedReader& r) {
         const auto action = read_assoc_action(r);
         return action.value_params.empty() ? std::size_t{0} : action.value_params[0].variables.size();
       }},
      {"leader context data: vertices of zeros", 2'000'000,
       [](FieldWriter& m, FieldWriter& h, std::int64_t n) {
         context_head(m, h);
         m.bl(static_cast<std::int32_t>(n));
         for (std::int64_t i = 0; i < n; ++i) m.bd3({0, 0, 0});
         m.bd3({0, 0, 0});
         m.b(false);
         m.bd3({0, 0, 0});
         m.bd3({0, 0, 0});
       },
       [](DwgMergedReader& r) {
         const auto o = read_object_context_data(r, "ACDB_LEADEROBJECTCONTEXTDATA_CLASS", DwgVersion::AC18, kV);
         const auto* leader = context_of<objects::LeaderContextData>(o);
         return leader ? leader->vertices.size() : 0;
       }},
      {"mtext context data: column heights of zeros", 8'000'000,
       [](FieldWriter& m, FieldWriter& h, std::int64_t n) {
         context_head(m, h);
         m.bl(0);
         m.bd3({0, 0, 0});
         m.bd3({0, 0, 0});
         for (int i = 0; i < 4; ++i) m.bd(0.0);
         // With this column type the heights are listed one by one, and only after the other
         // column fields. The count and the heights are thus separated by two reals and two flags.
         m.bl(2);  // columns of their own heights
         m.bl(static_cast<std::int32_t>(n));
         m.bd(0.0);
         m.bd(0.0);
         m.b(false);
         m.b(false);
         for (std::int64_t i = 0; i < n; ++i) m.bd(0.0);
       },
       [](DwgMergedReader& r) {
         const auto o = read_object_context_data(r, "ACDB_MTEXTOBJECTCONTEXTDATA_CLASS", DwgVersion::AC18, kV);
         const auto* mtext = context_of<objects::MTextContextData>(o);
         return mtext && mtext->columns ? mtext->columns->heights.size() : 0;
       }},
      {"mtext attribute context data: null attribute handles", 2'000'000,
       [](FieldWriter& m, FieldWriter& h, std::int64_t n) {
         context_head(m, h);
         m.bs(0);
         m.bd(0.0);
         for (int i = 0; i < 4; ++i) m.rd(0.0);
         m.b(true);  // an embedded MTEXT part
         m.bl(static_cast<std::int32_t>(n));
         m.b(false);
         m.bs(0);
         m.b(false);
         m.bl(0);
         m.bd3({0, 0, 0});
         m.bd3({0, 0, 0});
         for (int i = 0; i < 4; ++i) m.bd(0.0);
         m.bl(0);  // no columns
         // Four handles more than the count announced are written. Three of them are decoded into
         // the same list as the n attribute handles, which is why the counter below takes 3 off.
         for (std::int64_t i = 0; i < n + 4; ++i) h.h(0, 5);
       },
       [](DwgMergedReader& r) {
         const auto o =
             read_object_context_data(r, "ACDB_MTEXTATTRIBUTEOBJECTCONTEXTDATA_CLASS", DwgVersion::AC18, kV);
         const auto* attribute = context_of<objects::MTextAttributeContextData>(o);
         return attribute && attribute->embedded ? attribute->embedded->attribute_handles.size() - 3 : 0;
       }},
      {"multileader context data: empty leader lines", 2'000'000,
       [](FieldWriter& m, FieldWriter& h, std::int64_t n) {
         context_head(m, h);
         m.bl(1);
         leader_root_head(m, n);
         empty_leader_lines(m, n);
         mleader_context_tail(m);
       },
       [](DwgMergedReader& r) {
         const auto o = read_object_context_data(r, "ACDB_MLEADEROBJECTCONTEXTDATA_CLASS", DwgVersion::AC18, kV);
         const auto* context = context_of<entities::MultiLeaderContext>(o);
         return context && !context->leader_roots.empty() ? context->leader_roots[0].lines.size() : 0;
       }},
      {"3DSOLID: a binary model of one-byte braces, decoded and built", 2'000'000,
       [](FieldWriter& m, FieldWriter&, std::int64_t n) { solid_of_sab(m, sab_of_braces(n)); },
       [](DwgMergedReader& r) {
         const entities::AcisData acis = acis_from_modeler_data(read_acis_entity(r, DwgVersion::AC18, kV, false));
         // Expects the decoded model to have the bytes that were written, no more and no less. The
         // difference is n only if the fixed part is unchanged, as kSabOfNoBraces was measured
         // from the same builder.
         return acis.sab_data.size() - kSabOfNoBraces;
       }},
      {"3DSOLID: SAT text of one-letter words, decoded and written", 1'000'000,
       [](FieldWriter& m, FieldWriter&, std::int64_t n) { solid_of_sat_words(m, n); },
       [](DwgMergedReader& r) {
         const entities::AcisData acis = acis_from_modeler_data(read_acis_entity(r, DwgVersion::AC18, kV, false));
         // The letter b is written as an equals sign in the mirrored text, see solid_of_sat_words.
         // The count is taken from the DXF output, so reading the text and writing it again both
         // have to be complete.
         return written_words(acis, "=");
       }},
      // Braces write as the text's "$" and "\"", which nothing else of this model writes.
      {"3DSOLID: a binary model of one-byte braces, written as SAT text", 2'000'000,
       [](FieldWriter& m, FieldWriter&, std::int64_t n) { solid_of_sab(m, sab_of_braces(n)); },
       [](DwgMergedReader& r) {
         const entities::AcisData acis = acis_from_modeler_data(read_acis_entity(r, DwgVersion::AC18, kV, false));
         // The opening brace is 123 and becomes 159 - 123 = 36, the dollar sign; the closing one
         // is 125 and becomes 34, the quotation mark. Half of the n are of each sort, so the two
         // counts are added.
         return written_words(acis, "$") + written_words(acis, "\"");
       }},
      {"3DSOLID: a binary model of one-byte braces and an edge to complete, written as SAT text", 2'000'000,
       [](FieldWriter& m, FieldWriter&, std::int64_t n) { solid_of_sab(m, sab_of_braces_and_an_edge(n)); },
       [](DwgMergedReader& r) {
         const entities::AcisData acis = acis_from_modeler_data(read_acis_entity(r, DwgVersion::AC18, kV, false));
         return written_words(acis, "$") + written_words(acis, "\"");
       }},
      {"3DSOLID: SAT text of one-letter words, written as binary records for release 2013", 1'000'000,
       [](FieldWriter& m, FieldWriter&, std::int64_t n) { solid_of_sat_words(m, n, "point $-1 -1"); },
       [](DwgMergedReader& r) {
         const entities::AcisData acis = acis_from_modeler_data(read_acis_entity(r, DwgVersion::AC18, kV, false));
         return saved_letters(acis, 'b');
       }},
      {"3DSOLID: isoline wires of no points", 800'000,
       [](FieldWriter& m, FieldWriter&, std::int64_t n) {
         m.b(false);
         m.b(false);
         m.bs(1);
         m.bl(0);  // no SAT text
         m.b(true);  // wireframe
         m.b(false);
         m.bl(0);
         m.b(true);  // isolines
         m.bl(static_cast<std::int32_t>(n));
         // A wire takes 17 bits: one raw byte, four fields of two bits and a flag. At 800,000
         // wires the record is 1,700,000 bytes, and a decoded wire may cost about 157 bytes of
         // heap.
         for (std::int64_t i = 0; i < n; ++i) {
           m.rc(0);
           m.bl(0);
           m.bs(0);
           m.bl(0);
           m.bl(0);  // no points
           m.b(false);  // no transform
         }
         m.bl(0);  // no silhouettes
         m.b(false);
       },
       [](DwgMergedReader& r) { return read_acis_entity(r, DwgVersion::AC18, kV, false).wires.size(); }},
      {"3DSOLID: silhouettes of no wires", 600'000,
       [](FieldWriter& m, FieldWriter&, std::int64_t n) {
         m.b(false);
         m.b(false);
         m.bs(1);
         m.bl(0);  // no SAT text
         m.b(true);  // wireframe
         m.b(false);
         m.bl(0);
         m.b(false);  // no isolines
         m.bl(static_cast<std::int32_t>(n));
         for (std::int64_t i = 0; i < n; ++i) {
           m.bl(0);
           for (int k = 0; k < 3; ++k) m.bd3({0, 0, 0});
           m.b(false);
           m.b(false);  // no wires
         }
         m.b(false);
       },
       [](DwgMergedReader& r) { return read_acis_entity(r, DwgVersion::AC18, kV, false).silhouettes.size(); }},
      {"hatch context data: loops without a path", 4'000'000,
       [](FieldWriter& m, FieldWriter& h, std::int64_t n) {
         context_head(m, h);
         m.bs(0);  // no pattern lines
         for (int i = 0; i < 4; ++i) m.bd(0.0);
         m.bl(static_cast<std::int32_t>(n));
         // The shortest loop in the table, three bits. That allows about 28 bytes of heap for each
         // of 4,000,000 loops, so a decoded loop has room for little more than its flags and a
         // pointer or two.
         for (std::int64_t i = 0; i < n; ++i) {
           m.bl(0);
           m.b(true);
         }
       },
       [](DwgMergedReader& r) {
         const auto o = read_object_context_data(r, "ACDB_HATCHSCALECONTEXTDATA_CLASS", DwgVersion::AC18, kV);
         const auto* hatch = context_of<objects::HatchContextData>(o);
         return hatch ? hatch->loops.size() : 0;
       }},
      {"mline: vertices of zeros, every line of the style without parameters, built into the entity", 12'000,
       [](FieldWriter& m, FieldWriter& h, std::int64_t n) {
         m.bd(0.0);
         m.rc(0);
         m.bd3({0, 0, 0});
         m.bd3({0, 0, 0});
         m.bs(0);
         m.rc(255);  // lines in the style
         // The vertex count is a 16-bit field, so n must not exceed 32,767. This row stays at
         // 12,000 and gets its size from the 255 lines at each vertex instead.
         m.bs(static_cast<std::int16_t>(n));
         for (std::int64_t i = 0; i < n; ++i) {
           for (int k = 0; k < 3; ++k) m.bd3({0, 0, 0});
           // A vertex takes 18 bits for its three points and 4 * 255 = 1,020 bits for the lines,
           // 1,038 in all. The 12,000 vertices make about 1.56 MB and hold 3,060,000 lines, so the
           // limit is in effect about 38 bytes of heap a line.
           for (int line = 0; line < 255; ++line) {
             m.bs(0);
             m.bs(0);
           }
         }
         h.h(0, 5);
       },
       [](DwgMergedReader& r) { return mline_from_body(read_mline(r)).vertices.size(); }},
      {"mline: parameters of zeros on every line of one vertex", 255 * 32'000,
       [](FieldWriter& m, FieldWriter& h, std::int64_t n) {
         m.bd(0.0);
         m.rc(0);
         m.bd3({0, 0, 0});
         m.bd3({0, 0, 0});
         m.bs(0);
         m.rc(255);  // lines in the style
         m.bs(1);    // one vertex
         for (int k = 0; k < 3; ++k) m.bd3({0, 0, 0});
         for (int line = 0; line < 255; ++line) {
           // The parameters of a line are counted in 16 bits, so n is spread over all 255 lines:
           // 32,000 for each in the whole record and 8,000 in the quarter. The two-bit reals give
           // 2,040,000 bytes.
           m.bs(static_cast<std::int16_t>(n / 255));
           for (std::int64_t i = 0; i < n / 255; ++i) m.bd(0.0);
           m.bs(0);
         }
         h.h(0, 5);
       },
       [](DwgMergedReader& r) {
         const MLineBody mline = read_mline(r);
         std::size_t n = 0;
         for (const auto& v : mline.vertices)
           for (const auto& seg : v.segments) n += seg.parameters.size();
         return n;
       }},
      // A list holds at most 32767 entries, so the record nests: a list of lists of unnamed
      // entries of a type without a value, four bits each.
      {"material texture: lists of unnamed entries without a value", 128 * 32'000,
       [](FieldWriter& m, FieldWriter&, std::int64_t n) {
         m.bs(2);
         m.bs(6);
         // The outer list has n / 32,000 entries, 128 in the whole record and 32 in the quarter.
         // Only this number grows with n; the inner lists keep their 32,000 entries, which stays
         // below the limit of the 16-bit count.
         m.bs(static_cast<std::int16_t>(n / 32'000));
         for (std::int64_t list = 0; list < n / 32'000; ++list) {
           m.t("");
           m.bs(2);
           m.bs(6);
           m.bs(32'000);
           for (int i = 0; i < 32'000; ++i) {
             m.t("");
             m.bs(256);
           }
           m.b(false);
         }
         m.b(false);
       },
       [](DwgMergedReader& r) {
         const objects::MaterialTexture t = read_material_texture(r, 0);
         std::size_t n = 0;
         // Counts only the entries of the inner lists. The 128 entries of the outer list are
         // carriers and are left out, since n does not include them.
         for (const auto& [name, list] : t.more().entries) n += list.more().entries.size();
         return n;
       }},
      {"DGN line-style stroke pattern: strokes of zeros", 1'100'000,
       [](FieldWriter& m, FieldWriter&, std::int64_t n) {
         dgn_component_head(m, 3);
         dgn_stroke_pattern(m, n);
       },
       [](DwgMergedReader& r) {
         std::optional<DgnLineStyleRecord> record;
         const auto* c = dgn_shape_of<objects::DgnLsStrokePatternComponent>(r, "LSSTROKEPATTERNCOMPONENT", record);
         return c ? c->pattern.strokes.size() : 0;
       }},
      {"DGN line-style internal component: strokes of zeros", 1'100'000,
       [](FieldWriter& m, FieldWriter&, std::int64_t n) {
         dgn_component_head(m, 6);
         dgn_stroke_pattern(m, n);
         // The fields an internal component has beyond those of the stroke pattern component. The
         // strokes are the same, so this row tests the same block inside another shape.
         m.bl(0);
         m.bl(0);
         m.b(false);
         m.bl(0);
       },
       [](DwgMergedReader& r) {
         std::optional<DgnLineStyleRecord> record;
         const auto* c = dgn_shape_of<objects::DgnLsInternalComponent>(r, "LSINTERNALCOMPONENT", record);
         return c ? c->pattern.strokes.size() : 0;
       }},
      {"DGN line-style point component: symbol references of zeros and null symbols", 600'000,
       [](FieldWriter& m, FieldWriter& h, std::int64_t n) {
         dgn_component_head(m, 4);
         m.bl(static_cast<std::int32_t>(n));
         for (std::int64_t i = 0; i < n; ++i) {
           for (int k = 0; k < 6; ++k) m.b(false);
           for (int k = 0; k < 3; ++k) m.bl(0);
           for (int k = 0; k < 3; ++k) m.bd(0.0);
           m.bl(0);
         }
         h.h(0, 5);
         // The n symbols come after the component's own handle, in the same order as the
         // references in the main stream. The decoder has to bring entry i of one stream together
         // with entry i of the other.
         for (std::int64_t i = 0; i < n; ++i) h.h(0, 5);
       },
       [](DwgMergedReader& r) {
         std::optional<DgnLineStyleRecord> record;
         const auto* c = dgn_shape_of<objects::DgnLsPointComponent>(r, "LSPOINTCOMPONENT", record);
         return c ? c->symbols.size() : 0;
       }},
      {"DGN line-style compound component: entries of zero offsets and null components", 1'600'000,
       [](FieldWriter& m, FieldWriter& h, std::int64_t n) {
         dgn_component_head(m, 2);
         m.bl(static_cast<std::int32_t>(n));
         // The offsets are all in the main stream and the components all in the handle stream, so
         // an entry is put together from both. It takes ten bits, and 1,600,000 entries make
         // 2,000,000 bytes.
         for (std::int64_t i = 0; i < n; ++i) m.bd(0.0);
         for (std::int64_t i = 0; i < n; ++i) h.h(0, 5);
       },
       [](DwgMergedReader& r) {
         std::optional<DgnLineStyleRecord> record;
         const auto* c = dgn_shape_of<objects::DgnLsCompoundComponent>(r, "LSCOMPOUNDCOMPONENT", record);
         return c ? c->entries.size() : 0;
       }},
  };
  return table;
}

// Result of either kind of run. measure() fills `elements` and leaves `text_bytes` at 0, while
// convert() does the opposite, so each test checks only the one its function sets.
struct Measured {
  std::int64_t record_bytes = 0;
  std::int64_t peak = 0;
  double seconds = 0;
  std::size_t elements = 0;    // decoded
  // Unsigned, as the sink counts in the same type; the test casts the record size before comparing
  // the two.
  std::uint64_t text_bytes = 0;  // converted
  std::string error;
};

Measured measure(const Kind& kind, std::int64_t n) {
  FieldWriter m(kV), h(kV);
  // The record is written once and its size taken before anything is measured, so neither the
  // writing nor the encoded bytes count as time or heap of the decoder.
  kind.write(m, h, n);
  Measured out;
  out.record_bytes = static_cast<std::int64_t>(m.bytes().size() + h.bytes().size());
  // A start value larger than any real run, so that the first call to std::min replaces it.
  out.seconds = 1e9;
  // Two runs, keeping the shorter time and the higher peak. A pause of the machine can only
  // lengthen a run, so the minimum is the steadier time, while the heap limit has to hold in both
  // runs.
  for (int run = 0; run < 2; ++run) {
    // Each run needs a new reader, because decoding moves its positions forward. It is made before
    // the heap is watched, so its own storage is not charged to the decoder.
    DwgMergedReader r = test::streams_reader(m, nullptr, h, kV);
    const drevanto::test::PeakHeap peak;
    const auto start = std::chrono::steady_clock::now();
    // `read` returns only a number, so the decoded form is built and released within this call.
    // The time includes its release, and the peak still shows it at its largest.
    out.elements = kind.read(r);
    out.seconds = std::min(out.seconds, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    out.peak = std::max(out.peak, peak.bytes());
    // The error is taken after the peak has been read, so its text does not add to the heap
    // measured. The second run replaces the error of the first, which decoded the same bytes.
    out.error = test::error_of(r);
  }
  return out;
}

TEST(RepeatedElements, ARecordCostsABoundedMultipleOfItsBytesInLinearTime) {
  for (const Kind& kind : kinds()) {
    SCOPED_TRACE(kind.name);
    // The quarter serves only as the base for the time. Comparing the code with itself on the same
    // machine avoids a fixed limit in seconds: linear work takes about 4 times as long, a pass per
    // element about 16 times, and the limit of 8 lies between them.
    const Measured quarter = measure(kind, kind.elements / 4);
    const Measured whole = measure(kind, kind.elements);
    EXPECT_EQ(whole.error, "");
    // Guards the other checks: a decoder that gives up early would be fast and small. The exact
    // count shows that the heap and time below belong to the complete record.
    EXPECT_EQ(whole.elements, static_cast<std::size_t>(kind.elements)) << "every element decoded";
    // Keeps the element counts of the table meaningful. A record under 1,048,576 bytes would be
    // covered mostly by the fixed 16 MiB, and the limit per byte would test very little.
    EXPECT_GT(whole.record_bytes, 1 << 20) << "a record of megabytes";
    // Where the heap cannot be watched the peak means nothing, so only this check is left out; the
    // counts and the time are still tested.
    if (drevanto::test::peak_heap_available()) {
      EXPECT_LE(whole.peak, kHeapPerByte * whole.record_bytes + kHeapAllowance)
          << whole.peak / std::max<std::int64_t>(1, whole.record_bytes) << " bytes of heap a byte of the record";
    }
    // Four times the elements: a pass per element would take sixteen times as long.
    EXPECT_LT(whole.seconds, 8 * quarter.seconds + 0.05) << quarter.seconds << " s, then " << whole.seconds << " s";
  }
}

// What the program's file does with the text: holds every piece for good as it comes, so the
// writer frees it at once. What a conversion holds is then the document and the writer's state.
struct FileLikeSink final : io::dxf::writer::PieceSink {
  // Counts bytes instead of keeping the pieces. If the sink stored them, the text would be part of
  // the measured heap, and the peak would show the sink rather than the conversion.
  std::uint64_t taken = 0;
  void take(std::string_view piece) override { taken += piece.size(); }
  void settle() override {}
  // Reports all bytes taken so far as final, so no piece waits for a later confirmation, and
  // settle() has nothing left to do.
  std::uint64_t held_for_good() const override { return taken; }
};

// A record of a row of kinds() decoded, built into a drawing as the document builder does, and the
// drawing written to the file as the program writes it.
struct Converted {
  // Must be equal, character for character, to the name of a row of kinds(). That row supplies the
  // record and the element count, and the build function must suit its layout.
  const char* kind;
  // A plain function pointer is enough as the lambdas capture nothing. The function reads from `r`
  // and leaves its result in `doc`, which owns it from then on.
  void (*build)(document::CadDocument& doc, DwgMergedReader& r);
};

const std::vector<Converted>& conversions() {
  static const std::vector<Converted> table = {
      {"lwpolyline: vertices repeating the previous one, built into the entity",
       [](document::CadDocument& doc, DwgMergedReader& r) {
         doc.add_entity(lwpolyline_from_body(read_lwpolyline_body(r, DwgVersion::AC18, false)));
       }},
      {"hatch: empty edge loops, built into the entity",
       [](document::CadDocument& doc, DwgMergedReader& r) {
         doc.add_entity(hatch_from_record(r, DwgVersion::AC18, false));
       }},
      {"mline: vertices of zeros, every line of the style without parameters, built into the entity",
       [](document::CadDocument& doc, DwgMergedReader& r) { doc.add_entity(mline_from_body(read_mline(r))); }},
      {"3DSOLID: a binary model of one-byte braces, written as SAT text",
       [](document::CadDocument& doc, DwgMergedReader& r) {
         entities::Solid3D solid;
         // The decoded modeler data is a temporary, so it is gone before the drawing is written
         // and only the built model remains during the writing.
         solid.acis = acis_from_modeler_data(read_acis_entity(r, DwgVersion::AC18, kV, false));
         doc.add_entity(std::move(solid));
       }},
      {"xrecord: one-byte integers",
       [](document::CadDocument& doc, DwgMergedReader& r) {
         objects::XRecord x;
         x.entries = read_xrecord(r).entries;
         // The handle comes from the document's own counter and the owner is the dictionary of
         // named objects, both set before the object is inserted. The record itself gives only the
         // entries.
         x.handle = doc.allocate_handle();
         x.owner = doc.header.named_objects_dictionary_handle;
         doc.insert_object(objects::ObjectBox(std::move(x)));
       }},
  };
  return table;
}

Measured convert(const Kind& kind, const Converted& c, std::int64_t n) {
  FieldWriter m(kV), h(kV);
  kind.write(m, h, n);
  Measured out;
  out.record_bytes = static_cast<std::int64_t>(m.bytes().size() + h.bytes().size());
  DwgMergedReader r = test::streams_reader(m, nullptr, h, kV);
  // The peak is watched from here on, after the record and its reader exist. It covers the
  // building, the writing and the document together, since they are alive at the same time.
  const drevanto::test::PeakHeap peak;
  const auto start = std::chrono::steady_clock::now();
  {
    // The document, the sink and the writer live in this block, so they are destroyed before the
    // time is taken. Releasing a large drawing is part of the cost, and a release with a pass per
    // element would show.
    document::CadDocument doc;
    c.build(doc, r);
    FileLikeSink sink;
    std::string text;
    io::dxf::writer::DxfTextWriter w(text);
    // The writer gets its settings and the sink before the document is written, because pieces
    // leave for the sink while write_dxf_document runs. Attached afterwards, the sink would leave
    // the whole text in memory and the heap limit would no longer hold.
    w.track_references();
    w.keep_parts_apart();
    w.allow_mending_ahead();
    w.send_pieces_to(&sink, io::dxf::writer::DxfTextWriter::kSendFloorStarted);
    const io::dxf::writer::WriteResult written = io::dxf::writer::write_dxf_document(w, doc, DxfVersion::AC1032, nullptr);
    if (!written) out.error = written.error().message();
    // Comes after the document is written, when it is known which references lead nowhere. Only
    // then can the next line ask whether anything mended ahead of time turned out wrong.
    w.clear_dangling_references();
    if (w.mended_ahead_wrongly()) out.error += "told wrong";
    // The text is what the sink has taken and what the writer still holds, less the part that
    // would otherwise be counted in both.
    out.text_bytes = sink.taken + w.size() - w.sent_and_unchanged();
  }
  out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  out.peak = peak.bytes();
  // An error of the writer is kept, and the reader is asked only if there was none. The first
  // cause is therefore the one the test reports.
  if (out.error.empty()) out.error = test::error_of(r);
  return out;
}

// The record converted: its text is tens of bytes an element, but it goes to the file as it is
// written, so the conversion holds what the decode holds and little more.
TEST(RepeatedElements, ARecordConvertedToTheFileCostsABoundedMultipleOfItsBytes) {
  for (const Converted& c : conversions()) {
    SCOPED_TRACE(c.kind);
    // kinds() returns a reference to its static table, so the iterator stays valid after this
    // statement. The names are compared as string views, by content: comparing the pointers could
    // fail for two equal literals.
    const auto it = std::ranges::find_if(kinds(), [&](const Kind& k) { return std::string_view(k.name) == c.kind; });
    // Stops the test if a name has no match, since the lines below use the iterator. An
    // expectation that only notes the failure would go on to dereference the end of the table.
    ASSERT_NE(it, kinds().end());
    const Measured quarter = convert(*it, c, it->elements / 4);
    const Measured whole = convert(*it, c, it->elements);
    EXPECT_EQ(whole.error, "");
    // Shows that the heap check below has something to prove: with more text than record, a
    // conversion that kept its whole text would have that much to hold as well.
    EXPECT_GT(whole.text_bytes, static_cast<std::uint64_t>(whole.record_bytes)) << "the text outgrows the record";
    if (drevanto::test::peak_heap_available()) {
      EXPECT_LE(whole.peak, kHeapPerByte * whole.record_bytes + kHeapAllowance)
          << whole.peak / std::max<std::int64_t>(1, whole.record_bytes) << " bytes of heap a byte of the record, "
          << whole.text_bytes / std::max<std::int64_t>(1, whole.record_bytes) << " bytes of text";
    }
    // The 0.05 s matter when the quarter is very quick: at 1 ms the limit is 0.058 s instead of
    // 0.008 s, which a short pause could exceed. There is only one run here, so a pause is not
    // evened out as in measure().
    EXPECT_LT(whole.seconds, 8 * quarter.seconds + 0.05) << quarter.seconds << " s, then " << whole.seconds << " s";
  }
}

}  // namespace
}  // namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID
