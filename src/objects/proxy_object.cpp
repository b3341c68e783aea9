/*
 * Packs a record's data bytes, string-stream bytes and references into one heap block, in that
 * order, and reads them back through views into it. The setters go through assign, which measures,
 * allocates, fills and then installs a new block, so views fetched earlier end there. References
 * are stored as differences, so they can be read front to back but not by index.
 */
#include "objects/proxy_object.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace drevanto::objects {

namespace {

// Moves the sign to bit 0 so that small steps back stay short: 1 becomes 2, and -1 becomes 1
// instead of a ten-byte number.
std::uint64_t zigzag(std::uint64_t delta) {
  return (delta << 1) ^ (0 - (delta >> 63));
}
std::uint64_t unzigzag(std::uint64_t v) { return (v >> 1) ^ (0 - (v & 1)); }

std::size_t varint_size(std::uint64_t v) {
  std::size_t n = 1;
  for (; v >= 0x80; v >>= 7) ++n;
  return n;
}

// Part sizes are kept in 32 bits; a larger one is refused rather than cut short, which would
// misplace the parts after it.
std::uint32_t block_size(std::size_t n) {
  if (n > std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
  return static_cast<std::uint32_t>(n);
}

}  // namespace

void PackedReferences::Iterator::take() {
  // The end is marked by next_, not at_: once the last reference is read, at_ already equals end_
  // while that reference is still current.
  if (at_ == nullptr || at_ >= end_) {
    next_ = nullptr;
    return;
  }
  next_ = at_;
  current_.kind = static_cast<ReferenceKind>(*at_++);
  std::uint64_t v = 0;
  // Stops after ten bytes (shifts 0 to 63) or at the end of the span, so a cut-off number neither
  // shifts out of range nor reads past the bytes.
  for (unsigned shift = 0; at_ < end_ && shift < 64; shift += 7) {
    const std::uint8_t b = *at_++;
    v |= std::uint64_t{b & 0x7Fu} << shift;
    if ((b & 0x80) == 0) break;
  }
  current_.handle += unzigzag(v);
}

// Decodes the whole list to count it, so keep the result rather than call this in a loop.
std::size_t PackedReferences::size() const { return static_cast<std::size_t>(std::distance(begin(), end())); }

std::vector<ObjectReference> PackedReferences::to_vector() const { return {begin(), end()}; }

std::size_t PackedReferences::packed_size(std::span<const ObjectReference> refs) {
  std::size_t n = 0;
  Handle before = 0;
  for (const ObjectReference& r : refs) {
    n += 1 + varint_size(zigzag(r.handle - before));
    before = r.handle;
  }
  return n;
}

// Must match packed_size byte for byte, as out is not checked. Handles 100 and 98 give differences
// 100 and -2, zigzagged to 200 and 3: these take the bytes C8 01 and 03, so with a kind byte each
// the list is five bytes long.
void PackedReferences::pack(std::span<const ObjectReference> refs, std::uint8_t* out) {
  Handle before = 0;
  for (const ObjectReference& r : refs) {
    *out++ = static_cast<std::uint8_t>(r.kind);
    for (std::uint64_t v = zigzag(r.handle - before);; v >>= 7) {
      if (v < 0x80) {
        *out++ = static_cast<std::uint8_t>(v);
        break;
      }
      *out++ = static_cast<std::uint8_t>(v | 0x80);
    }
    before = r.handle;
  }
}

ProxyBody::ProxyBody(const ProxyBody& other)
    : class_number(other.class_number),
      drawing_format(other.drawing_format),
      maintenance_version(other.maintenance_version),
      data_bits_(other.data_bits_),
      string_bits_(other.string_bits_),
      data_size_(other.data_size_),
      string_size_(other.string_size_),
      references_size_(other.references_size_),
      data_given_(other.data_given_),
      string_given_(other.string_given_) {
  const std::size_t total = std::size_t{data_size_} + string_size_ + references_size_;
  if (total == 0) return;
  block_.reset(new std::uint8_t[total]);
  std::memcpy(block_.get(), other.block_.get(), total);
}

ProxyBody& ProxyBody::operator=(const ProxyBody& other) {
  // Copies first, then moves: if the copy's allocation throws, this body is unchanged.
  if (this != &other) *this = ProxyBody(other);
  return *this;
}

void ProxyBody::assign(const ProxyPayloadView& data, const ProxyPayloadView& string_data,
                       std::span<const ObjectReference> references) {
  const std::uint32_t data_size = block_size(data.bytes.size());
  const std::uint32_t string_size = block_size(string_data.bytes.size());
  const std::uint32_t references_size = block_size(PackedReferences::packed_size(references));
  const std::size_t total = std::size_t{data_size} + string_size + references_size;
  // With 10 data bytes, 4 string bytes and 5 of references, the block is 19 bytes, the strings
  // start at 10 and the references at 14. No member has changed yet, so a throw up to here leaves
  // the body as it was.
  std::unique_ptr<std::uint8_t[]> block(total == 0 ? nullptr : new std::uint8_t[block_size(total)]);
  if (data_size > 0) std::memcpy(block.get(), data.bytes.data(), data_size);
  if (string_size > 0) std::memcpy(block.get() + data_size, string_data.bytes.data(), string_size);
  PackedReferences::pack(references, block.get() + data_size + string_size);
  data_bits_ = data.bit_count;
  string_bits_ = string_data.bit_count;
  data_given_ = data.bit_count_given;
  string_given_ = string_data.bit_count_given;
  data_size_ = data_size;
  string_size_ = string_size;
  references_size_ = references_size;
  block_ = std::move(block);  // last: the views may point into the old block
}

void ProxyBody::set_data(const ProxyPayloadView& data) {
  assign(data, string_data(), references().to_vector());
}

void ProxyBody::set_references(std::span<const ObjectReference> references) {
  assign(data(), string_data(), references);
}

bool operator==(const ProxyBody& a, const ProxyBody& b) {
  const auto same = [](const ProxyPayloadView& x, const ProxyPayloadView& y) {
    // Bytes are compared whole, including any bits stored past bit_count.
    return x.bit_count == y.bit_count && x.bit_count_given == y.bit_count_given &&
           std::ranges::equal(x.bytes, y.bytes);
  };
  // One packing per list: equal lists pack to equal bytes.
  return a.class_number == b.class_number && a.drawing_format == b.drawing_format &&
         a.maintenance_version == b.maintenance_version && same(a.data(), b.data()) &&
         same(a.string_data(), b.string_data()) && std::ranges::equal(a.references().bytes(), b.references().bytes());
}

}  // namespace drevanto::objects
