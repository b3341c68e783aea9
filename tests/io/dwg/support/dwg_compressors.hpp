/*
 * Turns raw bytes into streams of literal runs and back-references, in two different byte layouts.
 * Both compressors walk the data once: the matcher proposes an earlier occurrence, the pending
 * literals are flushed, the copy is written, and the positions it covers go back to the matcher. A
 * short literal run after a copy has no length byte of its own. Its count is ORed into low bits
 * that the copy left zero, so the place of that byte must be remembered until the next flush.
 */
#pragma once
// Small test-only encoders for the two DWG page compressions, so tests and benchmarks can
// build realistic compressed pages. They favour simplicity over ratio: greedy matching
// through a hash of the next three bytes.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace drevanto::testing {

// Length 0 means no match; a match that find returns has a length of at least 3. Distance counts
// back from the current position, so 1 repeats the previous byte.
struct Match {
  std::size_t length = 0;
  std::size_t distance = 0;
};

// Keeps only the latest position for each hash value, so a longer match further back can be lost
// to a newer one. The span does not own the bytes: they must outlive the matcher.
class GreedyMatcher {
 public:
  GreedyMatcher(std::span<const std::uint8_t> data, std::size_t max_distance, std::size_t max_length)
      : data_(data), max_distance_(max_distance), max_length_(max_length) {
    // Position 0 is a real candidate, so an empty slot needs a value that no position can have.
    head_.fill(SIZE_MAX);
  }

  // Replaces the slot for pos even when no match comes back, so callers need to insert only the
  // positions inside a copy.
  Match find(std::size_t pos) {
    Match best;
    if (pos + 3 > data_.size()) return best;
    const std::size_t h = hash(pos);
    const std::size_t cand = head_[h];
    head_[h] = pos;
    if (cand == SIZE_MAX || pos - cand > max_distance_) return best;
    std::size_t len = 0;
    // The candidate may run on past pos, so a copy can overlap its own output: in "aaaaaa",
    // position 1 matches position 0 for five bytes at distance 1.
    const std::size_t limit = std::min(max_length_, data_.size() - pos);
    while (len < limit && data_[cand + len] == data_[pos + len]) ++len;
    // Different byte triples can share a slot. Fewer than three bytes then compare equal, and the
    // candidate is dropped.
    if (len >= 3) best = {len, pos - cand};
    return best;
  }
  void insert(std::size_t pos) {
    if (pos + 3 <= data_.size()) head_[hash(pos)] = pos;
  }

 private:
  // Reads p to p + 2, which both callers check first. The shift keeps the top 12 of 32 bits, so
  // the result is 0..4095 and fits head_.
  std::size_t hash(std::size_t p) const {
    const std::uint32_t v = data_[p] | (data_[p + 1] << 8) | (data_[p + 2] << 16);
    return (v * 2654435761u) >> 20;
  }
  std::span<const std::uint8_t> data_;
  std::size_t max_distance_;
  std::size_t max_length_;
  std::array<std::size_t, 4096> head_{};
};

