#pragma once
// A test-side reader of DXF text: the group-code/value pairs split into records, with what the
// end-to-end tests check (handles, handle references, entity counts by container, table
// record names). It reads what a DXF file says and trusts nothing else; a malformed pair stops
// the scan with an error text.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "types/handle.hpp"

namespace drevanto::testing {

struct DxfHandleRef {
  int code = 0;
  Handle handle = 0;
};

// One record: a group 0 and the pairs up to the next group 0.
struct DxfRecord {
  std::string type;     // the group-0 value: "LINE", "TABLE", "LAYER", "DICTIONARY", ...
  std::string section;  // "HEADER", "CLASSES", "TABLES", "BLOCKS", "ENTITIES", "OBJECTS", ...
  std::string table;    // in TABLES: the table the record stands in ("LAYER" for its head too)
  std::string block;    // in BLOCKS: the name of the enclosing block, BLOCK and ENDBLK included
  std::string name;     // the first group 2 (record, table or block name)
  std::string layout_name;  // LAYOUT objects: the group 1 after "AcDbLayout"
  std::optional<Handle> handle;  // group 5, or 105 in DIMSTYLE records
  std::optional<Handle> owner;   // the first group 330 outside the reactor list
  bool paper_space = false;      // group 67 with value 1
  // Handles that must name a record of the file (or be 0): group 330 outside the reactor
  // list, 340-369 and 390-399.
  std::vector<DxfHandleRef> refs;
  std::vector<Handle> reactors;  // group 330 inside {ACAD_REACTORS ... }, which may be stale
  // Groups 320-329 and 331-339, soft references that may name records the file does not hold.
  std::vector<DxfHandleRef> loose;
  std::size_t line = 0;             // line number of the group-0 code, from 1
};

struct DxfHeaderHandle {
  std::string variable;
  int code = 0;
  Handle handle = 0;
};

// Entities by kind in one container: "ENTITIES/model", "ENTITIES/paper" or "BLOCK <name>".
using DxfKindCounts = std::map<std::string, std::size_t>;

struct DxfScan {
  std::string error;  // empty when every pair was read
  std::size_t pairs = 0;
  bool crlf = false;  // line ends of the first line
  std::vector<std::string> sections;  // section names in file order
  std::vector<DxfRecord> records;     // every record outside HEADER, in file order
  std::string acadver;
  std::optional<Handle> handseed;
  std::vector<DxfHeaderHandle> header_handles;  // header variables held as handles (330, 340-369, 390-399)
  std::map<std::string, DxfKindCounts> entities;  // container -> kind -> count (no BLOCK / ENDBLK)
  std::map<std::string, std::vector<std::string>> table_names;  // "LAYER" -> record names in order
  std::vector<std::string> block_names;   // BLOCK records of the BLOCKS section, in order
  std::vector<std::string> layout_names;  // LAYOUT objects, in order

  [[nodiscard]] bool ok() const { return error.empty(); }
};

inline constexpr std::string_view kModelSpace = "ENTITIES/model";
inline constexpr std::string_view kPaperSpace = "ENTITIES/paper";

// The container key of the entities of a block of the BLOCKS section.
[[nodiscard]] std::string block_container(std::string_view block_name);

// A handle value: upper- or lower-case hexadecimal, surrounding blanks allowed; none when the
// text is empty or holds anything else or more than 16 digits.
[[nodiscard]] std::optional<Handle> parse_dxf_handle(std::string_view text);

[[nodiscard]] DxfScan scan_dxf(std::string_view text);
// The scan of a file; an unreadable file gives an error.
[[nodiscard]] DxfScan scan_dxf_file(const std::filesystem::path& path);

// The lines of a DXF text, line ends (LF or CR LF) dropped, viewing `text`.
[[nodiscard]] std::vector<std::string_view> dxf_lines(std::string_view text);

// The OBJECTS records whose name `keep` takes, keyed by name, a blank and handle text: their
// lines (code and value lines, line ends dropped) in file order, viewing `text`.
[[nodiscard]] std::map<std::string, std::vector<std::string_view>> object_record_lines(
    std::string_view text, bool (*keep)(std::string_view record_name));

// The whole file as bytes; empty when unreadable.
[[nodiscard]] std::string read_text_file(const std::filesystem::path& path);

}  // namespace drevanto::testing
