/*
 * Turns a section name into its bytes for three container layouts. A header with locators gives a
 * view straight into the file; otherwise the section is assembled from pages, by the release-2004
 * or release-2007 reader as is_ac18 says. Both page readers first walk the page list on the
 * calling thread, to bound the output by what the pages found can produce, and then decode in
 * parallel. Release-2004 pages carry their own place in the section, while release-2007 pages are
 * joined in list order, so a skipped page there must leave zeros of its size.
 */
#include "io/dwg/dwg_reader/section_buffer.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <variant>

#include "io/dwg/decompressor_ac18/decompressor_ac18.hpp"
#include "io/dwg/decompressor_ac21/decompressor_ac21.hpp"
#include "io/dwg/dwg_reader/byte_cursor.hpp"
#include "io/dwg/dwg_reader/perf.hpp"
#include "io/dwg/reed_solomon/reed_solomon.hpp"
#include "parallel/pool.hpp"
#include "types/numbers.hpp"

namespace drevanto::io::dwg {
namespace {

// Data sizes from here up are refused before any arithmetic or allocation uses them.
constexpr std::uint64_t kUnallocatable = std::uint64_t{1} << 63;
// Zeros a section may hold beyond what its pages can produce: sections listed with no
// pages (an empty template) or whose last page was skipped still come out at their size.
constexpr std::uint64_t kZeroFillAllowance = 64u << 10;
// Stored bytes of release-2007 pages decoded at once, beyond which a batch is cut early.
constexpr std::uint64_t kBatchByteBudget = 64u << 20;

std::string quoted_section(std::string_view prefix, std::string_view name, std::string_view suffix) {
  std::string s(prefix);
  s += name;
  s += suffix;
  return s;
}

// At least 2, even if the thread count comes out as 0; 8 threads give batches of 16 pages.
std::size_t batch_size() { return 2 * std::max<std::size_t>(parallel::thread_count(), 1); }

// Stored bytes below which a batch of pages is decoded on the calling thread: waking the pool
// costs more than decoding a few pages.
constexpr std::uint64_t kParallelPageBytes = 1u << 20;

// The grain for a batch: the whole batch in one piece when it is small.
template <typename Bytes>
std::size_t page_grain(std::size_t count, Bytes&& stored_bytes_of) {
  std::uint64_t total = 0;
  for (std::size_t i = 0; i < count; ++i) total = saturating_add(total, stored_bytes_of(i));
  // Ten pages of 50,000 bytes total 500,000, below 1,048,576, and stay one piece; ten of 200,000
  // are handed out page by page.
  return total < kParallelPageBytes ? count : 1;
}

void perf_section(std::string_view name, std::string_view format, const PerfTimer& timer, std::uint64_t bytes,
                  std::optional<std::uint64_t> pages) {
  std::string line = "[perf] dwg-section name=";
  line += name;
  line += " format=";
  line += format;
  line += " time=";
  append_millis(line, timer.elapsed_ms());
  line += "ms bytes=";
  append_decimal(line, bytes);
  if (pages) {
    line += " pages=";
    append_decimal(line, *pages);
  }
  write_perf_line(line);
}

Result<std::span<const std::uint8_t>> ac15_section_in_file(const SectionSource& src, std::string_view name,
                                                           const DwgFileHeader& h) {
  const auto it = h.locators.find(std::string(name));
  if (it == h.locators.end())
    return Unexpected(DxfError::parse(quoted_section("Section '", name, "' not found in AC15 locator records")));
  const SectionLocator loc = it->second;
  if (loc.size < 1) return Unexpected(DxfError::parse(quoted_section("Section '", name, "' has zero size")));
  // The casts below need values that are not negative: the size was checked above, the offset is
  // checked here.
  if (loc.offset < 0 ||
      !range_fits(static_cast<std::uint64_t>(loc.offset), static_cast<std::uint64_t>(loc.size), src.file.size()))
    return Unexpected(truncated_error());
  return src.file.subspan(static_cast<std::size_t>(loc.offset), static_cast<std::size_t>(loc.size));
}

// ---- release 2004 layout ----

struct Ac18Page {
  // A view into the file: the source bytes must outlive the page.
  std::span<const std::uint8_t> data;  // the compressed bytes in the file
  std::uint64_t start = 0;             // where they go in the section
};

// The bytes a page may put into the section at its start: what it can expand to, within the
// section.
std::size_t ac18_page_extent(const Ac18Page& page, bool compressed, std::uint64_t page_size, std::size_t section_size) {
  // A page that starts past the section gets no room, which also keeps the subtraction below from
  // wrapping.
  if (page.start >= section_size) return 0;
  // A compressed page is held to the page size, a stored one counts with its full length. A
  // compressed page that may expand to 30000 bytes and starts at 30000 in a section of 40000 gets
  // 10000.
  const std::uint64_t most = compressed ? std::min(page_size, max_ac18_output(page.data.size())) : page.data.size();
  return static_cast<std::size_t>(std::min<std::uint64_t>(most, section_size - page.start));
}

// Pages whose places in the section do not overlap (every sound file) are decoded straight into
// them, on the pool: no page buffer, no second copy of the section. `out` need not be cleared:
// what lies between the places, and what a page leaves of its place, is cleared here. Overlapping
// pages (a damaged map) must land in file order, so they are left to the caller; false then, with
// no page decoded.
template <typename Bytes>
bool decode_ac18_pages_in_place(const std::vector<Ac18Page>& pages, bool compressed, std::uint64_t page_size,
                                Bytes& out) {
  // Indexed like pages, since places loses that order when it is sorted.
  std::vector<std::size_t> extents(pages.size());
  std::vector<std::pair<std::uint64_t, std::size_t>> places;  // (start, extent)
  places.reserve(pages.size());
  for (std::size_t i = 0; i < pages.size(); ++i) {
    extents[i] = ac18_page_extent(pages[i], compressed, page_size, out.size());
    places.emplace_back(pages[i].start, extents[i]);
  }
  std::sort(places.begin(), places.end());
  std::uint64_t end = 0;  // of the places so far
  for (const auto& [start, extent] : places) {
    // Skipped before the fill: such a page may start past the end of out.
    if (extent == 0) continue;
    // Places may touch: after (0, 100), a start of 100 passes, while 80 is an overlap.
    if (start < end) return false;
    // Clears the gap before this place. On a later overlap the output is left partly cleared, and
    // the caller clears it whole.
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(end), out.begin() + static_cast<std::ptrdiff_t>(start), std::uint8_t{0});
    end = start + extent;
  }
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(end), out.end(), std::uint8_t{0});
  const std::size_t grain = page_grain(pages.size(), [&](std::size_t i) { return pages[i].data.size(); });
  // The places are disjoint, so the threads write to out without a lock.
  parallel::parallel_for(0, pages.size(), grain, [&](std::size_t first, std::size_t last) {
    for (std::size_t i = first; i < last; ++i) {
      if (extents[i] == 0) continue;
      const std::span<std::uint8_t> place(out.data() + pages[i].start, extents[i]);
      if (compressed) {
        const std::size_t produced = decompress_ac18_into(pages[i].data, place);
        std::fill(place.begin() + static_cast<std::ptrdiff_t>(std::min(produced, place.size())), place.end(),
                  std::uint8_t{0});
      } else {
        // The extent of a stored page is at most its data length, so the copy stays within both
        // spans.
        std::memcpy(place.data(), pages[i].data.data(), extents[i]);
      }
    }
  });
  return true;
}

