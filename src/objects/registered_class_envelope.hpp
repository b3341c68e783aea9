#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "objects/proxy_payload.hpp"
#include "objects/semantic_property.hpp"
#include "objects/xrecord.hpp"

namespace drevanto::objects {

// A record of a class the library keeps only as opaque data, carried through DXF inside the data
// of an ordinary proxy record.
struct RegisteredClassEnvelope {
  // The class's DXF record name (its class name when the class list has no entry for it).
  std::string dxf_name;
  std::string class_name;
  ProxyPayload payload;
  std::vector<SemanticProperty> properties;

  friend bool operator==(const RegisteredClassEnvelope&, const RegisteredClassEnvelope&) = default;
};

// A registered-class record rebuilt from a proxy: the envelope's parts and the proxy's handle
// references, which the envelope does not hold itself.
struct RegisteredClassRecord {
  std::string dxf_name;
  std::string class_name;
  ProxyPayload payload;
  std::vector<SemanticProperty> properties;
  std::vector<ObjectReference> references;

  friend bool operator==(const RegisteredClassRecord&, const RegisteredClassRecord&) = default;
};

// The envelope's leading bytes: the marker text with its NUL.
inline constexpr std::string_view kRegisteredClassMarker{"DREVANTO-REGISTERED-CLASS\0", 26};
inline constexpr std::uint8_t kRegisteredClassVersion = 1;
// Bounds the up-front reservation made from the untrusted property count.
inline constexpr std::uint32_t kMaxRegisteredClassProperties = 1'000'000;

// The envelope as whole-byte proxy data (flag clear, eight bits per byte). Lengths and counts
// beyond 32 bits saturate and only that much is written.
ProxyPayload encode_registered_class_envelope(std::string_view dxf_name, std::string_view class_name,
                                              std::span<const SemanticProperty> properties,
                                              const ProxyPayload& payload);

// The envelope the payload's bytes hold, or none for anything else (foreign, truncated or
// malformed data, trailing bytes); never reports why.
std::optional<RegisteredClassEnvelope> decode_registered_class_envelope(const ProxyPayload& payload);

// A little-endian 32-bit length and that many bytes of UTF-8 at `pos`; none (with `pos` left as
// it was) when the length or the bytes are not all there or the bytes are not UTF-8.
std::optional<std::string> read_u32_string(std::span<const std::uint8_t> bytes, std::size_t& pos);

}  // namespace drevanto::objects
