// Proxy data in DXF form: groups filed as bits and read back, and data that must stay bits.
#include "io/dwg/proxy_dxf_form/proxy_dxf_form.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "io/dwg/dwg_stream_writers/bit_writer.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

using objects::ObjectReference;
using objects::ReferenceKind;
using objects::XRecordEntry;
using objects::XRecordValueKind;

// The DXF flag is set here because the tests feed these proxies to the DXF form functions; data
// and references start out empty.
objects::ProxyObject proxy_of_class(std::int32_t class_id) {
  objects::ProxyObject p;
  p.class_id = class_id;
  p.original_data_is_dxf = true;
  return p;
}

// The integers are picked for their different bit forms: 2 fits a single byte after the prefix,
// while -10000 and 70000 need all 32 bits. Handle 0 is included because a null reference must
// survive as well.
std::vector<XRecordEntry> every_form() {
  return {
      XRecordEntry::make_text(100, "AcDbAssocAction"),
      XRecordEntry::make_int(90, XRecordValueKind::Int32, 2),
      XRecordEntry::make_int(90, XRecordValueKind::Int32, -10000),
      XRecordEntry::make_int(90, XRecordValueKind::Int32, 70000),
      XRecordEntry::make_handle(330, 0x3E2),
      XRecordEntry::make_handle(360, 0),
      XRecordEntry::make_handle(340, 0x1F),
      XRecordEntry::make_handle(350, 0x44),
      XRecordEntry::make_int(70, XRecordValueKind::Int16, 256),
      XRecordEntry::make_int(70, XRecordValueKind::Int16, -3),
      XRecordEntry::make_int(280, XRecordValueKind::Byte, 3),
      XRecordEntry::make_int(290, XRecordValueKind::Bool, 1),
      XRecordEntry::make_int(290, XRecordValueKind::Bool, 0),
      XRecordEntry::make_point(10, {11.31954640753645, 16.06385611731542, 0.0}),
      XRecordEntry::make_point(11, {0.0, 1.0, 0.0}),
      XRecordEntry::make_double(40, 6.283185307179586),
      XRecordEntry::make_text(1, ""),
      XRecordEntry::make_text(1, "Größe \xF0\x9F\x93\x90"),  // beyond the first plane: a surrogate pair
  };
}

TEST(ProxyDxfForm, GroupsFiledAsBitsReadBackTheSame) {
  objects::ProxyObject p = proxy_of_class(516);
  const std::vector<XRecordEntry> groups = every_form();
  ASSERT_TRUE(encode_proxy_dxf_form(p, groups));
  // Each handle group becomes a reference, in group order, and its code sets the kind: 330 soft
  // pointer, 360 hard owner, 340 hard pointer, 350 soft owner. The null handle keeps its entry, or
  // later groups would pair with the wrong reference.
  EXPECT_EQ(p.references, (std::vector<ObjectReference>{{0x3E2, ReferenceKind::SoftPointer},
                                                        {0, ReferenceKind::HardOwner},
                                                        {0x1F, ReferenceKind::HardPointer},
                                                        {0x44, ReferenceKind::SoftOwner}}));
  // Texts are filed in a string stream of their own, apart from the group data.
  EXPECT_GT(p.string_data.bit_count, 0u);
  const auto back = decode_proxy_dxf_form(p);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, groups);

  // The data opens with the proxy's own class number and the class it stands for, and a code 0
  // ends it: BL 499 (32 bits raw), BL 516, BS 100, ...
  const std::vector<std::uint8_t> bytes = p.data.data();
  ASSERT_GE(bytes.size(), 5u);
  EXPECT_EQ(bytes[0], 0x3C);  // 00 then 0xF3, the low byte of 499
  // The last two bits of 0xF3 are 11, and the next byte of 499 is 0x01, whose top six bits are
  // zero: 11000000.
  EXPECT_EQ(bytes[1], 0xC0);
}

