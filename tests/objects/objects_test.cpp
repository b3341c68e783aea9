/*
 * Checks the object types through their public members: build a small object, change it or ask it
 * something, and compare with literal results. Most tests stand alone and build their own objects.
 * The recurring themes are name lookups that fold ASCII case, copies that share nothing with their
 * source, lists kept as runs in shared pools, and byte blocks whose bit count is kept beside them.
 * Tables of cases carry a label or the input into the failure message through SCOPED_TRACE. A
 * second pair of namespace blocks further down covers color book names, line style components,
 * data tables and history nodes.
 */
#include <algorithm>
#include <numeric>
#include <optional>
#include <span>
#include <vector>

#include <gtest/gtest.h>

#include "objects/all.hpp"
#include "objects/proxy_object.hpp"
#include "objects/proxy_payload.hpp"

namespace drevanto::objects::DREVANTO_TEST_FILE_ID {
namespace {

TEST(DictionaryTest, LookupsIgnoreAsciiCaseOnly) {
  Dictionary d = Dictionary::make(0xC, 0);
  d.add_entry("ACAD_GROUP", 0x21);
  // The same name in another case is added with a different handle. The lookup below still answers
  // 0x21, the handle of the entry added first.
  d.add_entry("acad_group", 0x99);
  d.add_entry("Straße", 0x30);
  EXPECT_EQ(d.get("acad_group"), 0x21u);
  // The bytes of ß are compared as they are while the ASCII letters around them fold, so "STRAßE"
  // matches. "STRASSE" does not, since no Unicode folding of ß to SS takes place.
  EXPECT_EQ(d.get("STRAßE"), 0x30u);
  EXPECT_FALSE(d.get("STRASSE").has_value());
  EXPECT_FALSE(d.get("ACAD_GROUPS").has_value());
  EXPECT_EQ(d.merge_style, 1);
  EXPECT_FALSE(d.hard_owner);
}

TEST(DictionaryTest, HardOwnerKeys) {
  Dictionary d;
  // Two spellings of one key are stored on purpose: clearing "alpha" has to remove both "Alpha"
  // and "ALPHA", or the entry would still count as hard-owned.
  d.hard_owner_keys = {"Alpha", "beta", "ALPHA"};
  EXPECT_TRUE(d.is_entry_hard_owner("alpha"));
  d.set_entry_hard_owner("alpha", false);
  EXPECT_EQ(d.hard_owner_keys, std::vector<std::string>{"beta"});
  d.set_entry_hard_owner("Gamma", true);
  // Setting a key that is present in another case leaves a single key with the newer spelling, so
  // "Gamma" gives way to "GAMMA" instead of standing beside it.
  d.set_entry_hard_owner("GAMMA", true);
  EXPECT_EQ(d.hard_owner_keys, (std::vector<std::string>{"beta", "GAMMA"}));
  EXPECT_TRUE(DictionaryFields::is_canonical_hard_owner_key("acad_field"));
  EXPECT_FALSE(DictionaryFields::is_canonical_hard_owner_key("ACAD_FIELDLIST"));
  EXPECT_FALSE(DictionaryFields::is_canonical_hard_owner_key(""));
  // The answer is true although hard_owner_keys holds just "beta" and "GAMMA" by now: a canonical
  // key counts without being listed.
  EXPECT_TRUE(d.writes_as_hard_owner("ACAD_FIELD"));
  EXPECT_FALSE(d.writes_as_hard_owner("other"));
}

TEST(SmallObjectsTest, Constructors) {
  // The two units are compared with a tolerance: a difference of 1e-11 still makes a unit scale,
  // while 1 to 2 does not.
  EXPECT_TRUE(Scale::make("1:1", 1.0, 1.0 + 1e-11).is_unit_scale);
  EXPECT_FALSE(Scale::make("1:2", 1.0, 2.0).is_unit_scale);
  const auto layout = Layout::make("Model");
  const auto plot = PlotSettings::make("Setup");
  // Layout and PlotSettings both carry a plot member, but their factories fill it differently:
  // type 5 and resolution level 0 here, 4 and 2 for the page setup. Sharing one set of defaults
  // between them would break one side.
  EXPECT_EQ(layout.plot.plot_type, 5);
  EXPECT_EQ(layout.plot.shade_plot_resolution_level, 0);
  EXPECT_EQ(plot.plot.plot_type, 4);
  EXPECT_EQ(plot.plot.shade_plot_resolution_level, 2);
  EXPECT_EQ(plot.plot.page_setup_name, "Setup");
  EXPECT_EQ(layout.extents_max, (Vector3{12.0, 9.0, 0.0}));
  EXPECT_EQ(layout.limits_max, (Vector2{0.0, 0.0}));
  EXPECT_EQ(layout.plot.scale_factor, 1.0);
  const auto ml = MLineStyle::make("X");
  // This is pi / 2, so the angle is held in radians; the comparison is exact, not within a
  // tolerance.
  EXPECT_EQ(ml.start_angle, 1.5707963267948966);
  EXPECT_EQ(ml.fill_color, Color::by_layer());
  EXPECT_EQ(MLineStyle::standard().elements.size(), 2u);
  const auto v = DictionaryVariable::make("CANNOSCALE", "1:1");
  EXPECT_EQ(v.value, "1:1");
  EXPECT_EQ(v.schema, 0);
}

TEST(ObjectBoxTest, CopiesNeverAlias) {
  ObjectBox a = XRecord{};
  a.as<XRecord>()->name = "first";
  // Copying the box must copy the object inside. If only a pointer were copied, the rename through
  // b would show up in a as well.
  ObjectBox b = a;
  b.as<XRecord>()->name = "second";
  EXPECT_EQ(a.as<XRecord>()->name, "first");
  EXPECT_EQ(b->kind(), ObjectType::XRecord);
  // Asking for a type the box does not hold gives a null pointer, so callers can test the type and
  // fetch the object in one step.
  EXPECT_EQ(b.as<Dictionary>(), nullptr);
  EXPECT_EQ(object_type_name(ObjectType::DictionaryWithDefault), "ACDBDICTIONARYWDFLT");
}

// A group's nodes hold their lists as runs of the group's pools: a list that grows after a
// neighbour's moves to the pool's end whole, so no list runs into another, and a run that points
// past its pool reads as what the pool holds.
TEST(ConstraintGroupPoolsTest, ANodesListsStayItsOwn) {
  AssocConstraintGroupData g;
  // The nodes are sized before the references below are taken; growing the vector later could move
  // its elements and leave a and b dangling.
  g.nodes.resize(2);
  AssocConstraintNode& a = g.nodes[0];
  AssocConstraintNode& b = g.nodes[1];
  g.add_point(a.payload, {1, 0, 0});
  g.add_point(b.payload, {2, 0, 0});
  g.add_point(a.payload, {3, 0, 0});  // a grows after b
  // The long 8 is added between the connections 7 and 9, so in the shared pool it stands in the
  // way of the connection list. The list must still read {7, 9}, without the 8.
  g.add_connection(a, 7);
  g.add_long(a.payload, 8);
  g.add_connection(a, 9);  // connections and longs share their pool
  // The accessors return spans, which have no operator==, so the runs are copied into vectors
  // before they are compared.
  const auto points = [](std::span<const Vector3> run) { return std::vector<Vector3>(run.begin(), run.end()); };
  const auto longs = [](std::span<const std::uint32_t> run) {
    return std::vector<std::uint32_t>(run.begin(), run.end());
  };
  EXPECT_EQ(points(g.points_of(a.payload)), (std::vector<Vector3>{{1, 0, 0}, {3, 0, 0}}));
  EXPECT_EQ(points(g.points_of(b.payload)), (std::vector<Vector3>{{2, 0, 0}}));
  EXPECT_EQ(longs(g.connections_of(a)), (std::vector<std::uint32_t>{7, 9}));
  EXPECT_EQ(longs(g.longs_of(a.payload)), (std::vector<std::uint32_t>{8}));
  EXPECT_EQ(g.point_of(b.payload), std::optional<Vector3>(Vector3{2, 0, 0}));
  // A node whose payload has no points gives no value, which keeps it apart from a node whose
  // point is the origin.
  EXPECT_FALSE(g.point_of(ConstraintNodeData{}).has_value());
  {
    SCOPED_TRACE("keeping fewer reals gives the pool's room back only at its end");
    for (double v : {1.0, 2.0, 3.0}) g.add_real(a.payload, v);
    for (double v : {4.0, 5.0}) g.add_real(b.payload, v);
    // The pool holds 1, 2, 3 for a and then 4, 5 for b. Cutting a to two values leaves a gap in
    // front of b's run, so the pool stays at five.
    g.keep_reals(a.payload, 2);
    EXPECT_EQ(g.reals_of(a.payload).size(), 2u);
    EXPECT_EQ(g.node_reals.size(), 5u);
    // b's run ends where the pool ends, so dropping its second value shrinks the pool from five to
    // four.
    g.keep_reals(b.payload, 1);
    EXPECT_EQ(g.node_reals.size(), 4u);
    EXPECT_EQ(g.reals_of(b.payload).front(), 4.0);
    EXPECT_EQ(g.help_value_of(b.payload), 4.0);
  }
  {
    SCOPED_TRACE("a run past its pool");
    ConstraintNodeData damaged;
    // The pair is a start and a length. Starting at 1 and asking for 100 is cut to what follows
    // the first point; starting at 100 lies past the end and gives an empty run.
    damaged.points = {1, 100};
    EXPECT_EQ(g.points_of(damaged).size(), g.node_points.size() - 1);
    damaged.points = {100, 1};
    EXPECT_TRUE(g.points_of(damaged).empty());
  }
}

// A drawing holds its associative dependencies by the thousand: the largest bodies are boxed, so
// a dependency does not pay their room (640 bytes an object when kept in place), and a copy of a
// boxed body is its own.
TEST(AssociativeObjectTest, TheLargeBodiesAreBoxedAndCopiedWhole) {
  // The size limit is meant for 8-byte pointers, so builds with another pointer size skip it.
  if constexpr (sizeof(void*) == 8) {
    EXPECT_LE(sizeof(AssociativeObject), 368u);
  }
  AssociativeObject o;
  AssocVariableData v;
  v.variable_index = 4;
  o.data = v;
  ObjectBox a = o;
  ObjectBox b = a;
  // The body is changed through the second box only. The first must still read 4, which would fail
  // if the boxed body were shared by the two copies.
  assoc_body_if<AssocVariableData>(b.as<AssociativeObject>()->data)->variable_index = 5;
  EXPECT_EQ(assoc_body_if<AssocVariableData>(a.as<AssociativeObject>()->data)->variable_index, 4u);
  EXPECT_EQ(assoc_body_if<AssocParamData>(o.data), nullptr);
  // Assigning another body replaces the one held before, after which the accessor gives null for
  // the old type; no two body types answer at once.
  o.data = AssocGeomDependencyData{};
  EXPECT_NE(assoc_body_if<AssocGeomDependencyData>(o.data), nullptr);
  EXPECT_EQ(assoc_body_if<AssocVariableData>(o.data), nullptr);
}

// An entry's values share one room: a text reads zero values, and entries compare by their
// kind's value alone.
TEST(XRecordTest, EntriesHoldOneValueAndCompareByIt) {
  const XRecordEntry text = XRecordEntry::make_text(1, "abc");
  EXPECT_EQ(text.real, 0.0);
  EXPECT_EQ(text.integer, 0);
  EXPECT_EQ(text.handle, 0u);
  EXPECT_EQ(text.point, Vector3{});
  EXPECT_EQ(XRecordEntry::make_double(40, 2.5), XRecordEntry::make_double(40, 2.5));
  EXPECT_NE(XRecordEntry::make_double(40, 2.5), XRecordEntry::make_double(40, 2.25));
  // Code 330 and the number 7 agree on both sides, so only the kind tells them apart. Comparing
  // bare numbers would make a handle equal to an integer.
  EXPECT_NE(XRecordEntry::make_handle(330, 7), XRecordEntry::make_int(330, XRecordValueKind::Int64, 7));
  EXPECT_EQ(XRecordEntry::make_point(10, {1, 2, 3}).point, (Vector3{1, 2, 3}));
  EXPECT_NE(XRecordEntry::make_point(10, {1, 2, 3}), XRecordEntry::make_point(10, {1, 2, 4}));
  EXPECT_NE(XRecordEntry::make_text(1, "abc"), XRecordEntry::make_text(1, "abd"));
  EXPECT_NE(XRecordEntry::make_binary(310, {1, 2}), XRecordEntry::make_binary(310, {1, 3}));
}

TEST(XRecordTest, ValueTypeFromCode) {
  // The codes sit close to where one type gives way to another: 4 is a string and 5 a handle, 369
  // an object id and 370 a 16-bit integer. From 1000 up the types change quickly too, with 1004
  // binary and 1006 unknown, and a negative code has an answer as well.
  struct Case {
    int code;
    XRecordValueType want;
  } cases[] = {
      {1043, XRecordValueType::Point3D}, {1072, XRecordValueType::Unknown}, {5, XRecordValueType::Handle},
      {4, XRecordValueType::String},     {1000, XRecordValueType::String},  {1006, XRecordValueType::Unknown},
      {-1, XRecordValueType::Handle},    {290, XRecordValueType::Bool},     {369, XRecordValueType::ObjectId},
      {370, XRecordValueType::Int16},    {1004, XRecordValueType::Binary},  {999, XRecordValueType::String},
      {150, XRecordValueType::Int64},    {281, XRecordValueType::Byte},     {395, XRecordValueType::Handle},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(xrecord_value_type_from_code(c.code), c.want);
  }
}

TEST(XRecordTest, ReferencesAndTheirSynchronisation) {
  XRecord x;
  // 0x30 is reachable both from an entry and from object_references, and the entries are not in
  // ascending order. The result lists it once and comes out as 0x20, 0x30.
  x.entries = {XRecordEntry::make_handle(330, 0x30), XRecordEntry::make_handle(5, 0x20)};
  x.object_references = {{0x30, ReferenceKind::SoftPointer}};
  EXPECT_EQ(x.get_references(), (std::vector<Handle>{0x20, 0x30}));

  XRecord y;
  // The kind of a reference follows from the group code: 360 gives a hard owner and 340 a hard
  // pointer. The text stored under 330 is skipped because its value is no handle, even though the
  // code is one used for handles.
  y.entries = {XRecordEntry::make_handle(360, 0x40), XRecordEntry::make_text(1, "t"),
               XRecordEntry::make_handle(340, 0x41), XRecordEntry::make_text(330, "not a handle")};
  // Starts from a nonzero value so that the check below can see the call set it back to 0.
  y.references_synced = 1;
  y.synchronize_object_references();
  EXPECT_EQ(y.object_references, (std::vector<ObjectReference>{{0x40, ReferenceKind::HardOwner},
                                                               {0x41, ReferenceKind::HardPointer}}));
  EXPECT_EQ(y.references_synced, 0);
  // The second call starts with one reference already present. Its kind, SoftOwner, stays in first
  // place although code 360 gave HardOwner before, while the second place, which had nothing to
  // keep, takes HardPointer from code 340.
  y.object_references = {{0x1, ReferenceKind::SoftOwner}};
  y.synchronize_object_references();
  EXPECT_EQ(y.object_references[0].kind, ReferenceKind::SoftOwner);
  EXPECT_EQ(y.object_references[1].kind, ReferenceKind::HardPointer);
}

TEST(XRecordTest, BinaryChunksLiveOutOfTheEntry) {
  // A drawing holds thousands of entries for the whole run, few of them binary: the chunk's
  // vector is not paid by every entry.
  EXPECT_LE(sizeof(XRecordEntry), sizeof(std::string) + sizeof(Vector3) + 40);
  const auto chunk = XRecordEntry::make_binary(310, {1, 2, 3});
  EXPECT_EQ(chunk.bytes(), (std::vector<std::uint8_t>{1, 2, 3}));
  // An entry of another kind has no chunk and reads as an empty byte list, so bytes() can be asked
  // of it without checking the kind first.
  EXPECT_TRUE(XRecordEntry::make_int(70, XRecordValueKind::Int16, 1).bytes().empty());
  // An empty chunk keeps nothing: it equals one built empty however it was made.
  XRecordEntry empty;
  empty.code = 310;
  empty.kind = XRecordValueKind::Binary;
  EXPECT_EQ(XRecordEntry::make_binary(310, {}), empty);
  // A chunk of one zero byte has length one and must not be mistaken for no chunk.
  EXPECT_NE(XRecordEntry::make_binary(310, {0}), empty);
}

TEST(SortEntitiesTableTest, AddEntryReplacesInPlace) {
  SortEntitiesTable t;
  EXPECT_FALSE(t.add_entry(0x50, 0x60).has_value());
  EXPECT_FALSE(t.add_entry(0x51, 0x61).has_value());
  // The call returns the value it replaces: nothing for a new key, 0x60 here. The pair keeps its
  // place at index 0, so the order of the table does not change with an update.
  EXPECT_EQ(t.add_entry(0x50, 0x70), 0x60u);
  ASSERT_EQ(t.entries().size(), 2u);
  EXPECT_EQ(t.entries()[0], (SortEntsEntry{0x50, 0x70}));
}

TEST(TableStyleTest, NewStyleAndTextStyles) {
  auto t = TableStyle::make("Standard");
  // The defaults go by row index: row 0 has height 0.18 and alignment 5, row 1 alignment 2, row 2
  // height 0.25. Reordering the rows would therefore change what a new style looks like.
  EXPECT_EQ(t.row_styles[0].text_height, 0.18);
  EXPECT_EQ(t.row_styles[0].alignment, 5);
  EXPECT_EQ(t.row_styles[2].text_height, 0.25);
  EXPECT_EQ(t.row_styles[1].alignment, 2);
  EXPECT_EQ(t.row_styles[1].borders[5].line_weight.dxf_value(), -2);
  EXPECT_EQ(t.horizontal_margin, 0.06);
  // The handle has to reach every row style, not just the first, which the loop below checks.
  t.set_all_text_styles("Standard", Handle{0x14});
  for (const auto& s : t.row_styles) EXPECT_EQ(s.text_style_handle, Handle{0x14});
}

// Gives 1, 2, 3 and so on, wrapping to 0 after 255: of 300 bytes the last is 44. Neighbouring
// bytes differ, so a shifted or cut copy is noticed.
std::vector<std::uint8_t> counting(std::size_t n) {
  std::vector<std::uint8_t> v(n);
  std::iota(v.begin(), v.end(), std::uint8_t{1});
  return v;
}

// The bytes are kept as given, in one block of their size (not a block per 127-byte line); the
// data is their first ceil(bits / 8), the unused low bits of the last cleared.
TEST(ProxyPayloadTest, OneBlockAndItsData) {
  const auto bytes = counting(300);
  const auto whole = ProxyPayload::from_bytes(bytes, 2400, false);
  EXPECT_EQ(whole.bytes, bytes);
  // A capacity equal to the size shows that the block was allocated in one go, with no spare room
  // left from growing.
  EXPECT_EQ(whole.bytes.capacity(), bytes.size());
  EXPECT_EQ(whole.data(), bytes);

  // 1000 bits are exactly 125 bytes, so here data() drops whole bytes and has nothing to mask.
  const auto part = ProxyPayload::from_bytes(bytes, 1000, true);
  EXPECT_EQ(part.bytes, bytes) << "bytes past the bit count are kept";
  EXPECT_EQ(part.data(), std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 125));

