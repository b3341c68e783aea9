#pragma once
// Objects a release does not know, written as the proxies that the CAD program's own files of
// that release carry.
#include <cstdint>
#include <optional>

#include "io/dxf/writer/section_writer/dxf_section_writer.hpp"
#include "io/dxf/writer/write_result.hpp"

namespace drevanto::document {
class CadDocument;
}
namespace drevanto::objects {
class Object;
}
namespace drevanto::entities {
class Entity;
}

namespace drevanto::io::dxf::writer {

// Releases 13 and 14: the targets that know neither the classes of later releases nor tables.
bool before_2000(DxfVersion target);

// The subclass marker of an ACAD_PROXY_OBJECT: release 13 names it "AcDbZombieObject".
std::string_view proxy_object_marker(DxfVersion target);

// Whether the output's release knows the object's kind; releases 13 and 14 know the objects of
// release 14 (and the few the CAD program writes in their own layout there), an XRECORD only
// while its entries use group codes of that release.
bool release_knows_object(DxfVersion target, const objects::Object& o);

// The class number (91) under which the output's class list holds the record's class, when the
// object is one its release does not know and holds its bits as that release files them; none
// when it is written in its own layout.
std::optional<std::int32_t> release_proxy_class(const DxfSectionWriter& s, const document::CadDocument& doc,
                                                const objects::Object& o);

// The same for an entity: a kind releases 13 and 14 do not know, filed with its bits. The CAD
// program writes a table as its block reference instead (`write_table`) and leaves a light out,
// so lights keep their own layout.
std::optional<std::int32_t> release_proxy_entity_class(const DxfSectionWriter& s, const document::CadDocument& doc,
                                                       const entities::Entity& e);

// 0 ACAD_PROXY_ENTITY, the entity's head, the marker and the proxy groups of its filed bits,
// drawn by its graphics.
[[nodiscard]] WriteResult write_release_proxy_entity(DxfSectionWriter& s, const entities::Entity& e, Handle owner,
                                                     std::int32_t class_number);

// 0 ACAD_PROXY_OBJECT, the object's head, the marker and the proxy groups of its filed bits.
[[nodiscard]] WriteResult write_release_proxy(DxfSectionWriter& s, const objects::Object& o,
                                              std::int32_t class_number);

}  // namespace drevanto::io::dxf::writer