template <typename Bytes>
Result<Bytes> read_ac18_section(const SectionSource& src, std::string_view name, const DwgFileHeader& h) {
  // Names are compared exactly, and the first of two equal ones wins.
  const auto sec = std::find_if(h.sections.begin(), h.sections.end(), [&](const auto& s) { return s.name == name; });
  if (sec == h.sections.end())
    return Unexpected(DxfError::parse(quoted_section("Section '", name, "' not found in AC18 file")));
  const bool compressed = sec->encoding == 2;
  // A negative page size matters for compressed pages alone; a stored section goes on with it
  // taken as 0.
  if ((compressed && sec->max_page_size < 0) || sec->data_size >= kUnallocatable)
    return Unexpected(DxfError::parse(quoted_section("Section '", name, "' has an invalid size")));
  const auto page_size = static_cast<std::uint64_t>(std::max<std::int64_t>(sec->max_page_size, 0));

  // Page headers are read first, on this thread, so the output can be bounded by what
  // the pages found can produce before anything is allocated.
  std::vector<Ac18Page> pages;
  pages.reserve(sec->pages.size());
  std::uint64_t producible = 0;
  for (const DwgPageCrcInfo& p : sec->pages) {
    const auto id = static_cast<std::int32_t>(p.page_id);
    const auto loc = h.page_map.find(id);
    // A page missing from the map fails the section, unlike a page with a bad size further down,
    // which is noted and skipped.
    if (loc == h.page_map.end()) {
      std::string msg = "AC18 page ";
      append_decimal(msg, static_cast<std::int64_t>(p.page_id));
      msg += " not found in page records for section '";
      msg += name;
      msg += "'";
      return Unexpected(DxfError::parse(std::move(msg)));
    }
    const std::uint64_t address = loc->second.address;
    if (!range_fits(address, 32, src.file.size())) return Unexpected(truncated_error());
    const std::uint8_t* head = src.file.data() + address;
    // The header words are XORed with a mask that depends on the page's address, so they decode
    // only where the page really lies. At address 0x100 the mask is 0x4164526B.
    const std::uint32_t mask = static_cast<std::uint32_t>(address) ^ 0x4164536Bu;
    const auto csize = static_cast<std::int32_t>(load_le32(head + 8) ^ mask);
    // Two 32-bit halves, low one first, each unmasked before they are joined.
    const std::uint64_t start =
        static_cast<std::uint64_t>(load_le32(head + 16) ^ mask) | (static_cast<std::uint64_t>(load_le32(head + 20) ^ mask) << 32);
    if (csize < 1 || csize > kMaxAc18CompressedPage) {
      std::string msg = "AC18: Invalid compressed size ";
      append_decimal(msg, static_cast<std::int64_t>(csize));
      msg += " for page ";
      append_decimal(msg, static_cast<std::int64_t>(id));
      msg += " in section '";
      msg += name;
      msg += "'";
      src.notes.push(NotificationKind::Info, std::move(msg));
      // Starts are absolute, so leaving a page out does not shift the others.
      continue;
    }
    if (!range_fits(address + 32, static_cast<std::uint64_t>(csize), src.file.size()))
      return Unexpected(truncated_error());
    pages.push_back({src.file.subspan(static_cast<std::size_t>(address + 32), static_cast<std::size_t>(csize)), start});
    const auto n = static_cast<std::uint64_t>(csize);
    producible = saturating_add(producible, compressed ? std::min(page_size, max_ac18_output(n)) : n);
  }

  // The claimed size counts only as far as the pages back it: a section that claims 4 GiB with one
  // stored page of 1000 bytes gets 1000 + 65536 = 66536 bytes.
  const auto size = static_cast<std::size_t>(std::min(sec->data_size, saturating_add(producible, kZeroFillAllowance)));
  Bytes out;
  out.reserve(size);
  // Nothing here relies on the new bytes being zero: the in-place path clears what it leaves, the
  // other path clears the lot.
  out.resize(size);
  if (decode_ac18_pages_in_place(pages, compressed, page_size, out)) return out;
  // Reached when places overlap. The attempt above may have cleared parts only, so the whole
  // output is cleared before the copies.
  std::fill(out.begin(), out.end(), std::uint8_t{0});
  const std::size_t step = batch_size();
  // Batches limit how many decoded pages are held in memory at once.
  for (std::size_t first = 0; first < pages.size(); first += step) {
    const std::size_t count = std::min(step, pages.size() - first);
    const std::size_t grain = page_grain(count, [&](std::size_t i) { return pages[first + i].data.size(); });
    const auto decoded = parallel::parallel_map<std::vector<std::uint8_t>>(count, grain, [&](std::size_t i) {
      const auto& page = pages[first + i];
      return compressed ? decompress_ac18(page.data, static_cast<std::size_t>(page_size))
                        : std::vector<std::uint8_t>(page.data.begin(), page.data.end());
    });
    // Copied on this thread in list order, so where pages overlap the later one wins.
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint64_t start = pages[first + i].start;
      if (start >= out.size()) continue;
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(decoded[i].size(), out.size() - start));
      if (n != 0) std::memcpy(out.data() + start, decoded[i].data(), n);  // an empty page has no data pointer
    }
  }
  return out;
}

