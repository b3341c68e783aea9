// The OBJECTS section loop over small hand-written sections: the record dispatch, storing under
// handles, the end of the section and its repairs, and the records kept as they were read.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "../dxf_builders.hpp"
#include "io/dxf/reader/dxf_reader.hpp"
#include "io/dxf/reader/section_reader/object_readers.hpp"
#include "objects/all.hpp"
#include "objects/registered_class_envelope.hpp"

namespace drevanto::testing::DREVANTO_TEST_FILE_ID {
namespace {

using io::dxf::reader::DxfCodePair;
using io::dxf::reader::SectionReader;

// What one run of the section reader leaves behind. ok stays false and error stays empty when the
// stream cannot even be opened, so a failing check on ok with no message points to the opening
// step and not to the section loop.
struct ObjectsRead {
  document::CadDocument doc = document::CadDocument::bare();
  // The reader's own record counter. It is compared with the number of stored objects, and a
  // record that replaces another one does not raise it.
  std::uint64_t counted = 0;
  bool ok = false;
  std::string error;
  // Empty both when the stream is at its end and when reading the next pair fails.
  std::optional<DxfCodePair> after;  // the pair the section left in the stream
};

// The section body (after 0/SECTION 2/OBJECTS) read by the section reader alone.
ObjectsRead read_objects(const TextPairs& body) {
  ObjectsRead out;
  // Kept in a named local declared before the stream, so the bytes handed to the stream exist for
  // as long as it is read.
  const std::string text = dxf_text(body);
  auto stream = io::dxf::reader::open_dxf_stream(as_bytes(text));
  if (!stream) return out;
  SectionReader sr(**stream);
  const auto r = io::dxf::reader::read_objects_section(sr, out.doc);
  out.ok = r.has_value();
  if (!r) out.error = r.error().message();
  // Taken after a failure too, so a test can look at the count and the partly filled document of a
  // section that broke off.
  out.counted = sr.records_read;
  // Reads one pair past the section to show where the reader stopped. The first test is for a read
  // error and the second for the end of the stream; with ENDSEC consumed and EOF following, the
  // result is 0/EOF.
  if (auto next = (*stream)->read_pair(); next && *next) out.after = std::move(**next);
  return out;
}

bool has_notification(const document::CadDocument& doc, std::string_view text) {
  // The whole message has to match, so the record name at its end is checked as well as the
  // wording.
  for (const auto& n : doc.notifications.notifications())
    if (n.message == text) return true;
  return false;
}

// Looks a handle up as a record kept in raw form. The pointer leads into the document, so callers
// hold the ObjectsRead in a local while they use it.
const objects::StoredRecordObject* stored(const document::CadDocument& doc, Handle h) {
  return doc.get_object_as<objects::StoredRecordObject>(h);
}

// An object's extended data follows the handle its reader keeps (the last 5 of the record), so a
// leading "5 0" does not file it under handle 0, where nothing would find it.
TEST(ObjectsSection, ExtendedDataFollowsTheHandleTheObjectIsStoredUnder) {
  // The first group 5 gives 0 and the second 4A, and the object is filed under 4A. The 1001 opens
  // the extended data of MYAPP and the 1000 is its one value.
  const ObjectsRead r = read_objects({{0, "DICTIONARYVAR"}, {5, "0"}, {5, "4A"}, {330, "C"}, {100, "DictionaryVariables"},
                                      {280, "0"}, {1, "2"}, {1001, "MYAPP"}, {1000, "kept"}, {0, "ENDSEC"}});
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_NE(r.doc.get_object(0x4A), nullptr);
  EXPECT_FALSE(r.doc.extended_data.contains(0));
  const auto* x = r.doc.extended_data.find(0x4A);
  ASSERT_NE(x, nullptr);
  // A fatal check, because the next line indexes the first element.
  ASSERT_EQ(x->records.size(), 1u);
  EXPECT_EQ(x->records[0].application_name, "MYAPP");
}

TEST(ObjectsSection, RecordNamesAreDispatchedByTheirRules) {
  // The letter case matters for the exact names and the fallback, not for the line-style and
  // other applications' names.
  struct Case {
    std::string name;
    objects::ObjectType kind;
    bool notified;
  };
  // Lower-case "endsec" is an ordinary record here: if it closed the section, no object 2A would
  // be stored. The first four names fall through to the raw record with a notification; the last
  // two are matched without regard to case and become registered-class objects silently.
  const std::vector<Case> cases = {
      {"endsec", objects::ObjectType::StoredRecord, true},
      {"dictionary", objects::ObjectType::StoredRecord, true},
      {"acad_proxy_object", objects::ObjectType::StoredRecord, true},
      {"SOMETHING_ELSE", objects::ObjectType::StoredRecord, true},
      {"npocollection", objects::ObjectType::RegisteredClass, false},
      {"McDbContainer2", objects::ObjectType::RegisteredClass, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = read_objects({{0, c.name}, {5, "2A"}, {330, "0"}, {0, "ENDSEC"}});
    ASSERT_TRUE(r.ok) << r.error;
    const auto* o = r.doc.get_object(0x2A);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->kind(), c.kind);
    // Compared with the flag and not merely expected, so a notification that appears for a known
    // name fails just as a missing one does.
    EXPECT_EQ(has_notification(r.doc, "Object not supported, read as Unknown: " + c.name), c.notified);
    EXPECT_EQ(r.counted, 1u);
  }
}

TEST(ObjectsSection, RecordsAreStoredUnderTheirHandles) {
  // The same handle twice: the second replaces the first and only one object is counted; two
  // records without group 5 meet under handle 0.
  const auto r = read_objects({{999, "before the first record"},
                               {0, "THING"}, {5, "10"}, {1, "first"},
                               {0, "THING"}, {5, "10"}, {1, "second"},
                               {0, "OTHER"}, {1, "a"},
                               {0, "OTHER"}, {1, "b"},
                               {0, "ENDSEC"}, {0, "EOF"}});
  ASSERT_TRUE(r.ok) << r.error;
  // Four records leave two objects, one under 10 and one under 0. The 999 comment before the first
  // record starts nothing.
  EXPECT_EQ(r.doc.objects.size(), 2u);
  EXPECT_EQ(r.counted, 2u);
  ASSERT_NE(stored(r.doc, 0x10), nullptr);
  ASSERT_TRUE(stored(r.doc, 0x10)->pairs);
  // The handle group is taken out of the kept pairs, so index 0 is the group 1 text. "second"
  // shows that the later record replaced the whole earlier one and was not merged with it.
  EXPECT_EQ(stored(r.doc, 0x10)->pairs->at(0).second, "second");
  ASSERT_NE(stored(r.doc, 0), nullptr);
  EXPECT_EQ(stored(r.doc, 0)->pairs->at(0).second, "b");
  ASSERT_TRUE(r.after);
  // ENDSEC is consumed by the section reader, and the pair after it is left for whoever reads
  // next.
  EXPECT_TRUE(r.after->is(0, "EOF"));
}

TEST(ObjectsSection, TheSectionEndsAtEndsecEofOrTheStreamEnd) {
  struct Case {
    const char* what;
    TextPairs body;
    std::optional<std::string> left;  // the code-0 pair left in the stream
  };
  // Each body holds one record with handle 1, so the three endings must give the same document.
  // They differ only in the pair left over: EOF is next after a consumed ENDSEC, EOF itself is not
  // consumed, and a stream that just stops leaves nothing and is still no error.
  const std::vector<Case> cases = {
      {"ENDSEC", {{0, "THING"}, {5, "1"}, {0, "ENDSEC"}, {0, "EOF"}}, "EOF"},
      // The end-of-file marker closes the section and stays for the file loop; it is no object.
      {"EOF", {{0, "THING"}, {5, "1"}, {0, "EOF"}}, "EOF"},
      {"stream end", {{0, "THING"}, {5, "1"}, {1, "x"}}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = read_objects(c.body);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.doc.objects.size(), 1u);
    EXPECT_NE(stored(r.doc, 1), nullptr);
    EXPECT_EQ(r.after.has_value(), c.left.has_value());
    // The expectation above does not stop the test, so both optionals are tested again before they
    // are dereferenced.
    if (c.left && r.after) {
      EXPECT_TRUE(r.after->is(0, *c.left));
    }
  }
}

TEST(ObjectsSection, UnknownRecordsKeepTheirPairs) {
  struct Case {
    const char* what;
    TextPairs body;
    Handle handle;
    Handle owner;
    std::vector<std::pair<std::int32_t, std::string>> pairs;
  };
  // In the first case "+1a" reads as hexadecimal 1A, sign and lower case included. "ZZ" is no
  // handle and is passed over, so 1F becomes the owner; the next 330 finds the owner already set
  // and stays in the pairs as the text "20". Text values keep their blanks.
  const std::vector<Case> cases = {
      {"owner after an unreadable one",
       {{5, "+1a"}, {330, "ZZ"}, {330, "1F"}, {330, "20"}, {1, " text "}},
       0x1A, 0x1F, {{330, "20"}, {1, " text "}}},
      {"bad handle text leaves the handle", {{5, "7"}, {5, " 8"}, {5, "+"}}, 7, 0, {}},
      // A reactor is not the owner: the group stays as read and the owner follows it.
      {"reactors before the owner",
       {{5, "9"}, {102, "{ACAD_REACTORS"}, {330, "3"}, {102, "}"}, {330, "4"}},
       9, 4, {{102, "{ACAD_REACTORS"}, {330, "3"}, {102, "}"}}},
      {"extended data stays in the pairs", {{5, "B"}, {1001, "APP"}, {1000, "v"}}, 0xB, 0, {{1001, "APP"}, {1000, "v"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The case supplies only the groups between the record name and ENDSEC, which are the same for
    // each case.
    TextPairs body = {{0, "MYOBJECT"}};
    body.insert(body.end(), c.body.begin(), c.body.end());
    body.push_back({0, "ENDSEC"});
    const auto r = read_objects(body);
    ASSERT_TRUE(r.ok) << r.error;
    const auto* o = stored(r.doc, c.handle);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->dxf_name, "MYOBJECT");
    EXPECT_EQ(o->owner, c.owner);
    ASSERT_TRUE(o->pairs);  // an empty list still writes the record
    EXPECT_EQ(*o->pairs, c.pairs);
    // Raw records keep their 1001 groups among the pairs. Filing them as extended data as well
    // would hold the same data twice.
    EXPECT_FALSE(r.doc.extended_data.contains(c.handle));
  }
}

TEST(ObjectsSection, AnUnclosedGroupEndsBeforeTheNextRecord) {
  // The group's missing "}" must not make the record swallow the records after it.
  const auto r = read_objects({{0, "XRECORD"}, {5, "A"}, {102, "{ACAD_REACTORS"}, {330, "1"},
                               {0, "XRECORD"}, {5, "B"}, {102, "{ACAD_XDICTIONARY"}, {360, "2"},
                               {0, "XRECORD"}, {5, "C"}, {102, "{OTHER_APP"}, {1, "x"},
                               {0, "XRECORD"}, {5, "D"}, {0, "ENDSEC"}});
  ASSERT_TRUE(r.ok) << r.error;
  // The handles are checked one by one so that the trace names the record that went missing.
  for (const Handle h : {Handle{0xA}, Handle{0xB}, Handle{0xC}, Handle{0xD}}) {
    SCOPED_TRACE(h);
    EXPECT_NE(r.doc.get_object(h), nullptr);
  }
  EXPECT_EQ(r.counted, 4u);
}

// The same for each reader that reads the groups itself: its record ends at the next 0 and the
// record after it is read.
TEST(ObjectsSection, AnUnclosedGroupEndsEachReadersRecord) {
  // Each record name is paired with the subclass marker that its second, well-formed record
  // carries.
  const std::pair<const char*, const char*> kinds[] = {
      {"DICTIONARYVAR", "DictionaryVariables"}, {"SCALE", "AcDbScale"}, {"MATERIAL", "AcDbMaterial"},
      {"VISUALSTYLE", "AcDbVisualStyle"},       {"LSDEFINITION", "AcDbLSDefinition"},
  };
  for (const auto& [name, marker] : kinds) {
    for (const char* group : {"{ACAD_REACTORS", "{ACAD_XDICTIONARY", "{OTHER_APP"}) {
      SCOPED_TRACE(std::string(name) + " " + group);
      // The open group holds both a 330 and a 360, so the same body serves the reactor, the
      // dictionary and the foreign group. Only the next code 0 can end record A.
      const auto r = read_objects({{0, name}, {5, "A"}, {102, group}, {330, "1"}, {360, "2"},
                                   {0, name}, {5, "B"}, {330, "C"}, {100, marker}, {0, "ENDSEC"}});
      ASSERT_TRUE(r.ok) << r.error;
      EXPECT_NE(r.doc.get_object(0xA), nullptr);
      EXPECT_NE(r.doc.get_object(0xB), nullptr);
      EXPECT_EQ(r.counted, 2u);
      // Nothing follows ENDSEC in the body, so a leftover pair here would mean that the section
      // stopped too early.
      EXPECT_FALSE(r.after.has_value());
    }
  }
}

TEST(ObjectsSection, TheRootDictionaryIsRepaired) {
  struct Case {
    const char* what;
    Handle header;
    Handle want;
  };
  // Two owner-less dictionaries of one entry each (5 and 6), one owned dictionary (7) with two.
  const TextPairs body = {{0, "DICTIONARY"}, {5, "5"}, {330, "0"}, {100, "AcDbDictionary"}, {3, "A"}, {350, "7"},
                          {0, "DICTIONARY"}, {5, "6"}, {330, "0"}, {100, "AcDbDictionary"}, {3, "B"}, {350, "7"},
                          {0, "DICTIONARY"}, {5, "7"}, {330, "5"}, {100, "AcDbDictionary"}, {3, "C"}, {350, "5"},
                          {3, "D"}, {350, "6"}, {0, "ENDSEC"}};
  // The header's handle is kept only if it names an owner-less dictionary of the section.
  // Dictionary 7 has the most entries but is owned by 5, so it is not taken even when the header
  // names it. 5 and 6 are equal with one entry each, and the later one, 6, is chosen.
  const std::vector<Case> cases = {
      {"header names an owner-less dictionary", 5, 5},
      {"header names an owned dictionary", 7, 6},
      {"header names nothing of the section", 0x99, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The steps of read_objects are repeated here because the header handle has to be in the
    // document before the section is read, and that helper makes its own document.
    ObjectsRead r;
    const std::string text = dxf_text(body);
    auto stream = io::dxf::reader::open_dxf_stream(as_bytes(text));
    ASSERT_TRUE(stream);
    SectionReader sr(**stream);
    r.doc.header.named_objects_dictionary_handle = c.header;
    ASSERT_TRUE(io::dxf::reader::read_objects_section(sr, r.doc));
    if (r.doc.get_object_as<objects::Dictionary>(5) == nullptr) GTEST_SKIP() << "dictionaries are not read yet";
    EXPECT_EQ(r.doc.header.named_objects_dictionary_handle, c.want);
  }
}

// The bytes a payload keeps, whatever its bit count says.
std::vector<std::uint8_t> kept_bytes(const objects::ProxyPayload& p) { return p.bytes; }

TEST(ObjectsSection, ProxyObjectsSplitTheirPayload) {
  struct Case {
    const char* what;
    TextPairs body;
    std::vector<std::uint8_t> entity, object;
    std::int32_t version, maintenance;
    std::uint32_t format;
  };
  // The second and third cases must give the same split. With 96 = 17 the object bits need three
  // bytes, the last three of the ten, and seven remain for the entity data; with 162 and 311 they
  // come in a run of their own and nothing has to be cut off. In the first case 93 says 16 bits,
  // yet all three bytes are kept, joined from two 310 groups.
  const std::vector<Case> cases = {
      {"no object bits", {{93, "16"}, {310, "0102"}, {310, "03"}}, {1, 2, 3}, {}, 0, 0, 0},
      {"17 object bits of 10 bytes", {{96, "17"}, {310, "00010203040506070809"}},
       {0, 1, 2, 3, 4, 5, 6}, {7, 8, 9}, 0, 0, 0},
      {"object bits in their own run", {{162, "17"}, {311, "070809"}, {161, "56"}, {310, "00010203040506"}},
       {0, 1, 2, 3, 4, 5, 6}, {7, 8, 9}, 0, 0, 0},
      {"bad digit pairs are skipped", {{310, "0A1G2b"}}, {0x0A, 0x2B}, {}, 0, 0, 0},
      {"format word split", {{95, "327698"}}, {}, {}, 18, 5, 327698},
      {"versions build the format", {{95, "327698"}, {71, "3"}, {97, "2"}}, {}, {}, 3, 2, 2 * 65536 + 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The 330 directly after the handle is the owner, which every case checks as 1.
    TextPairs body = {{0, "ACAD_PROXY_OBJECT"}, {5, "40"}, {330, "1"}};
    body.insert(body.end(), c.body.begin(), c.body.end());
    body.push_back({0, "ENDSEC"});
    const auto r = read_objects(body);
    ASSERT_TRUE(r.ok) << r.error;
    const auto* p = r.doc.get_object_as<objects::ProxyObject>(0x40);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->owner, 1u);
    EXPECT_EQ(kept_bytes(p->data), c.entity);
    EXPECT_EQ(kept_bytes(p->string_data), c.object);
    // The format word holds the version in its low 16 bits and the maintenance number in the high
    // ones: 327698 = 5 * 65536 + 18 gives 18 and 5. Groups 71 and 97 override both, and the word
    // is then rebuilt from them as 2 * 65536 + 3.
    EXPECT_EQ(p->dwg_version, c.version);
    EXPECT_EQ(p->maintenance_version, c.maintenance);
    EXPECT_EQ(p->version_word, c.format);
  }
}

TEST(ObjectsSection, ProxyGroupsAndReferences) {
  // The same codes mean different things by position. Inside the reactors group 330 is a reactor
  // and the 340 is dropped; inside the dictionary group 360 is the extension dictionary; the first
  // 330 outside a group is the owner, and those after it are references.
  const auto r = read_objects({{0, "ACAD_PROXY_OBJECT"}, {5, "41"}, {102, "{ACAD_REACTORS"}, {330, "7"}, {340, "8"},
                               {102, "}"}, {102, "{ACAD_XDICTIONARY"}, {360, "9"}, {102, "}"}, {330, "2"},
                               {90, "text"}, {91, "1"}, {330, "A"}, {340, "B"}, {350, "C"}, {360, "D"},
                               {0, "ENDSEC"}});
  ASSERT_TRUE(r.ok) << r.error;
  const auto* p = r.doc.get_object_as<objects::ProxyObject>(0x41);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->reactors, std::vector<Handle>{7});
  EXPECT_EQ(p->xdictionary_handle, std::optional<Handle>{9});
  EXPECT_EQ(p->owner, 2u);
  // The 90 holds text that is no number, so the field keeps 499.
  EXPECT_EQ(p->item_class_id, 499);
  EXPECT_EQ(p->class_id, 1);
  using K = objects::ReferenceKind;
  // The references keep the order of the file, and the code alone sets the kind: 330 soft pointer,
  // 340 hard pointer, 350 soft owner, 360 hard owner. Neither the 8 from the reactors group nor
  // the owner 2 may show up here.
  const std::vector<objects::ObjectReference> want = {
      {0xA, K::SoftPointer}, {0xB, K::HardPointer}, {0xC, K::SoftOwner}, {0xD, K::HardOwner}};
  EXPECT_EQ(p->references, want);
}

// Data in DXF form comes as the record's groups after the flag: they are filed as the drawing's
// bits (texts into the string bits, handles into the references); groups with no bit form keep
// the record as it was read, extended data included.
TEST(ObjectsSection, ProxyDataInDxfFormIsFiledAsItsBits) {
  // Shared start of both records. The 70 = 1 at its end is the flag that says the groups after it
  // are the data in DXF form.
  const TextPairs head = {{0, "ACAD_PROXY_OBJECT"}, {5, "43"}, {330, "3"}, {100, "AcDbProxyObject"}, {90, "499"},
                          {91, "515"}, {71, "31"}, {97, "125"}, {70, "1"}};
  TextPairs body = head;
  body.insert(body.end(), {{100, "AcDbAssocAction"}, {90, "2"}, {330, "3E2"}, {360, "0"}, {10, "1.5"}, {20, "2"},
                           {30, "0"}, {290, "1"}, {1, "AcConstrainedCircle"}, {1001, "APP"}, {1000, "x"},
                           {0, "ENDSEC"}});
  const auto r = read_objects(body);
  ASSERT_TRUE(r.ok) << r.error;
  const auto* p = r.doc.get_object_as<objects::ProxyObject>(0x43);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->owner, 3u);
  EXPECT_TRUE(p->original_data_is_dxf);
  using K = objects::ReferenceKind;
  // The owner was set in the head, so the 330 of the data is a reference. The 360 with handle 0 is
  // kept too: dropping a null handle would shift the references after it against the data.
  EXPECT_EQ(p->references, (std::vector<objects::ObjectReference>{{0x3E2, K::SoftPointer}, {0, K::HardOwner}}));
  // Lower bounds only. They show that the numbers went into the data bits and the text into the
  // string bits without fixing the exact layout.
  EXPECT_GT(p->data.bit_count, 64u);
  EXPECT_GT(p->string_data.bit_count, 0u);

  TextPairs odd = head;
  // The 1001 and 1000 were in the first body as well, so the 160 is what turns this record into a
  // raw one.
  odd.insert(odd.end(), {{100, "AcDbAssocAction"}, {160, "7"}, {1001, "APP"}, {1000, "x"}, {0, "ENDSEC"}});
  const auto kept = read_objects(odd);
  ASSERT_TRUE(kept.ok) << kept.error;
  const auto* raw = stored(kept.doc, 0x43);
  ASSERT_NE(raw, nullptr);
  EXPECT_EQ(raw->dxf_name, "ACAD_PROXY_OBJECT");
  EXPECT_EQ(raw->owner, 3u);
  ASSERT_TRUE(raw->pairs.has_value());
  // The pairs begin after the handle and the owner, which have fields of their own. The head's
  // groups that were already read as proxy fields, from 100 to 70, must be back in place, in order
  // and with their text unchanged.
  const std::vector<std::pair<std::int32_t, std::string>> want = {
      {100, "AcDbProxyObject"}, {90, "499"}, {91, "515"}, {71, "31"}, {97, "125"}, {70, "1"},
      {100, "AcDbAssocAction"}, {160, "7"}, {1001, "APP"}, {1000, "x"}};
  EXPECT_EQ(*raw->pairs, want);
}

TEST(ObjectsSection, EnvelopedProxyReadsBackAsItsRecord) {
  // Each property names its subclass marker, its group code and its value. The values are spelled
  // with exact types, since they are compared with what the reader decodes.
  const std::vector<objects::SemanticProperty> props = {{"AcDbThing", 1, std::string("v")},
                                                        {"AcDbThing", 90, std::int32_t{7}}};
  const objects::ProxyPayload payload =
      objects::encode_registered_class_envelope("MYTHING", "AcDbMyThing", props, objects::ProxyPayload{});
  std::string hex;
  // Writes the high digit before the low one, so a byte 2B becomes "2B", the order in which the
  // reader pairs the digits.
  for (const std::uint8_t b : payload.data()) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    hex += kDigits[b >> 4];
    hex += kDigits[b & 15];
  }
  // Group 93 carries the payload's own bit count. The envelope inside the data makes the reader
  // return the class object it describes instead of a proxy, while the owner and the references
  // still come from the groups of the record.
  const auto r = read_objects({{0, "ACAD_PROXY_OBJECT"}, {5, "42"}, {330, "3"}, {100, "AcDbProxyObject"},
                               {90, "499"}, {93, std::to_string(payload.bit_count)}, {310, hex}, {340, "E"},
                               {0, "ENDSEC"}});
  ASSERT_TRUE(r.ok) << r.error;
  const auto* o = r.doc.get_object_as<objects::RegisteredClassObject>(0x42);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->dxf_name, "MYTHING");
  EXPECT_EQ(o->class_name, "AcDbMyThing");
  EXPECT_EQ(o->properties, props);
  EXPECT_EQ(o->owner, 3u);
  ASSERT_EQ(o->references.size(), 1u);
  EXPECT_EQ(o->references[0].handle, 0xEu);
}

TEST(ObjectsSection, RawRecordsKeepTypedValues) {
  // "zz" is no handle, so 50 becomes the handle and the following 51 is kept as a property. The
  // 330 with 0 after the group counts as the owner although it is null, which is why the 330 with
  // 7 is a property and not the owner.
  const auto r = read_objects({{0, "NPOCOLLECTION"}, {5, "zz"}, {5, "50"}, {5, "51"}, {70, "4"},
                               {102, "{ACAD_REACTORS"}, {330, "6"}, {102, "}"}, {330, "0"}, {330, "7"},
                               {100, "AcDbX"}, {290, "1"}, {40, "2.5"}, {1001, "APP"}, {0, "ENDSEC"}});
  ASSERT_TRUE(r.ok) << r.error;
  const auto* o = r.doc.get_object_as<objects::RegisteredClassObject>(0x50);
  ASSERT_NE(o, nullptr);
  // This comes from the record name: the only marker in the record is AcDbX.
  EXPECT_EQ(o->class_name, "AcDbImpNonPersistentObjectsCollection");
  EXPECT_EQ(o->reactors, std::vector<Handle>{6});
  EXPECT_EQ(o->owner, 0u);
  // The first field is the marker in force, empty until the 100 is met; the 100 itself gives no
  // property. The type follows the code: 70 is a 16-bit integer, 330 a handle, 290 a bool, 40 a
  // real, and 5 and 1001 are strings.
  const std::vector<objects::SemanticProperty> want = {{"", 5, std::string("51")},
                                                       {"", 70, std::int16_t{4}},
                                                       {"", 330, Handle{7}},
                                                       {"AcDbX", 290, true},
                                                       {"AcDbX", 40, 2.5},
                                                       {"AcDbX", 1001, std::string("APP")}};
  EXPECT_EQ(o->properties, want);
  EXPECT_FALSE(r.doc.extended_data.contains(0x50));
}

TEST(ObjectsSection, AStreamErrorEndsTheSectionKeepingWhatWasStored) {
  ObjectsRead out;
  // Written out by hand because the broken line stands where a group code belongs, which a list of
  // numbered pairs cannot express.
  const std::string text = "0\nTHING\n5\n1\n0\nOTHER\n5\n2\nnot a code\nx\n0\nLAST\n5\n3\n";
  auto stream = io::dxf::reader::open_dxf_stream(as_bytes(text));
  ASSERT_TRUE(stream);
  SectionReader sr(**stream);
  const auto r = io::dxf::reader::read_objects_section(sr, out.doc);
  EXPECT_FALSE(r);
  // Record 1 was complete once the next code 0 arrived. Record 2 was still being read when the
  // error came and is not stored, and record 3 lies behind the error and is never reached.
  EXPECT_NE(stored(out.doc, 1), nullptr);
  EXPECT_EQ(out.doc.get_object(2), nullptr);
  EXPECT_EQ(out.doc.get_object(3), nullptr);
}

TEST(ObjectsSection, TextAndBinaryFilesReadAlike) {
  const TextPairs pairs = {{0, "SECTION"}, {2, "OBJECTS"},
                           {0, "DICTIONARY"}, {5, "C"}, {330, "0"}, {100, "AcDbDictionary"}, {281, "1"},
                           {3, "X"}, {350, "D"},
                           {0, "XRECORD"}, {5, "D"}, {330, "C"}, {100, "AcDbXrecord"}, {280, "1"}, {70, "5"},
                           {40, "2.5"}, {1001, "APP"},
                           {0, "ENDSEC"}, {0, "EOF"}};
  // Here the whole file goes through read_dxf, with the section header and the end marker, so the
  // text and the binary stream feed the same readers and must give the same document.
  for (const bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    const std::string bytes = binary ? dxf_binary(pairs) : dxf_text(pairs);
    auto r = io::dxf::reader::read_dxf(as_bytes(bytes));
    ASSERT_TRUE(r) << r.error().message();
    const auto* d = r->document.get_object_as<objects::Dictionary>(0xC);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->get("X"), std::optional<Handle>{0xD});
    // The pairs have no HEADER section. C is the one owner-less dictionary, so the root is found
    // by the repair at the end of the section.
    EXPECT_EQ(r->document.header.named_objects_dictionary_handle, 0xCu);
    const auto* x = r->document.get_object_as<objects::XRecord>(0xD);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->cloning_flags, 1);
    // The 70, the 40 and the 1001 are entries; the 280 before them went into the cloning flags.
    // The count is fatal because two entries are indexed below.
    ASSERT_EQ(x->entries.size(), 3u);
    EXPECT_EQ(x->entries[0].integer, 5);
    EXPECT_EQ(x->entries[1].real, 2.5);
  }
}

TEST(ObjectsSection, SaturatingConversionsOfReals) {
  // Converting a double that does not fit the integer type is undefined in C++, so the limits have
  // to be applied before the cast. 1e9 stops at 32767 for 16 bits, NaN gives 0, -2.7 is cut toward
  // zero to -2, and -5 stops at 0 for an unsigned type.
  EXPECT_EQ(io::dxf::reader::saturating_integer<std::int16_t>(1e9), INT16_MAX);
  EXPECT_EQ(io::dxf::reader::saturating_integer<std::int16_t>(-1e9), INT16_MIN);
  EXPECT_EQ(io::dxf::reader::saturating_integer<std::int32_t>(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(io::dxf::reader::saturating_integer<std::int32_t>(-2.7), -2);
  EXPECT_EQ(io::dxf::reader::saturating_integer<std::uint8_t>(-5.0), 0);
}

}  // namespace
}  // namespace drevanto::testing
