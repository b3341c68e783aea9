#include "io/dwg/reed_solomon/reed_solomon.hpp"

#include <algorithm>
#include <charconv>
#include <string>

#include "io/dwg/decompressor_ac21/decompressor_ac21.hpp"

namespace drevanto::io::dwg {
namespace {

void append_u64(std::string& s, std::uint64_t v) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  s.append(buf, r.ptr);
}

constexpr std::uint64_t kMaxTotalSize = 100'000'008;  // exclusive
// Sizes at or above this cannot be allocated with the 64 bytes of slack added.
constexpr std::uint64_t kUnallocatable = (std::uint64_t{1} << 63) - 64;

}  // namespace

Result<Ac21PageLayout> ac21_page_layout(std::uint64_t compressed_size, std::uint64_t factor, std::uint32_t k) {
  // The aligned size is computed in 32 bits, as the format does.
  const std::uint32_t aligned = (static_cast<std::uint32_t>(compressed_size) + 7u) & ~7u;
  std::uint64_t total = 0;
  const bool overflow = __builtin_mul_overflow(static_cast<std::uint64_t>(aligned), factor, &total);
  if (overflow || total < 8 || total >= kMaxTotalSize || k == 0 || k > kRsBlockSize) {
    std::string msg = "Invalid page buffer size: ";
    append_u64(msg, overflow ? UINT64_MAX : total);
    msg += " (compressed=";
    append_u64(msg, compressed_size);
    msg += ", factor=";
    append_u64(msg, factor);
    msg += ", aligned=";
    append_u64(msg, aligned);
    msg += ")";
    return Unexpected(DxfError::invalid_format(std::move(msg)));
  }
  Ac21PageLayout layout;
  layout.total_size = total;
  layout.block_count = static_cast<std::uint32_t>((total + k - 1) / k);
  layout.stored_size = static_cast<std::uint64_t>(layout.block_count) * kRsBlockSize;
  return layout;
}

namespace {

// Data bytes of block i among the first `want`, and how many of them the first `stored_size`
// stored bytes hold (byte j sits at i + j * n, so a block's held bytes are a prefix of it).
std::uint64_t block_bytes(std::uint64_t i, std::uint64_t want, std::uint32_t k) {
  const std::uint64_t start = i * k;
  return start >= want ? 0 : std::min<std::uint64_t>(k, want - start);
}

std::uint64_t block_held(std::uint64_t i, std::uint64_t bytes, std::uint64_t stored_size, std::uint64_t n) {
  if (stored_size <= i) return 0;
  return std::min(bytes, (stored_size - i + n - 1) / n);
}

}  // namespace

std::uint64_t rs_held_size(std::uint64_t stored_size, std::uint64_t total_size, std::uint32_t block_count,
                           std::uint32_t k) {
  if (block_count == 0 || k == 0) return 0;
  const std::uint64_t n = block_count;
  const std::uint64_t want = std::min<std::uint64_t>(total_size, n * k);
  std::uint64_t held = 0;
  for (std::uint64_t i = 0; i < n; ++i) {
    const std::uint64_t bytes = block_bytes(i, want, k);
    const std::uint64_t got = block_held(i, bytes, stored_size, n);
    held += got;
    if (got < bytes || bytes == 0) break;
  }
  return held;
}

std::vector<std::uint8_t> rs_deinterleave(std::span<const std::uint8_t> stored, std::uint64_t total_size,
                                          std::uint32_t block_count, std::uint32_t k) {
  // Sized by the bytes held before the first one lacking, so a size field cannot buy work the file does not back.
  const std::uint64_t size = rs_held_size(stored.size(), total_size, block_count, k);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(size));
  const std::uint64_t n = block_count;
  std::uint64_t o = 0;
  for (std::uint64_t i = 0; o < size; ++i) {
    const std::uint64_t take = std::min<std::uint64_t>(k, size - o);
    const std::uint8_t* p = stored.data() + i;
    for (std::uint64_t j = 0; j < take; ++j) out[o + j] = p[j * n];
    o += take;
  }
  return out;
}

std::vector<std::uint8_t> rs_deinterleave_held(std::span<const std::uint8_t> stored, std::uint64_t total_size,
                                               std::uint32_t block_count, std::uint32_t k) {
  if (block_count == 0 || k == 0) return {};
  const std::uint64_t n = block_count;
  const std::uint64_t want = std::min<std::uint64_t>(total_size, n * k);
  // Only blocks below the stored size hold anything; the last of them ends the data.
  const std::uint64_t blocks = std::min<std::uint64_t>({n, stored.size(), (want + k - 1) / k});
  if (blocks == 0) return {};
  const std::uint64_t last = blocks - 1;
  const std::uint64_t size = last * k + block_held(last, block_bytes(last, want, k), stored.size(), n);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(size), std::uint8_t{0});
  for (std::uint64_t i = 0; i < blocks; ++i) {
    const std::uint64_t take = block_held(i, block_bytes(i, want, k), stored.size(), n);
    const std::uint8_t* p = stored.data() + i;
    std::uint8_t* o = out.data() + i * k;
    for (std::uint64_t j = 0; j < take; ++j) o[j] = p[j * n];
  }
  return out;
}

Result<std::vector<std::uint8_t>> decode_ac21_page(std::span<const std::uint8_t> stored, std::uint64_t total_size,
                                                   std::uint32_t block_count, std::uint32_t k,
                                                   std::uint64_t compressed_size,
                                                   std::uint64_t uncompressed_size) {
  if (compressed_size == uncompressed_size) {
    // Only the first compressed-size bytes are kept: de-interleave no more. Each byte the
    // file holds lands at its place, so a page cut short loses only the bytes it lacks.
    std::vector<std::uint8_t> data =
        rs_deinterleave_held(stored, std::min(total_size, compressed_size), block_count, k);
    data.resize(static_cast<std::size_t>(std::min<std::uint64_t>(compressed_size, data.size())));
    return data;
  }
  const std::vector<std::uint8_t> data = rs_deinterleave(stored, total_size, block_count, k);
  if (uncompressed_size >= kUnallocatable) {
    std::string msg = "AC21 page uncompressed size too large: ";
    append_u64(msg, uncompressed_size);
    return Unexpected(DxfError::invalid_format(std::move(msg)));
  }
  // Size the output by what the data can describe, not by the size field alone. A first
  // pass into a modest buffer tells how much the page really needs; only a page that
  // truly expands further gets a second, larger buffer.
  const std::uint64_t input = std::min<std::uint64_t>(compressed_size, data.size());
  const std::uint64_t bound = std::min(uncompressed_size, max_ac21_output(input));
  const std::uint64_t first = std::min<std::uint64_t>(bound, input * 16 + 4096);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(first));
  const std::uint64_t needed = decompress_ac21(data, 0, input, out);
  if (needed > first && first < bound) {
    out.assign(static_cast<std::size_t>(std::min(bound, needed)), 0);
    decompress_ac21(data, 0, input, out);
  }
  return out;
}

}  // namespace drevanto::io::dwg
