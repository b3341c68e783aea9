#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "document/cad_document.hpp"
#include "error/error.hpp"
#include "io/dxf/reader/stream_reader.hpp"
#include "objects/proxy_payload.hpp"
#include "types/shared_name.hpp"
#include "xdata/extended_data.hpp"

namespace drevanto::io::dxf::reader {

inline constexpr double kDegreesToRadians = 0.017453292519943295;

// An extended-data block and the pair that ended it (to be given back by the caller).
struct XDataRead {
  xdata::ExtendedData data;
  std::optional<DxfCodePair> ending;
};

// The state every section and record reader gets: the borrowed stream and the records the section
// added. The document travels beside it.
struct SectionReader {
  DxfStreamReader& stream;
  std::uint64_t records_read = 0;

  explicit SectionReader(DxfStreamReader& s) : stream(s) {}

  void count_record() {
    if (records_read != UINT64_MAX) ++records_read;
  }

  // The name as a shared one: the same text as one of the last few names read is that name's
  // copy, so the records on one layer hold one text between them.
  SharedName shared_name(std::string_view text) { return recent_names_.get(text); }

  // --- shared record helpers -----------------------------------------------------------------

  // The caller has given the first 1001 pair back.
  [[nodiscard]] Result<XDataRead> read_xdata();
  // Replays the extended-data pairs recorded during the record just stored and files them under
  // `handle`, the one its reader gave the record (a record may hold several 5 groups, and the
  // first need not be the one that counts). Nothing is filed for a record without a 5 group.
  [[nodiscard]] Result<void> read_record_xdata(document::CadDocument& doc, Handle handle);
  // The table-record form: the data is filed under the handle the record is stored with (a
  // record read without one takes that of the record it replaces), or, while it has none, kept
  // for reference resolution to file under the one it gives. `name` is the stored record's.
  [[nodiscard]] Result<void> read_table_record_xdata(document::CadDocument& doc, Handle read_handle,
                                                     const void* table, std::string_view name);
  [[nodiscard]] Result<void> skip_brace_group();
  [[nodiscard]] Result<std::vector<Handle>> read_reactors_group();
  [[nodiscard]] Result<std::optional<Handle>> read_xdictionary_group();
  [[nodiscard]] Result<bool> read_annotative_xdata(DxfCodePair first);

  // --- section readers -----------------------------------------------------------------------

  [[nodiscard]] Result<void> read_header(document::CadDocument& doc);
  [[nodiscard]] Result<void> read_tables(document::CadDocument& doc);
  [[nodiscard]] Result<void> read_vport_table(document::CadDocument& doc);
  [[nodiscard]] Result<void> read_style_table(document::CadDocument& doc);

 private:
  RecentNames recent_names_;
};

// Trimmed decimal in -2^31..2^32-1, returned as its low 32 bits.
std::optional<std::int32_t> parse_i32(std::string_view text);
// Trimmed hexadecimal handle; anything unreadable gives 0.
Handle parse_handle(std::string_view text);
// Appends the bytes of the trimmed text read two hex digits at a time; unreadable pairs are
// skipped and an odd last digit ignored.
void append_hex_bytes(std::vector<std::uint8_t>& out, std::string_view text);

// A proxy record's data and string payloads: the string bits in their own run (311) where the
// record has one, else the last bytes of the one binary run behind the data.
struct ProxyPayloads {
  objects::ProxyPayload data, strings;
};
ProxyPayloads split_proxy_payloads(std::span<const std::uint8_t> run, std::uint32_t data_bits,
                                   const std::optional<std::vector<std::uint8_t>>& string_run,
                                   std::uint32_t string_bits);

}  // namespace drevanto::io::dxf::reader
