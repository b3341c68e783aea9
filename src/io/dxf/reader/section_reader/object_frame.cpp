#include "io/dxf/reader/section_reader/object_frame.hpp"

#include <string_view>

#include "io/dxf/reader/section_reader/entity_readers.hpp"

namespace drevanto::io::dxf::reader {

std::optional<Handle> ObjectFrameReader::handle_of(std::string_view text) const {
  return parse_hex_u64(text_ == HandleText::Exact ? text : trim_unicode(text));
}

Result<bool> ObjectFrameReader::take(SectionReader& sr, const DxfCodePair& p, objects::Object& obj) {
  switch (p.code) {
    case 5:
      // A 5 of 0 names nothing: the next one may still give the handle.
      if (obj.handle != kNoHandle) return false;
      obj.handle = handle_of(p.value).value_or(0);
      return true;
    case 100:
      in_subclass_ = true;
      return false;
    case 102: {
      const std::string_view t = trim_unicode(p.value);
      if (t == "{ACAD_REACTORS") {
        auto r = sr.read_reactors_group();
        if (!r) return Unexpected(r.error());
        obj.reactors.insert(obj.reactors.end(), r->begin(), r->end());
        return true;
      }
      if (t == "{ACAD_XDICTIONARY") {
        auto r = sr.read_xdictionary_group();
        if (!r) return Unexpected(r.error());
        if (*r) obj.xdictionary_handle = *r;
        return true;
      }
      // Another application's group is passed over whole.
      if (!t.empty() && t.front() == '{') {
        if (auto r = sr.skip_brace_group(); !r) return Unexpected(r.error());
        return true;
      }
      return false;
    }
    case 330:
      if (owner_taken_ || in_subclass_) return false;
      // A text that is no handle names no owner: a later 330 may still.
      if (const auto h = handle_of(p.value)) {
        owner_taken_ = true;
        obj.owner = *h;
      }
      return true;
    default: return false;
  }
}

}  // namespace drevanto::io::dxf::reader