// Data the groups would not file again bit for bit stays bits: the writer keeps the binary run.
TEST(ProxyDxfForm, DataThatIsNotExactlyTheGroupsIsRefused) {
  const auto base = [] {
    objects::ProxyObject p = proxy_of_class(515);
    const std::vector<XRecordEntry> one{XRecordEntry::make_int(90, XRecordValueKind::Int32, 2)};
    EXPECT_TRUE(encode_proxy_dxf_form(p, one));
    return p;
  };
  // Bits written by hand: BL 499, BL class, then `body`, as a proxy with `references`.
  const auto built = [](std::int32_t class_id, const std::function<void(DwgBitWriter&)>& body) {
    DwgBitWriter w;
    w.write_bit_long(499);
    w.write_bit_long(class_id);
    body(w);
    objects::ProxyObject p = proxy_of_class(515);
    // The exact bit count goes along with the bytes, so the padding that fills the last byte is
    // not taken for data after the end code.
    p.data = objects::ProxyPayload::from_bytes(w.to_bytes_snapshot(), static_cast<std::uint32_t>(w.position_in_bits()), true);
    return p;
  };
  struct Case {
    const char* name;
    objects::ProxyObject proxy;
  };
  // The unchanged proxy must decode, or the refusals below would prove nothing about the single
  // defect in each case.
  ASSERT_TRUE(decode_proxy_dxf_form(base()).has_value());
  std::vector<Case> cases;
  // The data says 516 while the proxy itself is of class 515.
  cases.push_back({"another class number", built(516, [](DwgBitWriter& w) { w.write_bit_short(0); })});
  cases.push_back({"no end code", built(515, [](DwgBitWriter& w) {
                     w.write_bit_short(90);
                     w.write_bit_long(2);
                   })});
  // The code 0 has to be the last thing in the data, even if what follows would be a known group
  // code.
  cases.push_back({"bits after the end code", built(515, [](DwgBitWriter& w) {
                     w.write_bit_short(0);
                     w.write_bit_short(90);
                   })});
  cases.push_back({"a code of no known form", built(515, [](DwgBitWriter& w) {
                     w.write_bit_short(160);
                     w.write_bit_long(1);
                     w.write_bit_short(0);
                   })});
  cases.push_back({"a flag of 2", built(515, [](DwgBitWriter& w) {
                     w.write_bit_short(290);
                     w.write_bit_short(2);
                     w.write_bit_short(0);
                   })});
  // A zero long is normally just a two-bit prefix. Here it takes 2 + 32 bits: the value is the
  // same, but writing the group again would give shorter data, so it has to be refused.
  cases.push_back({"a zero filed in 32 bits", built(515, [](DwgBitWriter& w) {
                     w.write_bit_short(90);
                     w.write_2bits(0);
                     for (int i = 0; i < 4; ++i) w.write_byte(0);
                     w.write_bit_short(0);
                   })});
  cases.push_back({"a text with no string stream", built(515, [](DwgBitWriter& w) {
                     w.write_bit_short(1);
                     w.write_bit_short(0);
                   })});
  // The handle value lives in the reference list, not in the data, and this proxy's list is empty.
  cases.push_back({"a handle group with no reference", built(515, [](DwgBitWriter& w) {
                     w.write_bit_short(330);
                     w.write_bit_short(0);
                   })});
  {
    objects::ProxyObject p = built(515, [](DwgBitWriter& w) {
      w.write_bit_short(360);
      w.write_bit_short(0);
    });
    // Code 360 calls for a hard owner, so the number of references fits but the kind does not.
    p.references = {{0x20, ReferenceKind::SoftPointer}};
    cases.push_back({"a reference of another kind", p});
    objects::ProxyObject extra = base();
    // The base data holds one integer group, which uses no reference, so this one would be lost if
    // the proxy were rebuilt from its groups.
    extra.references = {{0x20, ReferenceKind::SoftPointer}};
    cases.push_back({"a reference no group names", extra});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(decode_proxy_dxf_form(c.proxy).has_value());
  }
}

// Encoding is all or nothing: a refused group must leave the proxy's references and data
// untouched, so the caller can go on with the proxy it had.
TEST(ProxyDxfForm, GroupsWithoutAFormLeaveTheProxyAsItWas) {
  // Each list fails for its own reason: a 64-bit integer, a text under an integer code, a flag
  // other than 0 or 1, 70000 where a short ends at 32767, and a tab inside a text.
  const std::vector<std::vector<XRecordEntry>> cases = {
      {XRecordEntry::make_int(160, XRecordValueKind::Int64, 1)},
      {XRecordEntry::make_text(90, "2")},  // a value that did not convert
      {XRecordEntry::make_int(290, XRecordValueKind::Bool, 2)},
      {XRecordEntry::make_int(70, XRecordValueKind::Int16, 70000)},
      {XRecordEntry::make_text(1, "tab\there")},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    objects::ProxyObject p = proxy_of_class(515);
    // A reference is put in beforehand so that an encoder that clears the list before it fails
    // would be noticed.
    p.references = {{0x20, ReferenceKind::SoftPointer}};
    const objects::ProxyObject before = p;
    EXPECT_FALSE(encode_proxy_dxf_form(p, cases[i]));
    EXPECT_EQ(p.references, before.references);
    EXPECT_EQ(p.data, before.data);
  }
}

}  // namespace
}  // namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID
