#pragma once
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "objects/object.hpp"
#include "objects/proxy_payload.hpp"
#include "objects/xrecord.hpp"

namespace drevanto::objects {

// References packed a few bytes each, as a proxy body keeps them: the kind, then the handle's
// distance from the reference before (zigzag, seven bits a byte). Reads as a list of
// `ObjectReference`.
class PackedReferences {
 public:
  class Iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = ObjectReference;
    using difference_type = std::ptrdiff_t;
    using pointer = const ObjectReference*;
    using reference = const ObjectReference&;
    Iterator() = default;
    Iterator(const std::uint8_t* at, const std::uint8_t* end) : at_(at), end_(end) { take(); }
    const ObjectReference& operator*() const { return current_; }
    const ObjectReference* operator->() const { return &current_; }
    Iterator& operator++() {
      take();
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      take();
      return before;
    }
    friend bool operator==(const Iterator& a, const Iterator& b) { return a.next_ == b.next_; }

   private:
    void take();
    const std::uint8_t* at_ = nullptr;    // the next reference's first byte
    const std::uint8_t* end_ = nullptr;
    const std::uint8_t* next_ = nullptr;  // where the current one began; null past the last
    ObjectReference current_{};
  };

  PackedReferences() = default;
  explicit PackedReferences(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  Iterator begin() const { return {bytes_.data(), bytes_.data() + bytes_.size()}; }
  Iterator end() const { return {}; }
  bool empty() const { return bytes_.empty(); }
  std::span<const std::uint8_t> bytes() const { return bytes_; }
  std::size_t size() const;
  std::vector<ObjectReference> to_vector() const;

  // The bytes `refs` pack into; `pack` writes them to `out`, which has room for that many.
  static std::size_t packed_size(std::span<const ObjectReference> refs);
  static void pack(std::span<const ObjectReference> refs, std::uint8_t* out);

 private:
  std::span<const std::uint8_t> bytes_;
};

// The undecoded rest of a DWG record of a class no reader builds, as an ACAD_PROXY_OBJECT or
// ACAD_PROXY_ENTITY carries it: the class number, the format its bits are filed in and the bits.
// A drawing may keep thousands, so the data, the string-stream bits and the packed references
// share one block: as three vectors, with references of 16 bytes, they cost about twice that.
class ProxyBody {
 public:
  std::int32_t class_number = 0;         // 91
  std::int32_t drawing_format = 0;       // the low half of 95, or 71
  std::int32_t maintenance_version = 0;  // the high half of 95, or 97

  ProxyBody() = default;
  ProxyBody(const ProxyPayloadView& data, const ProxyPayloadView& string_data,
            std::span<const ObjectReference> references) {
    assign(data, string_data, references);
  }
  ProxyBody(const ProxyBody& other);
  ProxyBody& operator=(const ProxyBody& other);
  ProxyBody(ProxyBody&&) noexcept = default;
  ProxyBody& operator=(ProxyBody&&) noexcept = default;

  ProxyPayloadView data() const { return {{block_.get(), data_size_}, data_bits_, data_given_}; }  // 93, 310
  // 96: the R2007+ string-stream bits ending the run.
  ProxyPayloadView string_data() const {
    return {{block_.get() + data_size_, string_size_}, string_bits_, string_given_};
  }
  PackedReferences references() const {  // 330, 340, 350, 360
    return PackedReferences({block_.get() + data_size_ + string_size_, references_size_});
  }

  void assign(const ProxyPayloadView& data, const ProxyPayloadView& string_data,
              std::span<const ObjectReference> references);
  void set_data(const ProxyPayloadView& data);
  void set_references(std::span<const ObjectReference> references);

  friend bool operator==(const ProxyBody& a, const ProxyBody& b);

 private:
  std::uint32_t data_bits_ = 0;
  std::uint32_t string_bits_ = 0;
  std::uint32_t data_size_ = 0;
  std::uint32_t string_size_ = 0;
  std::uint32_t references_size_ = 0;
  bool data_given_ = false;
  bool string_given_ = false;
  std::unique_ptr<std::uint8_t[]> block_;
};
static_assert(sizeof(ProxyBody) <= 48, "a body costs its bytes and one block");

// An object of a class the drawing's application could not load, kept as its stored bits.
struct ProxyObject final : ObjectKind<ProxyObject, ObjectType::ProxyObject> {
  std::int32_t item_class_id = 499;     // 90
  std::int32_t class_id = 0;            // 91
  std::string class_text;               // stored from R2004 on
  std::uint32_t version_word = 0;       // 95: DWG version | maintenance version << 16
  std::int32_t dwg_version = 0;
  std::int32_t maintenance_version = 0;
  bool original_data_is_dxf = false;    // 70
  ProxyPayload data;                    // 92, 310
  ProxyPayload string_data;             // the R2007+ string-stream bits
  std::vector<ObjectReference> references;  // 330, 340, 350, 360
};

}  // namespace drevanto::objects