  const std::vector<std::uint8_t> ten(10, 0xFF);
  // 75 bits need 10 bytes, and 72 of them fill the first nine. The last byte keeps its top 3 bits,
  // turning 0xFF into 0xE0. With 13 bits, 5 remain for the second byte, hence 0xF8.
  const auto odd = ProxyPayload::from_bytes(ten, 75, true).data();
  ASSERT_EQ(odd.size(), 10u);
  EXPECT_EQ(odd.back(), 0xE0);
  const auto mid = ProxyPayload::from_bytes(ten, 13, true).data();
  EXPECT_EQ(mid, (std::vector<std::uint8_t>{0xFF, 0xF8}));

  const auto zero = ProxyPayload::from_bytes(ten, 0, true);
  EXPECT_TRUE(zero.data().empty());

  // The count is worked out as 8 * 128 = 1024, and the flag stays false because nobody stated it.
  EXPECT_EQ(ProxyPayload::from_whole_bytes(counting(128)).bit_count, 1024u);
  EXPECT_FALSE(ProxyPayload::from_whole_bytes(counting(128)).bit_count_given);

  // A stated length beyond the data is bounded by the bytes held, and its last byte kept whole.
  EXPECT_EQ(ProxyPayload::from_bytes(ten, 0xFFFFFFFFu, true).data(), ten);
  // 85 bits would need 11 bytes, but 10 are held. The remainder, 85 mod 8 = 5, belongs to the
  // absent eleventh byte and must not be used to mask the tenth.
  EXPECT_EQ(ProxyPayload::from_bytes(ten, 85, true).data(), ten);

  EXPECT_NE(ProxyPayload::from_bytes(bytes, 1000, true), ProxyPayload::from_bytes(bytes, 1000, false));
  EXPECT_NE(ProxyPayload::from_bytes(bytes, 1000, true), ProxyPayload::from_bytes(bytes, 999, true));
}

// A body's data, string bits and references share one block, the references packed by their
// steps: every handle comes back, whatever its distance from the one before, near ones in two
// bytes; copies are whole and replacing one part keeps the others.
TEST(ProxyBodyTest, OneBlockKeepsEveryPartAndEveryHandle) {
  using K = ReferenceKind;
  // The steps go both ways and as far as 64 bits allow, such as 0 to UINT64_MAX and back, so a
  // step that lost its sign or its top bit would not restore the list. Handle 0 appears twice with
  // different kinds and 0x1F twice with the same one; neither pair may be merged.
  const std::vector<ObjectReference> refs = {
      {0x20, K::SoftOwner},         {0x21, K::HardOwner},          {0x1F, K::SoftPointer},
      {0, K::HardPointer},          {UINT64_MAX, K::Undefined},    {0, K::SoftPointer},
      {0x8000000000000000ull, K::HardOwner}, {0x7FFFFFFFFFFFFFFFull, K::HardPointer}, {0x1F, K::SoftPointer}};
  const std::vector<std::uint8_t> data = counting(40), strings = counting(3);
  // 300 bits fill only 38 of the 40 data bytes, yet the checks below expect all 40 back: the body
  // stores the bytes it was given and keeps the bit count beside them.
  ProxyBody b({data, 300, true}, {strings, 20, false}, refs);
  b.class_number = 512;
  EXPECT_EQ(b.references().to_vector(), refs);
  EXPECT_EQ(b.references().size(), refs.size());
  EXPECT_TRUE(std::ranges::equal(b.data().bytes, data));
  EXPECT_EQ(b.data().bit_count, 300u);
  EXPECT_TRUE(b.data().bit_count_given);
  EXPECT_TRUE(std::ranges::equal(b.string_data().bytes, strings));
  EXPECT_EQ(b.string_data().bit_count, 20u);
  EXPECT_FALSE(b.string_data().bit_count_given);
  EXPECT_EQ(b.data().bytes.data() + data.size(), b.string_data().bytes.data()) << "one block";

  const std::vector<ObjectReference> near = {{0x3A10, K::SoftPointer}, {0x3A11, K::SoftPointer}, {0x3A0F, K::HardOwner}};
  // The first handle has no neighbour to be measured from and takes 4 bytes; the steps +1 and -2
  // that follow take 2 bytes each.
  EXPECT_EQ(ProxyBody({}, {}, near).references().bytes().size(), 4u + 2u + 2u);

  ProxyBody copy = b;
  EXPECT_EQ(copy, b);
  EXPECT_NE(copy.data().bytes.data(), b.data().bytes.data());
  // The data shrinks from 40 bytes to 3, so the strings and references behind it in the block
  // change position. Both must read the same afterwards, which is why they are checked again.
  copy.set_data({strings, 24, true});
  EXPECT_NE(copy, b);
  EXPECT_TRUE(std::ranges::equal(copy.data().bytes, strings));
  EXPECT_TRUE(std::ranges::equal(copy.string_data().bytes, strings));
  EXPECT_EQ(copy.references().to_vector(), refs);
  copy.set_references(near);
  EXPECT_EQ(copy.references().to_vector(), near);
  EXPECT_TRUE(std::ranges::equal(copy.data().bytes, strings));

  const ProxyBody empty;
  EXPECT_TRUE(empty.references().empty());
  EXPECT_TRUE(empty.data().bytes.empty());
  EXPECT_EQ(empty, ProxyBody({}, {}, {}));
}

}  // namespace
}  // namespace drevanto::objects

