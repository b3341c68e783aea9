#include "io/dwg/decompressor_ac21/decompressor_ac21.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include "types/numbers.hpp"

namespace drevanto::io::dwg {
namespace {

// Source positions, in output order, of the last r = n mod 32 bytes of a literal run,
// written as the format lists them ("a-b" is ascending a to b).
constexpr std::array<std::string_view, 32> kRemainderOrder = {
    "",
    "0",
    "1 0",
    "2 1 0",
    "0-3",
    "4 0-3",
    "5 1-4 0",
    "6 5 1-4 0",
    "0-7",
    "8 0-7",
    "9 1-8 0",
    "10 9 1-8 0",
    "8-11 0-7",
    "12 8-11 0-7",
    "13 9-12 1-8 0",
    "14 13 9-12 1-8 0",
    "8-15 0-7",
    "9-16 8 0-7",
    "17 9-16 1-8 0",
    "18 17 16 8-15 0-7",
    "16-19 8-15 0-7",
    "20 16-19 8-15 0-7",
    "21 20 16-19 8-15 0-7",
    "22 21 20 16-19 8-15 0-7",
    "16-23 8-15 0-7",
    "17-24 16 8-15 0-7",
    "25 17-24 16 8-15 0-7",
    "26 25 17-24 16 8-15 0-7",
    "24-27 16-23 8-15 0-7",
    "28 24-27 16-23 8-15 0-7",
    "29 28 24-27 16-23 8-15 0-7",
    "30 26-29 18-25 10-17 2-9 1 0",
};

using OrderTable = std::array<std::array<std::uint8_t, 32>, 32>;

constexpr OrderTable build_order_table() {
  OrderTable t{};
  for (std::size_t r = 1; r < 32; ++r) {
    const std::string_view s = kRemainderOrder[r];
    std::size_t out = 0;
    std::size_t i = 0;
    while (i < s.size()) {
      unsigned a = 0;
      while (i < s.size() && s[i] >= '0' && s[i] <= '9') a = a * 10 + static_cast<unsigned>(s[i++] - '0');
      unsigned b = a;
      if (i < s.size() && s[i] == '-') {
        ++i;
        b = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') b = b * 10 + static_cast<unsigned>(s[i++] - '0');
      }
      for (unsigned v = a; v <= b; ++v) t[r][out++] = static_cast<std::uint8_t>(v);
      while (i < s.size() && s[i] == ' ') ++i;
    }
  }
  return t;
}

constexpr OrderTable kOrder = build_order_table();

// Each row must be a permutation of 0..r-1.
constexpr bool order_table_is_sound() {
  for (std::size_t r = 1; r < 32; ++r) {
    std::array<bool, 32> seen{};
    for (std::size_t k = 0; k < r; ++k) {
      const auto v = kOrder[r][k];
      if (v >= r || seen[v]) return false;
      seen[v] = true;
    }
  }
  return true;
}
static_assert(order_table_is_sound());

class Ac21Decoder {
 public:
  Ac21Decoder(std::span<const std::uint8_t> src, std::span<std::uint8_t> dst) : src_(src), dst_(dst) {}

  std::uint64_t run(std::uint64_t start, std::uint64_t length) {
    end_ = std::min<std::uint64_t>(saturating_add(start, length), src_.size());
    in_ = saturating_add(start, 1);
    if (in_ >= end_) return 0;
    std::uint8_t op = src_[start];
    std::uint64_t lit = 0;
    if (op >= 0x20 && op <= 0x2F) {
      lit = at(start + 3) & 7;
      in_ = start + 4;
      if (in_ >= end_) return out_;
    }
    // The literal run of the start, then instructions; `op` is the literal-length byte.
    for (;;) {
      literal_run(op, lit);
      if (in_ >= end_) return out_;
      op = next_byte();  // after a literal run this is always an instruction
      for (;;) {
        const std::uint8_t follow = instruction(op);
        if ((follow & 7) != 0 || in_ >= end_) {
          lit = follow & 7;
          if (in_ >= end_) return out_;
          break;  // a short literal run without a length byte
        }
        op = next_byte();
        if (op >= 0xF0) {
          op &= 0x0F;  // decoded as an instruction of kind 0
        } else if (op <= 0x0F) {
          lit = 0;  // ends the chain; op is a literal-length byte
          break;
        }
      }
    }
  }

 private:
  std::uint8_t at(std::uint64_t i) const { return i < src_.size() ? src_[i] : 0; }
  std::uint8_t next_byte() {
    const std::uint8_t b = at(in_);
    in_ = saturating_add(in_, 1);
    return b;
  }

  void literal_run(std::uint8_t op, std::uint64_t count) {
    std::uint64_t n = count;
    if (n == 0) {
      n = static_cast<std::uint64_t>(op) + 8;
      if (op == 0x0F) {
        const std::uint8_t c = next_byte();
        n = static_cast<std::uint64_t>(c) + 0x17;
        if (c == 0xFF) {
          for (;;) {
            if (in_ >= end_) break;  // a count cut short by the end of the data
            const std::uint64_t w = at(in_) | (static_cast<std::uint64_t>(at(in_ + 1)) << 8);
            in_ = saturating_add(in_, 2);
            n = saturating_add(n, w);
            if (w != 0xFFFF) break;
          }
        }
      }
    }
    copy_literals(n);
  }

  // Runs are stored in 32-byte blocks whose four 8-byte quarters come in reverse order;
  // the tail follows its own table.
  void copy_literals(std::uint64_t n) {
    const std::uint64_t in0 = in_;
    // Literals are source bytes: a count past the source's end describes no more output, so a
    // two-byte count cannot claim a 65 KB run of zeros.
    n = std::min<std::uint64_t>(n, in0 < src_.size() ? src_.size() - in0 : 0);
    const std::uint64_t out0 = out_;
    in_ = saturating_add(in_, n);
    out_ = saturating_add(out_, n);
    if (out0 >= dst_.size()) return;
    // Only the part that lands inside the destination is worth producing.
    const std::uint64_t useful = std::min<std::uint64_t>(n, dst_.size() - out0);
    const bool fast = in0 <= src_.size() && n <= src_.size() - in0;
    const std::uint64_t blocks = n / 32;
    std::uint64_t b = 0;
    for (; b < blocks && b * 32 < useful; ++b) {
      const std::uint64_t s = in0 + b * 32;
      const std::uint64_t d = out0 + b * 32;
      if (fast && d + 32 <= dst_.size()) {
        std::uint8_t* o = dst_.data() + d;
        const std::uint8_t* i = src_.data() + s;
        std::memcpy(o, i + 24, 8);
        std::memcpy(o + 8, i + 16, 8);
        std::memcpy(o + 16, i + 8, 8);
        std::memcpy(o + 24, i, 8);
      } else {
        for (unsigned q = 0; q < 32; ++q) put(d + q, at(s + (24 - (q / 8) * 8) + q % 8));
      }
    }
    if (b < blocks) return;
    const unsigned r = static_cast<unsigned>(n % 32);
    const std::uint64_t s = in0 + blocks * 32;
    const std::uint64_t d = out0 + blocks * 32;
    for (unsigned q = 0; q < r; ++q) put(d + q, at(s + kOrder[r][q]));
  }

  void put(std::uint64_t i, std::uint8_t v) {
    if (i < dst_.size()) dst_[i] = v;
  }

  // Decodes one instruction and its back-reference; returns the byte whose low three
  // bits give the literal count that follows.
  std::uint8_t instruction(std::uint8_t op) {
    std::uint64_t length = 0;
    std::uint64_t distance = 0;
    std::uint8_t follow = 0;
    switch (op >> 4) {
      case 0: {
        const std::uint8_t b1 = next_byte();
        const std::uint8_t b2 = next_byte();
        length = static_cast<std::uint64_t>(op & 0x0F) + 0x13 + ((b2 & 0x80) ? 0x10 : 0);
        distance = ((static_cast<std::uint64_t>((b2 >> 3) & 0x0F) << 8) | b1) + 1;
        follow = b2;
        break;
      }
      case 1: {
        const std::uint8_t b1 = next_byte();
        const std::uint8_t b2 = next_byte();
        length = static_cast<std::uint64_t>(op & 0x0F) + 3;
        distance = ((static_cast<std::uint64_t>(b2 >> 3) << 8) | b1) + 1;
        follow = b2;
        break;
      }
      case 2: {
        const std::uint8_t b1 = next_byte();
        const std::uint8_t b2 = next_byte();
        const std::uint64_t base = b1 | (static_cast<std::uint64_t>(b2) << 8);
        const std::uint8_t b3 = next_byte();
        if (op & 0x08) {
          const std::uint8_t b4 = next_byte();
          length = ((static_cast<std::uint64_t>(b3) << 3) | (op & 7) | (static_cast<std::uint64_t>(b4 >> 3) << 11)) +
                   0x100;
          distance = base + 1;
          follow = b4;
        } else {
          length = static_cast<std::uint64_t>(op & 7) | (b3 & 0xF8);
          distance = base;
          follow = b3;
        }
        break;
      }
      default: {
        const std::uint8_t b1 = next_byte();
        length = op >> 4;
        distance = ((op & 0x0F) | ((static_cast<std::uint64_t>(b1) << 1) & 0x1F0)) + 1;
        follow = b1;
        break;
      }
    }
    back_copy(length, distance);
    return follow;
  }

  // Copies within the destination only; a distance beyond the output produced copies
  // nothing, but the output still advances.
  void back_copy(std::uint64_t length, std::uint64_t distance) {
    const std::uint64_t out0 = out_;
    out_ = saturating_add(out_, length);
    if (out0 < distance || out0 >= dst_.size() || distance == 0) return;  // distance 0 copies bytes onto themselves
    std::uint64_t n = std::min<std::uint64_t>(length, dst_.size() - out0);
    std::uint8_t* d = dst_.data() + out0;
    const std::uint8_t* s = d - distance;
    if (distance >= 8) {
      // Chunks no longer than the distance never overlap what they read.
      while (n > 0) {
        const std::uint64_t c = std::min(n, distance);
        std::memcpy(d, s, c);
        d += c;
        s += c;
        n -= c;
      }
    } else {
      for (std::uint64_t i = 0; i < n; ++i) d[i] = s[i];
    }
  }

  std::span<const std::uint8_t> src_;
  std::span<std::uint8_t> dst_;
  std::uint64_t end_ = 0;
  std::uint64_t in_ = 0;
  std::uint64_t out_ = 0;
};

}  // namespace

std::uint64_t decompress_ac21(std::span<const std::uint8_t> source, std::uint64_t start, std::uint64_t length,
                              std::span<std::uint8_t> destination) {
  if (destination.size() < 32) {
    std::array<std::uint8_t, 32> scratch{};
    const std::uint64_t produced = Ac21Decoder(source, scratch).run(start, length);
    if (!destination.empty()) std::memcpy(destination.data(), scratch.data(), destination.size());
    return produced;
  }
  return Ac21Decoder(source, destination).run(start, length);
}

}  // namespace drevanto::io::dwg
