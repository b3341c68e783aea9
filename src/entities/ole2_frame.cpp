/*
 * Turns an OLE2 frame payload into a rectangle plus records, and back. Decoding first splits off
 * the structured storage, then tests the data in front of it for a 98-byte header and keeps that
 * data as header fields or raw records. Encoding follows the variant held and appends the storage
 * last. Only two opposite corners are kept; the other two are rebuilt from them.
 */
#include "entities/ole2_frame.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

namespace drevanto::entities {

namespace {

// Little-endian, so the highest byte is folded in first. The caller must make sure that off + 7
// lies inside `b`.
double read_f64(const std::vector<std::uint8_t>& b, std::size_t off) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | b[off + static_cast<std::size_t>(i)];
  return std::bit_cast<double>(v);
}

void put_f64(std::vector<std::uint8_t>& out, double d) {
  auto v = std::bit_cast<std::uint64_t>(d);
  for (int i = 0; i < 8; ++i) {
    out.push_back(static_cast<std::uint8_t>(v));
    v >>= 8;
  }
}

// The + 1.0 keeps the tolerance usable near zero: 0 and 5e-7 match, and so do 1000 and 1000.001.
bool close(double a, double b) { return std::abs(a - b) <= (std::max(std::abs(a), std::abs(b)) + 1.0) * 1e-6; }

}  // namespace

Ole2Frame::DecodedPayload Ole2Frame::decode_payload(std::span<const std::uint8_t> bytes) {
  DecodedPayload out;
  out.storage = StructuredStoragePayload::decode(bytes);
  const auto head = BinaryRecord::join(out.storage.leading_records);
  // Too short for a header: `data` stays monostate and the bytes remain in
  // `storage.leading_records`.
  if (head.size() < kHeaderSize) return out;

  const std::uint16_t header_value = static_cast<std::uint16_t>(head[0] | (head[1] << 8));
  std::array<double, 12> c{};
  bool valid = true;
  for (std::size_t i = 0; i < c.size(); ++i) {
    c[i] = read_f64(head, 2 + 8 * i);
    if (!std::isfinite(c[i]) || std::abs(c[i]) >= 1e15) valid = false;
  }
  // Corners 1..4 are (c0 c1 c2) (c3 c4 c5) (c6 c7 c8) (c9 c10 c11); they must form a rectangle.
  valid = valid && close(c[1], c[4]) && close(c[7], c[10]) && close(c[0], c[9]) && close(c[3], c[6]);
  if (valid) {
    out.data = Ole2FrameHeaderData{
        header_value, BinaryRecord::split(std::span(head).subspan(kHeaderSize), kOleRecordSize)};
    out.upper_left = {c[0], c[1], c[2]};
    out.lower_right = {c[6], c[7], c[8]};
  } else {
    out.data = Ole2FrameRawData{std::move(out.storage.leading_records)};
  }
  // `data` and the corners now hold what was here, so one copy remains.
  out.storage.leading_records.clear();
  return out;
}

void Ole2Frame::set_payload(std::span<const std::uint8_t> bytes) {
  // Decoding into a local first leaves the frame unchanged if it throws.
  auto d = decode_payload(bytes);
  storage = std::move(d.storage);
  data = std::move(d.data);
  upper_left = d.upper_left;
  lower_right = d.lower_right;
}

std::vector<std::uint8_t> Ole2Frame::encoded_payload() const {
  std::vector<std::uint8_t> out;
  if (const auto* h = std::get_if<Ole2FrameHeaderData>(&data)) {
    out.push_back(static_cast<std::uint8_t>(h->header_value));
    out.push_back(static_cast<std::uint8_t>(h->header_value >> 8));
    const Vector3& a = upper_left;
    const Vector3& b = lower_right;
    // Same corner order as the decoder reads: (0, 10) and (20, 0) give (0, 10), (20, 10), (20, 0),
    // (0, 0).
    for (const Vector3& p : {a, Vector3{b.x, a.y, a.z}, b, Vector3{a.x, b.y, b.z}}) {
      put_f64(out, p.x);
      put_f64(out, p.y);
      put_f64(out, p.z);
    }
    const auto body = BinaryRecord::join(h->records);
    out.insert(out.end(), body.begin(), body.end());
  } else if (const auto* r = std::get_if<Ole2FrameRawData>(&data)) {
    out = BinaryRecord::join(r->records);
  }
  storage.encode_into(out);
  return out;
}

}  // namespace drevanto::entities