#include "objects/color_book.hpp"
#include "objects/dgn_linestyle.hpp"

namespace drevanto::objects::DREVANTO_TEST_FILE_ID {
namespace {

TEST(ColorBookNameTest, JoinAndSplit) {
  using S = std::optional<std::string_view>;
  // With the second part missing the separator stays, "RAL$", but an empty first part drops it,
  // "3020". With both parts empty there is no name at all rather than an empty one.
  EXPECT_EQ(join_color_book_name(S{"RAL"}, S{"3020"}), "RAL$3020");
  EXPECT_EQ(join_color_book_name(S{"RAL"}, std::nullopt), "RAL$");
  EXPECT_EQ(join_color_book_name(S{""}, S{"3020"}), "3020");
  EXPECT_EQ(join_color_book_name(S{""}, S{""}), std::nullopt);

  using P = std::pair<std::optional<std::string>, std::optional<std::string>>;
  // The split is made at the first separator, so later ones stay in the second part. A part with
  // no characters comes back as nullopt, which makes "$RED" and "RED" split alike.
  EXPECT_EQ(split_color_book_name("A$B$C"), (P{"A", "B$C"}));
  EXPECT_EQ(split_color_book_name("BOOK$"), (P{"BOOK", std::nullopt}));
  EXPECT_EQ(split_color_book_name("$RED"), (P{std::nullopt, "RED"}));
  EXPECT_EQ(split_color_book_name("RED"), (P{std::nullopt, "RED"}));
  EXPECT_EQ(split_color_book_name(""), (P{std::nullopt, std::nullopt}));
}

TEST(DgnLsComponentTest, References) {
  DgnLsPointComponent point{0x10, {}};
  EXPECT_EQ(DgnLsComponentData{point}.references(), std::vector<Handle>{0x10});
  // Two symbols are made but only the first gets a handle. The list still has a place for the
  // second, reading 0, after the component's own handle 0x10.
  point.symbols.resize(2);
  point.symbols[0].symbol = 0x11;
  EXPECT_EQ(DgnLsComponentData{point}.references(), (std::vector<Handle>{0x10, 0x11, 0}));
  EXPECT_EQ((DgnLsComponentData{DgnLsCompoundComponent{{{0x20, 1.0}, {0x21, 2.0}}}}.references()),
            (std::vector<Handle>{0x20, 0x21}));
  DgnLsSymbolComponent symbol;
  symbol.symbol = 0x30;
  EXPECT_EQ(DgnLsComponentData{symbol}.references(), std::vector<Handle>{0x30});
  EXPECT_TRUE(DgnLsComponentData{DgnLsInternalComponent{}}.references().empty());
  EXPECT_TRUE(DgnLsComponentData{DgnLsStrokePatternComponent{}}.references().empty());
}

TEST(DataTableTest, ValidationNamesTheFirstFault) {
  // Builds a column whose stored row count is chosen separately from the table's, so a case can
  // make the two disagree.
  auto column = [](std::int32_t type, std::string name, std::size_t rows) {
    DataTableColumn c;
    c.value_type = type;
    c.name = std::move(name);
    c.resize(rows);
    return c;
  };
  struct Case {
    const char* what;
    std::int32_t rows;
    std::vector<DataTableColumn> columns;
    const char* error;  // null: valid
  };
  // Type 6 is accepted and 7 is not. In the unknown type case the first column is valid, so the
  // check has to go past it. In the last case the quote, backslash and newline in the name must
  // appear escaped in the message.
  const Case cases[] = {
      {"no columns", 0, {}, nullptr},
      {"owned-object column", 2, {column(6, "refs", 2)}, nullptr},
      {"negative rows", -1, {}, "negative DATATABLE row count"},
      {"unknown type", 1, {column(1, "a", 1), column(7, "b", 1)}, "DATATABLE cell type 7"},
      {"short column, name escaped", 2, {column(2, "a\"b\\\n", 1)},
       "DATATABLE column \"a\\\"b\\\\\\n\" has 1 rows, expected 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DataTable t;
    t.row_count = c.rows;
    t.columns = c.columns;
    const auto r = t.validate();
    if (c.error == nullptr) {
      EXPECT_TRUE(r.has_value());
    } else {
      // Stops the test when validation unexpectedly passes, since the next line reads an error
      // that would not be there.
      ASSERT_FALSE(r.has_value());
      EXPECT_EQ(r.error().text(), c.error);
    }
  }
}

TEST(SolidHistoryNodeTest, SavedEvalMarksATypeCodeOfZeroWithoutValueAsNoValue) {
  using K = EvalExpressionValue::Kind;
  struct Case {
    const char* what;
    std::int16_t code;
    K kind;
    std::int16_t want;
  };
  // The code is replaced only when it is 0 and there is no value: 0 with a real stays 0, and 40
  // without a value stays 40.
  const Case cases[] = {{"no value, code 0", 0, K::None, kNoEvalValueCode},
                        {"a real, code 0", 0, K::Real, 0},
                        {"code 40 kept", 40, K::Real, 40},
                        {"no value, code 40 kept", 40, K::None, 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SolidHistoryNodeBase node;
    node.expr.value_code = c.code;
    node.expr.value.kind = c.kind;
    // The text is set even for the kind None, so the comparison of the values shows that saving
    // replaces the code alone and carries the rest over.
    node.expr.value.text = "kept";
    const BlockEvalExpr saved = node.saved_eval();
    EXPECT_EQ(saved.value_code, c.want);
    EXPECT_EQ(saved.value, node.expr.value);
    EXPECT_EQ(node.expr.value_code, c.code);  // the node itself is not changed
  }
}

}  // namespace
}  // namespace drevanto::objects