// ---- release 2007 layout ----

struct PreparedPage {
  // What the first pass finds out about one page. Either failure is set, or layout with the coded
  // bytes, or neither for a stored page, whose bytes are ready to append. The decode and the
  // append tell the three cases apart by these two optionals.
  std::int64_t page_id = 0;
  std::uint64_t uncompressed_size = 0;
  std::uint64_t compressed_size = 0;
  // Ready bytes (a stored page), bytes to decode with their layout, or a failure text.
  std::span<const std::uint8_t> bytes;
  std::optional<Ac21PageLayout> layout;
  std::optional<std::string> failure;
  // A coded page the file ends inside: its bytes stop short of the stored size.
  bool cut_short = false;
};

template <typename Bytes>
Result<Bytes> read_ac21_section(const SectionSource& src, std::string_view name, const DwgFileHeader& h) {
  const auto sec = std::find_if(h.sections.begin(), h.sections.end(), [&](const auto& s) { return s.name == name; });
  if (sec == h.sections.end())
    return Unexpected(DxfError::parse(quoted_section("Section '", name, "' not found in file")));
  if (sec->data_size >= kUnallocatable)
    return Unexpected(DxfError::parse(quoted_section("Section '", name, "' has an invalid size")));
  const bool stored = sec->encoding == 1;

  std::vector<PreparedPage> prepared;
  prepared.reserve(sec->pages.size());
  std::uint64_t producible = 0;
  for (const DwgPageCrcInfo& p : sec->pages) {
    PreparedPage page;
    page.page_id = p.page_id;
    page.uncompressed_size = p.uncompressed_size;
    page.compressed_size = p.compressed_size;
    const auto loc = h.page_map.find(p.page_id);
    if (loc == h.page_map.end()) {
      // The failsafe text follows a colon in the skip note, hence the lower case.
      std::string msg = src.failsafe ? "page " : "Page ";
      append_decimal(msg, p.page_id);
      msg += " not found in page map";
      if (!src.failsafe) return Unexpected(DxfError::parse(std::move(msg)));
      page.failure = std::move(msg);
      // The failed page stays in the list, so that the append pass can put zeros in its place.
      prepared.push_back(std::move(page));
      continue;
    }
    const std::uint64_t at = saturating_add(kAc21PagesBase, loc->second.address);
    if (stored) {
      // A stored page must lie wholly in the file; a coded one may be cut short and still be
      // decoded.
      if (!range_fits(at, p.uncompressed_size, src.file.size())) {
        if (!src.failsafe) return Unexpected(truncated_error());
        page.failure = truncated_error().message();
      } else {
        page.bytes = src.file.subspan(static_cast<std::size_t>(at), static_cast<std::size_t>(p.uncompressed_size));
        producible = saturating_add(producible, p.uncompressed_size);
      }
    } else {
      // Data pages use a factor of 1, where the maps take theirs from the metadata.
      auto layout = ac21_page_layout(p.compressed_size, 1, kRsDataBytesData);
      if (!layout) {
        if (!src.failsafe) return Unexpected(layout.error());
        page.failure = layout.error().message();
      } else {
        // What the file holds of the stored size; the rest reads as zeros.
        if (at < src.file.size())
          page.bytes = src.file.subspan(static_cast<std::size_t>(at),
                                        static_cast<std::size_t>(std::min<std::uint64_t>(layout->stored_size, src.file.size() - at)));
        page.layout = *layout;
        page.cut_short = page.bytes.size() < layout->stored_size;
        // The claimed compressed size, held to the size of the coded blocks.
        const std::uint64_t input = std::min(p.compressed_size, layout->total_size);
        // Equal sizes are counted as a page that is not compressed, with as much output as input;
        // otherwise the claimed size is held to what that input can expand to.
        producible = saturating_add(producible, p.compressed_size == p.uncompressed_size
                                             ? input
                                             : std::min(p.uncompressed_size, max_ac21_output(input)));
      }
    }
    prepared.push_back(std::move(page));
  }

  const std::uint64_t cap = std::min(sec->data_size, saturating_add(producible, kZeroFillAllowance));
  Bytes out;
  // Reserves 64 MiB at most up front; a larger section grows as pages arrive.
  out.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(cap, 64u << 20)));
  std::uint64_t skipped = 0;
  auto append = [&](std::span<const std::uint8_t> bytes) {
    // Each path that adds to out stops at cap, so cap - out.size() cannot wrap.
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), cap - out.size()));
    out.insert(out.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
  };
  const std::size_t step = batch_size();
  std::size_t first = 0;
  while (first < prepared.size()) {
    std::size_t count = 0;
    std::uint64_t bytes_in_flight = 0;
    // The budget is tested before a page joins, so a batch can pass it by one page: of three 40
    // MiB pages, two are taken together (0, then 40, are below 64) and the third waits.
    while (first + count < prepared.size() && count < step && (count == 0 || bytes_in_flight < kBatchByteBudget)) {
      const auto& p = prepared[first + count];
      // Pages without a layout cost nothing here: they are stored or failed, and nothing is
      // decoded for them.
      if (p.layout) bytes_in_flight = saturating_add(bytes_in_flight, p.layout->total_size);
      ++count;
    }
    const std::size_t grain = page_grain(count, [&](std::size_t i) { return prepared[first + i].bytes.size(); });
    auto decoded = parallel::parallel_map<Result<std::vector<std::uint8_t>>>(count, grain, [&](std::size_t i)
                                                                                 -> Result<std::vector<std::uint8_t>> {
      const auto& p = prepared[first + i];
      // An empty result keeps the indices of decoded in step with the batch.
      if (p.failure || !p.layout) return std::vector<std::uint8_t>{};
      return decode_ac21_page(p.bytes, p.layout->total_size, p.layout->block_count, kRsDataBytesData, p.compressed_size,
                              p.uncompressed_size);
    });
    for (std::size_t i = 0; i < count; ++i) {
      const PreparedPage& p = prepared[first + i];
      std::optional<std::string> failure = p.failure;
      if (!failure && !decoded[i]) {
        // Without failsafe the first failing page in list order ends the read, whatever the other
        // pages gave.
        if (!src.failsafe) return Unexpected(decoded[i].error());
        failure = decoded[i].error().message();
      }
      if (failure) {
        ++skipped;
        std::string msg = "Failsafe: skipped corrupt page ";
        append_decimal(msg, p.page_id);
        msg += " in section '";
        msg += name;
        msg += "': ";
        msg += *failure;
        src.notes.push(NotificationKind::Error, std::move(msg));
        // Zeros keep the offsets of the following pages right, within what the section can hold.
        const std::uint64_t fill = std::min<std::uint64_t>(p.uncompressed_size, cap - out.size());
        // A failed page of 4096 bytes adds 4096 zeros, or as many as still fit below cap.
        out.resize(out.size() + static_cast<std::size_t>(fill), std::uint8_t{0});
      } else if (p.layout) {
        append(*decoded[i]);
        if (p.cut_short) {
          // The bytes the file holds are decoded; the rest of the page reads as zeros up to its
          // size, so the pages after it keep their offsets. The data is recovered, not skipped:
          // a warning, not an error.
          const std::uint64_t missing =
              p.uncompressed_size > decoded[i]->size() ? p.uncompressed_size - decoded[i]->size() : 0;
          const std::uint64_t fill = std::min<std::uint64_t>(missing, cap - out.size());
          out.resize(out.size() + static_cast<std::size_t>(fill), std::uint8_t{0});
          std::string msg = "Page ";
          append_decimal(msg, p.page_id);
          msg += " in section '";
          msg += name;
          msg += "' is cut short by the end of the file (";
          append_decimal(msg, static_cast<std::uint64_t>(p.bytes.size()));
          msg += " of its ";
          append_decimal(msg, p.layout->stored_size);
          msg += " stored bytes): the data it holds is read, the rest taken as zeros";
          src.notes.push(NotificationKind::Info, std::move(msg));
        }
      } else {
        append(p.bytes);
      }
    }
    first += count;
  }
  if (skipped > 0) {
    std::string msg = "Failsafe: ";
    append_decimal(msg, skipped);
    msg += " of ";
    append_decimal(msg, static_cast<std::uint64_t>(sec->pages.size()));
    msg += " pages skipped in section '";
    msg += name;
    msg += "'";
    src.notes.push(NotificationKind::Info, std::move(msg));
  }
  if (out.size() > sec->data_size) out.resize(static_cast<std::size_t>(sec->data_size));
  return out;
}

// A section of the paged layouts, its pages assembled.
template <typename Bytes>
Result<Bytes> assembled_section(const SectionSource& source, std::string_view name, const DwgFileHeader& header) {
  const PerfTimer timer;
  const bool perf = perf_enabled();
  if (header.is_ac18) {
    auto r = read_ac18_section<Bytes>(source, name, header);
    // A failed read is reported too, with 0 bytes; the release-2007 path below reports successes
    // only.
    if (perf) perf_section(name, "ac18", timer, r ? r->size() : 0, std::nullopt);
    return r;
  }
  auto r = read_ac21_section<Bytes>(source, name, header);
  if (r && perf) {
    const auto sec = std::find_if(header.sections.begin(), header.sections.end(),
                                  [&](const auto& s) { return s.name == name; });
    perf_section(name, "ac21", timer, r->size(), sec == header.sections.end() ? 0 : sec->pages.size());
  }
  return r;
}

}  // namespace

Result<SectionBytes> get_section_bytes(const SectionSource& source, std::string_view name,
                                       const DwgFileHeader& header) {
  // Locators are filled for releases 13 to 2000, so an empty map is taken as a paged layout.
  if (header.locators.empty()) {
    auto assembled = assembled_section<UnclearedBytes>(source, name, header);
    if (!assembled) return Unexpected(std::move(assembled).error());
    // The bytes are moved into the result, which owns them; the view stays empty and the flag is
    // false.
    return SectionBytes{std::move(*assembled), {}, false};
  }
  const PerfTimer timer;
  auto r = ac15_section_in_file(source, name, header);
  if (!r) return Unexpected(std::move(r).error());
  if (perf_enabled()) perf_section(name, "ac15", timer, r->size(), std::nullopt);
  // No copy is made: the view points into source.file, whose bytes must stay alive as long as the
  // result is used.
  return SectionBytes{{}, *r, true};
}

Result<std::vector<std::uint8_t>> get_section_buffer(const SectionSource& source, std::string_view name,
                                                     const DwgFileHeader& header) {
  // Assembled directly in the vector type the caller gets, which saves a copy from the other
  // buffer type.
  if (header.locators.empty()) return assembled_section<std::vector<std::uint8_t>>(source, name, header);
  auto bytes = get_section_bytes(source, name, header);
  if (!bytes) return Unexpected(std::move(bytes).error());
  // The copy frees the result from the lifetime of the file's bytes.
  return std::vector<std::uint8_t>(bytes->in_file.begin(), bytes->in_file.end());
}

}  // namespace drevanto::io::dwg