// Release-2004 form. Copies use 0x40..0xFF (short), 0x21..0x3F / 0x20 (up to 0x4000 back)
// and 0x12..0x1F / 0x10 / 0x18 (0x4001..0xBFFF back); literals go in runs or in the
// trailing count of the copy before them.
inline std::vector<std::uint8_t> compress_ac18(std::span<const std::uint8_t> data) {
  std::vector<std::uint8_t> out;
  // Needs l >= 1. Writes a zero for each 255 taken off, then a last byte of 1..255: 255 gives FF
  // and 256 gives 00 01. Stopping at 255 keeps the last byte from being zero.
  auto long_count = [&](std::size_t l) {
    while (l > 255) {
      out.push_back(0);
      l -= 255;
    }
    out.push_back(static_cast<std::uint8_t>(l));
  };
  auto literal_run = [&](std::size_t from, std::size_t n) {  // n >= 4
    // Lengths 4..18 become 1..15; 19 becomes 00 01.
    if (n <= 18) {
      out.push_back(static_cast<std::uint8_t>(n - 3));
    } else {
      out.push_back(0);
      long_count(n - 18);
    }
    out.insert(out.end(), data.begin() + from, data.begin() + from + n);
  };
  // Callers pass at least four bytes: the stream must open with a run of four or more.
  GreedyMatcher m(data, 0xBFFF, 4096);
  std::size_t lit_start = 0;
  std::size_t trailing_slot = SIZE_MAX;  // the byte holding the last copy's trailing count
  auto flush_literals = [&](std::size_t upto) {
    const std::size_t n = upto - lit_start;
    if (n == 0) return;
    // Only two low bits are free in the slot, hence the limit of 3.
    if (trailing_slot != SIZE_MAX && n <= 3) {
      out[trailing_slot] = static_cast<std::uint8_t>(out[trailing_slot] | n);
      out.insert(out.end(), data.begin() + lit_start, data.begin() + lit_start + n);
    } else {
      literal_run(lit_start, n);
    }
    lit_start = upto;
  };
  // The opening bytes are written as literals without a search, but later data may still copy from
  // them.
  for (std::size_t i = 0; i < 4 && i < data.size(); ++i) m.insert(i);
  std::size_t pos = 4;
  while (pos < data.size()) {
    const Match mt = m.find(pos);
    // 0x11 ends the data, so a three-byte copy from far back has no code.
    if (mt.length < 3 || (mt.distance > 0x4000 && mt.length < 4)) {
      ++pos;
      continue;
    }
    flush_literals(pos);
    const std::size_t len = mt.length;
    const std::size_t d = mt.distance;
    // A 5-byte copy from 10 back has v = 9 and gives 64 02: 6 is len + 1, the low two bits of v
    // sit at bits 2 and 3, and 02 is 9 >> 2.
    if (len <= 14 && d <= 1024) {
      const std::size_t v = d - 1;
      out.push_back(static_cast<std::uint8_t>(((len + 1) << 4) | ((v & 3) << 2)));
      trailing_slot = out.size() - 1;
      out.push_back(static_cast<std::uint8_t>(v >> 2));
    } else if (d <= 0x4000) {
      const std::size_t v = d - 1;
      if (len <= 33) {
        out.push_back(static_cast<std::uint8_t>(0x20 | (len - 2)));
      } else {
        out.push_back(0x20);
        long_count(len - 33);
      }
      out.push_back(static_cast<std::uint8_t>((v & 0x3F) << 2));
      trailing_slot = out.size() - 1;
      out.push_back(static_cast<std::uint8_t>(v >> 6));
    } else {
      // No minus one here, unlike the nearer forms. Distance 0x8001 gives v = 0x4001, which sets
      // the 0x08 flag and stores 1 as 04 00.
      std::size_t v = d - 0x4000;
      std::uint8_t hi = 0;
      if (v >= 0x4000) {
        hi = 0x08;
        v -= 0x4000;
      }
      if (len <= 9 && len >= 3) {
        out.push_back(static_cast<std::uint8_t>(0x10 | hi | (len - 2)));
      } else {
        out.push_back(static_cast<std::uint8_t>(0x10 | hi));
        long_count(len - 9);
      }
      out.push_back(static_cast<std::uint8_t>((v & 0x3F) << 2));
      trailing_slot = out.size() - 1;
      out.push_back(static_cast<std::uint8_t>(v >> 6));
    }
    for (std::size_t i = 1; i < len; ++i) m.insert(pos + i);
    pos += len;
    lit_start = pos;
  }
  flush_literals(data.size());
  out.push_back(0x11);
  return out;
}

