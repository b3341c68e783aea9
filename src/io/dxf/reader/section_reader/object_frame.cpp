#include "io/dxf/reader/section_reader/object_frame.hpp"

#include <string_view>

#include "io/dxf/reader/section_reader/entity_readers.hpp"

namespace drevanto::io::dxf::reader {

Result<bool> ObjectFrameReader::take(SectionReader& sr, const DxfCodePair& p, objects::Object& obj) {
  switch (p.code) {
    case 5:
      // A 5 of 0 names nothing: the next one may still give the handle.
      if (obj.handle != kNoHandle) return false;
      obj.handle = parse_handle(p.value);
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
      owner_taken_ = true;
      obj.owner = parse_handle(p.value);
      return true;
    default: return false;
  }
}

}  // namespace drevanto::io::dxf::reader
