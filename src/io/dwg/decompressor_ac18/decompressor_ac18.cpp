/*
 * Expands a byte stream in which copies of earlier output alternate with runs of literal bytes.
 * run() takes an optional opening literal run, then one opcode at a time, and hands the work to
 * back_copy and copy_literals, which advance the shared positions. Reads stop at the end of the
 * input and writes at cap_, so truncated input gives a shorter result, not an error. Both entry
 * points turn away empty input first, because run() reads in_[0] at once.
 */
#include "io/dwg/decompressor_ac18/decompressor_ac18.hpp"

#include <algorithm>
#include <cstring>

namespace drevanto::io::dwg {
namespace {

class Ac18Decoder {
 public:
  Ac18Decoder(std::span<const std::uint8_t> in, std::uint8_t* out, std::size_t cap)
      : in_(in.data()), in_size_(in.size()), out_(out), cap_(cap) {}

  std::size_t run() {
    const std::uint8_t first = in_[0];
    // A larger first byte is not consumed here; the loop reads it as the first opcode.
    if (first <= 0x0F) {
      pos_ = 1;
      literal_run(first);
    }
    while (pos_ < in_size_ && produced_ < cap_) {
      const std::uint8_t op = in_[pos_++];
      if (op <= 0x0F) {
        literal_run(op);
        continue;
      }
      // Must be tested before the range below, which would take 0x11 as a copy of length 3.
      if (op == 0x11) break;

      std::size_t length = 0;
      std::size_t distance = 0;
      std::size_t trailing = 0;
      if (op < 0x20) {
        // Any extra length bytes come before the two distance bytes, so they are read first. 0x10
        // followed by 0x05 gives 5 + 9 = 14; 0x12 gives 2 + 2 = 4.
        length = (op == 0x10 || op == 0x18) ? long_count() + 9 : static_cast<std::size_t>(op & 7) + 2;
        if (in_size_ - pos_ < 2) break;
        const std::uint8_t b1 = in_[pos_++];
        const std::uint8_t b2 = in_[pos_++];
        distance = 0x4000 + ((static_cast<std::size_t>(b2) << 6) | (b1 >> 2)) + ((op & 0x08) ? 0x4000 : 0);
        trailing = b1 & 3;
      } else if (op < 0x40) {
        length = op == 0x20 ? long_count() + 33 : static_cast<std::size_t>(op & 0x1F) + 2;
        if (in_size_ - pos_ < 2) break;
        const std::uint8_t b1 = in_[pos_++];
        const std::uint8_t b2 = in_[pos_++];
        // Bytes 0x0B and 0x01 give (64 | 2) + 1 = 67, with 3 trailing literals.
        distance = ((static_cast<std::size_t>(b2) << 6) | (b1 >> 2)) + 1;
        trailing = b1 & 3;
      } else {
        // Opcode 0x95 followed by 0x02 gives length 8, distance (8 | 1) + 1 = 10 and 1 trailing
        // literal.
        length = static_cast<std::size_t>(op >> 4) - 1;
        if (in_size_ - pos_ < 1) break;
        const std::uint8_t b = in_[pos_++];
        distance = ((static_cast<std::size_t>(b) << 2) | ((op >> 2) & 3)) + 1;
        trailing = op & 3;
      }
      // The copy goes first, since its distance counts back from the output before the trailing
      // literals are added.
      back_copy(length, distance);
      copy_literals(trailing);
    }
    return produced_;
  }

 private:
  // Zero bytes add 255 each; the first non-zero byte adds itself and ends the count.
  std::size_t long_count() {
    std::size_t total = 0;
    while (pos_ < in_size_) {
      const std::uint8_t b = in_[pos_++];
      if (b != 0) return total + b;
      total += 255;
    }
    return total;
  }

  // 0x01 means 4 literals; 0x00, 0x00, 0x02 means 255 + 2 + 18 = 275.
  void literal_run(std::uint8_t b) { copy_literals(b == 0 ? long_count() + 18 : static_cast<std::size_t>(b) + 3); }

  void copy_literals(std::size_t count) {
    // pos_ and produced_ never pass their limits, so these subtractions cannot wrap.
    const std::size_t n = std::min({count, in_size_ - pos_, cap_ - produced_});
    std::memcpy(out_ + produced_, in_ + pos_, n);
    pos_ += n;
    produced_ += n;
  }

  // A distance past the start copies from the start; with nothing produced yet this
  // writes zeros. Nothing past what was produced is read.
  void back_copy(std::size_t length, std::size_t distance) {
    const std::size_t n = std::min(length, cap_ - produced_);
    const std::size_t from = distance > produced_ ? 0 : produced_ - distance;
    std::uint8_t* dst = out_ + produced_;
    const std::uint8_t* src = out_ + from;
    const std::size_t gap = produced_ - from;
    if (gap >= n) {
      std::memcpy(dst, src, n);
    } else if (gap == 0) {
      std::memset(dst, 0, n);  // copying the zero-filled bytes over themselves
    } else {
      // Must run forward one byte at a time: with "ab" produced, distance 2 and length 5 it writes
      // "ababa".
      for (std::size_t i = 0; i < n; ++i) dst[i] = src[i];  // overlap repeats bytes just written
    }
    produced_ += n;
  }

  const std::uint8_t* in_;
  std::size_t in_size_;
  std::size_t pos_ = 0;
  std::uint8_t* out_;
  std::size_t cap_;
  std::size_t produced_ = 0;
};

}  // namespace

// Bytes of out past the returned count are left untouched.
std::size_t decompress_ac18_into(std::span<const std::uint8_t> input, std::span<std::uint8_t> out) {
  if (input.empty() || out.empty()) return 0;
  return Ac18Decoder(input, out.data(), out.size()).run();
}

std::vector<std::uint8_t> decompress_ac18(std::span<const std::uint8_t> input, std::size_t expected_size) {
  if (input.empty() || expected_size == 0) return {};
  // Bounding the size by what the input could produce keeps an overlarge expected_size from
  // deciding the allocation.
  const std::size_t cap =
      static_cast<std::size_t>(std::min<std::uint64_t>(expected_size, max_ac18_output(input.size())));
  std::vector<std::uint8_t> out(cap);
  const std::size_t produced = Ac18Decoder(input, out.data(), cap).run();
  out.resize(produced);
  return out;
}

}  // namespace drevanto::io::dwg