// Release-2007 form: literal runs (shuffled as the format stores them) and copies of
// kinds 3..15, 1 and 2.
inline std::vector<std::uint8_t> compress_ac21(std::span<const std::uint8_t> data) {
  // Inverse of the decoder's literal order: source position of each output byte.
  static constexpr std::array<const char*, 32> kTail = {
      "", "0", "1 0", "2 1 0", "0-3", "4 0-3", "5 1-4 0", "6 5 1-4 0", "0-7", "8 0-7", "9 1-8 0",
      "10 9 1-8 0", "8-11 0-7", "12 8-11 0-7", "13 9-12 1-8 0", "14 13 9-12 1-8 0", "8-15 0-7",
      "9-16 8 0-7", "17 9-16 1-8 0", "18 17 16 8-15 0-7", "16-19 8-15 0-7", "20 16-19 8-15 0-7",
      "21 20 16-19 8-15 0-7", "22 21 20 16-19 8-15 0-7", "16-23 8-15 0-7", "17-24 16 8-15 0-7",
      "25 17-24 16 8-15 0-7", "26 25 17-24 16 8-15 0-7", "24-27 16-23 8-15 0-7", "28 24-27 16-23 8-15 0-7",
      "29 28 24-27 16-23 8-15 0-7", "30 26-29 18-25 10-17 2-9 1 0"};
  // Number q of the result is the stream slot that takes source byte q. For r = 9, "8 0-7" sends
  // byte 0 to slot 8 and bytes 1..8 to slots 0..7. An entry must name each slot below r once, or
  // bytes are lost.
  auto tail_order = [](unsigned r) {
    std::array<unsigned, 32> o{};
    const char* s = kTail[r];
    unsigned k = 0;
    while (*s) {
      unsigned a = 0;
      while (*s >= '0' && *s <= '9') a = a * 10 + unsigned(*s++ - '0');
      unsigned b = a;
      if (*s == '-') {
        ++s;
        b = 0;
        while (*s >= '0' && *s <= '9') b = b * 10 + unsigned(*s++ - '0');
      }
      for (unsigned v = a; v <= b; ++v) o[k++] = v;
      while (*s == ' ') ++s;
    }
    return o;
  };
  std::vector<std::uint8_t> out;
  auto put_literals = [&](std::size_t from, std::size_t n) {
    const std::size_t base = out.size();
    out.resize(base + n);
    std::size_t b = 0;
    // Full groups of 32 reverse the order of their 8-byte quarters but not the bytes inside:
    // source byte 0 lands in slot 24, byte 31 in slot 7.
    for (; b + 32 <= n; b += 32)
      for (unsigned q = 0; q < 32; ++q) out[base + b + (24 - (q / 8) * 8) + q % 8] = data[from + b + q];
    const unsigned r = static_cast<unsigned>(n - b);
    const auto o = tail_order(r);
    for (unsigned q = 0; q < r; ++q) out[base + b + o[q]] = data[from + b + q];
  };
  auto length_byte = [&](std::size_t n) {  // n >= 8
    // Lengths 8..22 take one byte and 23..277 take two. From 278 on, little-endian 16-bit words
    // follow: 300 gives 0F FF 16 00.
    if (n <= 22) {
      out.push_back(static_cast<std::uint8_t>(n - 8));
    } else if (n - 0x17 < 0xFF) {
      out.push_back(0x0F);
      out.push_back(static_cast<std::uint8_t>(n - 0x17));
    } else {
      out.push_back(0x0F);
      out.push_back(0xFF);
      std::size_t rest = n - 0x17 - 0xFF;
      // A word of FFFF means that another follows, so a remainder of exactly FFFF still needs a
      // closing 00 00.
      while (rest >= 0xFFFF) {
        out.push_back(0xFF);
        out.push_back(0xFF);
        rest -= 0xFFFF;
      }
      out.push_back(static_cast<std::uint8_t>(rest & 0xFF));
      out.push_back(static_cast<std::uint8_t>(rest >> 8));
    }
  };
  if (data.size() < 8) return out;  // the stream opens with a run of eight or more
  GreedyMatcher m(data, 0xFFFF, 0xFFFF);
  std::size_t pos = 8;
  for (std::size_t i = 0; i < 8; ++i) m.insert(i);
  std::size_t lit_start = 0;
  std::size_t follow_slot = SIZE_MAX;  // the byte whose low three bits carry the next literal count
  auto flush = [&](std::size_t upto) {
    const std::size_t n = upto - lit_start;
    if (follow_slot == SIZE_MAX) {  // the start
      length_byte(n);
    } else if (n == 0) {
      return;
    } else if (n <= 7) {
      out[follow_slot] = static_cast<std::uint8_t>(out[follow_slot] | n);
    } else {
      length_byte(n);
    }
    put_literals(lit_start, n);
    lit_start = upto;
  };
  while (pos < data.size()) {
    const Match mt = m.find(pos);
    if (mt.length < 3) {
      ++pos;
      continue;
    }
    flush(pos);
    const std::size_t len = mt.length;
    const std::size_t d = mt.distance;
    if (len <= 14 && d <= 0x200) {  // 0xF0 and up would read as kind 0
      const std::size_t v = d - 1;
      out.push_back(static_cast<std::uint8_t>((len << 4) | (v & 0x0F)));
      out.push_back(static_cast<std::uint8_t>((v >> 4) << 3));
    } else if (len <= 18 && d <= 0x2000) {
      const std::size_t v = d - 1;
      out.push_back(static_cast<std::uint8_t>(0x10 | (len - 3)));
      out.push_back(static_cast<std::uint8_t>(v & 0xFF));
      out.push_back(static_cast<std::uint8_t>((v >> 8) << 3));
    } else if (len <= 255) {
      // This form stores d itself, not d - 1. Length 100 splits into 0x24 here and 0x60 in the
      // last byte; bit 3 of the opcode stays clear, unlike in the long form below.
      out.push_back(static_cast<std::uint8_t>(0x20 | (len & 7)));
      out.push_back(static_cast<std::uint8_t>(d & 0xFF));
      out.push_back(static_cast<std::uint8_t>(d >> 8));
      out.push_back(static_cast<std::uint8_t>(len & 0xF8));
    } else {
      // The matcher's limit keeps l at 0xFEFF or less, so l >> 11 is at most 31 and fits above the
      // three free bits.
      const std::size_t l = len - 0x100;
      const std::size_t v = d - 1;
      out.push_back(static_cast<std::uint8_t>(0x28 | (l & 7)));
      out.push_back(static_cast<std::uint8_t>(v & 0xFF));
      out.push_back(static_cast<std::uint8_t>(v >> 8));
      out.push_back(static_cast<std::uint8_t>((l >> 3) & 0xFF));
      out.push_back(static_cast<std::uint8_t>((l >> 11) << 3));
    }
    follow_slot = out.size() - 1;
    for (std::size_t i = 1; i < len; ++i) m.insert(pos + i);
    pos += len;
    lit_start = pos;
  }
  flush(data.size());
  return out;
}

}  // namespace drevanto::testing
