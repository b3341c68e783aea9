// Groups, draw-order tables, scales, placeholders, image and underlay definitions, raster and
// wipeout variables and colour-book colours.
#include <optional>
#include <string>

#include "io/dxf/reader/section_reader/object_frame.hpp"
#include "io/dxf/reader/section_reader/object_readers.hpp"
#include "objects/all.hpp"
#include "objects/color_book.hpp"

namespace drevanto::io::dxf::reader {

namespace {

// Text that does not parse as hexadecimal gives an empty result, so callers can keep the old field
// value instead of storing a wrong handle. The text 1F gives 31.
std::optional<Handle> small_strict_handle(const DxfCodePair& p) { return parse_hex_u64(p.value); }

// The kind is tested first so that a real or text value never reaches as_int16. The result can
// still be empty, and callers test it before use.
std::optional<std::int16_t> small_int16(const DxfCodePair& p) {
  if (!(p.is_integer() || p.is_bool())) return std::nullopt;
  return p.as_int16();
}

// A number outside 32 bits is refused, not wrapped: 2147483648 gives no value. A boolean counts as
// 1 or 0.
std::optional<std::int32_t> small_int32(const DxfCodePair& p) {
  if (p.is_bool()) return p.boolean ? 1 : 0;
  if (p.is_integer() && p.integer >= INT32_MIN && p.integer <= INT32_MAX) return static_cast<std::int32_t>(p.integer);
  return std::nullopt;
}

// The record loop of the small kinds: the frame by the one frame reader, the rest by `take`.
template <class T, class Take>
ObjectReadResult read_small_object(SectionReader& sr, T o, Take&& take) {
  // One frame reader serves one record, since it is handed every pair in turn and must not carry
  // anything into the next object.
  ObjectFrameReader frame;
  auto ok = for_each_record_pair(sr, [&](DxfCodePair& p) -> Result<void> {
    // There are three outcomes: an error ends the read, true means the frame used the pair, and
    // false hands it to `take`. As `take` returns nothing, it has no way to stop the record.
    auto framed = frame.take(sr, p, o);
    if (!framed) return Unexpected(framed.error());
    if (!*framed) take(o, p);
    return {};
  });
  if (!ok) return Unexpected(ok.error());
  return boxed_object(std::move(o));
}

}  // namespace

ObjectReadResult read_group_object(SectionReader& sr, const ObjectReadInput&) {
  return read_small_object(sr, objects::Group{}, [](objects::Group& g, DxfCodePair& p) {
    switch (p.code) {
      case 70:
        if (const auto v = small_int16(p)) g.unnamed = *v != 0;
        break;
      case 71:
        if (const auto v = small_int16(p)) g.selectable = *v != 0;
        break;
      case 300: g.description = p.value; break;
      case 340:
        // Members are appended in record order, and repeated handles are kept. A handle that does
        // not parse is skipped without failing the group.
        if (const auto h = small_strict_handle(p)) g.entity_handles.push_back(*h);
        break;
      default: break;
    }
  });
}

ObjectReadResult read_sort_entities_table_object(SectionReader& sr, const ObjectReadInput& in) {
  objects::SortEntitiesTable t;
  // The list is optional and has to exist before the loop, which dereferences it for every pair.
  // The release is stored beside it, so the pairs stay tied to the version they were read from.
  t.preserved_pairs.emplace();
  t.preserved_pairs_release = in.dxf_version;
  // The entity handle of a 331 still waiting for its 5. While it is set, the next 5 that parses
  // belongs to the entry and not to the table.
  std::optional<Handle> pending;
  // The frame is read pair by pair here, not by the frame reader: every pair is kept as read,
  // the reactor and dictionary groups included, and the frame reader takes a group whole.
  bool in_group = false, in_subclass = false, in_xdictionary = false;
  auto ok = for_each_record_pair(sr, [&](DxfCodePair& p) -> Result<void> {
    // Stored before the switch, so pairs that are ignored or do not parse are kept too. The text
    // is copied because the cases below still read it.
    t.preserved_pairs->emplace_back(p.code, p.value);
    switch (p.code) {
      case 5: {
        const auto h = small_strict_handle(p);
        if (!h) break;
        // A 5 after a 331 is that entity's sort handle, also in a table without a handle of its
        // own; only a 5 outside an entry is the table's handle.
        if (pending) (void)t.add_entry(*pending, *h);
        else if (t.handle == 0) t.handle = *h;
        // Closes the entry, so that one 331 yields one entry at most. After 331 A and 5 B add (A,
        // B), a further 5 C is no longer paired with A.
        pending.reset();
        break;
      }
      // Any other marker switches the flag off again, and with it the meaning that group 330 has
      // below.
      case 100: in_subclass = trim_unicode(p.value) == "AcDbSortentsTable"; break;
      case 102: {
        const std::string_view v = trim_unicode(p.value);
        // A value starting with a brace opens a group; anything else, such as the closing brace,
        // ends it. Both flags are worked out afresh each time, so one group cannot leak into the
        // next.
        in_group = !v.empty() && v.front() == '{';
        in_xdictionary = v == "{ACAD_XDICTIONARY";
        break;
      }
      case 360:
        // Its extension dictionary is written with it, so it is kept.
        if (in_xdictionary)
          if (const auto h = small_strict_handle(p)) t.xdictionary_handle = *h;
        break;
      case 330:
        // The place decides the meaning of 330: after the table's own marker it is the block
        // owner, before it and outside a group it is the object's owner, and inside a group it is
        // only preserved.
        if (in_subclass) {
          if (const auto h = small_strict_handle(p)) t.block_owner_handle = *h;
        } else if (!in_group) {
          if (const auto h = p.as_handle()) t.owner = *h;
          in_group = in_subclass = false;
        }
        break;
      case 331:
        // A second 331 before any 5 replaces the first, which then gets no entry.
        if (const auto h = small_strict_handle(p)) pending = *h;
        break;
      default: break;
    }
    return {};
  });
  if (!ok) return Unexpected(ok.error());
  return boxed_object(std::move(t));
}

ObjectReadResult read_scale_object(SectionReader& sr, const ObjectReadInput&) {
  objects::Scale s = objects::Scale::make("1:1", 1.0, 1.0);
  // These starting values describe a 1:1 scale, and a record that lacks a group keeps the value
  // set here.
  s.is_unit_scale = true;
  s.extra_flag = false;
  return read_small_object(sr, std::move(s), [](objects::Scale& sc, DxfCodePair& p) {
    switch (p.code) {
      // The two numbers stay separate and no quotient is formed: a scale of 1:50 comes as 140 = 1
      // and 141 = 50.
      case 140: take_real(p, sc.paper_units); break;
      case 141: take_real(p, sc.drawing_units); break;
      case 290:
        if (p.is_bool()) sc.is_unit_scale = p.boolean;
        break;
      case 300: sc.name = p.value; break;
      default: break;
    }
  });
}

// Only the frame is kept. The empty callback drops the other pairs, but the loop still has to run
// so that the reader moves past the whole record.
ObjectReadResult read_placeholder_object(SectionReader& sr, const ObjectReadInput&) {
  return read_small_object(sr, objects::Placeholder{},
                           [](objects::Placeholder&, DxfCodePair&) {});
}

ObjectReadResult read_image_definition_object(SectionReader& sr, const ObjectReadInput&) {
  objects::ImageDefinition d;
  // A record without pixel sizes or a loaded flag ends as zero-sized and not loaded, whatever the
  // type's own defaults are.
  d.pixel_size = {0.0, 0.0};
  d.loaded = false;
  return read_small_object(sr, std::move(d), [](objects::ImageDefinition& i, DxfCodePair& p) {
    switch (p.code) {
      case 1: i.file_path = p.value; break;
      // The class version and resolution units are written; read back they are not lost.
      case 90:
        if (const auto v = small_int32(p)) i.class_version = *v;
        break;
      case 281:
        if (const auto v = small_int16(p)) i.resolution_units = static_cast<std::uint8_t>(*v & 0xFF);
        break;
      case 10:
        // Group 10 arrives as a real although it is a pixel count, hence the conversion: 1024.0
        // becomes 1024. Group 20 is treated the same way.
        if (p.is_real()) i.width_pixels = saturating_integer<std::uint32_t>(p.real);
        break;
      case 20:
        if (p.is_real()) i.height_pixels = saturating_integer<std::uint32_t>(p.real);
        break;
      case 11: take_real(p, i.pixel_size.x); break;
      case 21: take_real(p, i.pixel_size.y); break;
      case 280:
        if (const auto v = small_int16(p)) i.loaded = *v != 0;
        break;
      default: break;
    }
  });
}

ObjectReadResult read_image_definition_reactor_object(SectionReader& sr, const ObjectReadInput&) {
  objects::ImageDefinitionReactor r;
  r.class_version = 0;
  // The 330 after the subclass marker is the image, not the owner.
  bool in_subclass = false;
  // The lambda captures in_subclass by reference because it is called afresh for each pair and has
  // to remember the marker. That is sound since the read finishes before this function returns.
  return read_small_object(sr, std::move(r), [&](objects::ImageDefinitionReactor& o, DxfCodePair& p) {
    // This sees only pairs the frame reader declines. Any marker arriving here sets the flag, and
    // nothing clears it until the record ends.
    if (p.code == 100) {
      in_subclass = true;
    } else if (p.code == 330 && in_subclass) {
      if (const auto h = small_strict_handle(p)) o.image_handle = *h;
    } else if (p.code == 90) {
      if (const auto v = small_int32(p)) o.class_version = *v;
    }
  });
}

ObjectReadResult read_raster_variables_object(SectionReader& sr, const ObjectReadInput&) {
  objects::RasterVariables v;
  // Both settings start at 1, so a record without 70 or 71 reads as 1 and not as 0. The units and
  // the class version keep the defaults of the type.
  v.display_frame = 1;
  v.display_quality = 1;
  return read_small_object(sr, std::move(v), [](objects::RasterVariables& o, DxfCodePair& p) {
    switch (p.code) {
      case 70:
        if (const auto x = small_int16(p)) o.display_frame = *x;
        break;
      case 71:
        if (const auto x = small_int16(p)) o.display_quality = *x;
        break;
      case 72:
        if (const auto x = small_int16(p)) o.units = *x;
        break;
      case 90:
        if (const auto x = small_int32(p)) o.class_version = *x;
        break;
      default: break;
    }
  });
}

ObjectReadResult read_wipeout_variables_object(SectionReader& sr, const ObjectReadInput&) {
  objects::WipeoutVariables v;
  v.display_frame = 1;
  return read_small_object(sr, std::move(v), [](objects::WipeoutVariables& o, DxfCodePair& p) {
    if (p.code == 70)
      if (const auto x = small_int16(p)) o.display_frame = *x;
  });
}

ObjectReadResult read_underlay_definition_object(SectionReader& sr, const ObjectReadInput& in) {
  objects::UnderlayDefinition u;
  using F = objects::UnderlayDefinition::Format;
  // Any record name other than the two compared here is taken as a PDF definition.
  u.format = in.record_name == "DWFDEFINITION" ? F::Dwf : in.record_name == "DGNDEFINITION" ? F::Dgn : F::Pdf;
  std::string application;
  // Changes only the letters a to z and leaves other bytes alone, so the result does not depend on
  // the locale and multi-byte text stays intact.
  auto ascii_upper = [](std::string_view s) {
    std::string out(s);
    for (char& c : out)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
  };
  ObjectFrameReader frame;
  auto ok = for_each_record_pair(sr, [&](DxfCodePair& p) -> Result<void> {
    auto framed = frame.take(sr, p, u);
    if (!framed) return Unexpected(framed.error());
    if (*framed) return {};
    switch (p.code) {
      case 1: u.file_name = p.value; break;
      case 2: u.name = p.value; break;
      // Names the application that the following 1000 strings belong to, until the next 1001
      // replaces it.
      case 1001: application = p.value; break;
      case 1000:
        // Both the application and the string must match, in any ASCII case: noload under Acad
        // sets the flag, the same word under another application does not. Nothing here sets it
        // back.
        if (ascii_upper(application) == "ACAD" && ascii_upper(p.value) == "NOLOAD") u.unloaded = true;
        break;
      default: break;
    }
    return {};
  });
  if (!ok) return Unexpected(ok.error());
  return boxed_object(std::move(u));
}

ObjectReadResult read_book_color_object(SectionReader& sr, const ObjectReadInput&) {
  objects::BookColor c;
  // Held apart until the end so that the order of 62 and 420 in the record does not matter.
  std::optional<Color> index, true_color;
  ObjectFrameReader frame;
  auto ok = for_each_record_pair(sr, [&](DxfCodePair& p) -> Result<void> {
    auto framed = frame.take(sr, p, c);
    if (!framed) return Unexpected(framed.error());
    if (*framed) return {};
    switch (p.code) {
      case 1: c.color_name = p.value; break;
      case 2: c.book_name = p.value; break;
      case 62:
        // The last 62 decides: one that cannot be read also discards the index from an earlier
        // one.
        if (const auto v = small_int16(p)) index = Color::from_index(*v);
        else index.reset();
        break;
      case 420:
        // The range covers signed and unsigned spellings of the same 32-bit word. Both 3271524352
        // and -1023442944 are 0xC2FF8000, and the mask leaves 0xFF8000.
        if (p.is_integer() && p.integer >= INT32_MIN && p.integer <= static_cast<std::int64_t>(UINT32_MAX))
          true_color = Color::from_true_color_value(static_cast<std::uint32_t>(p.integer) & 0xFFFFFFu);
        else
          true_color.reset();
        break;
      case 430: {
        // One 430 sets both names, and a half that is missing becomes empty even if an earlier 1
        // or 2 had filled it. A later 1 or 2 overwrites its name again.
        auto [book, name] = objects::split_color_book_name(p.value);
        c.book_name = book.value_or("");
        c.color_name = name.value_or("");
        break;
      }
      default: break;
    }
    return {};
  });
  if (!ok) return Unexpected(ok.error());
  // A true colour wins over an index, and with neither the colour is by-layer.
  c.color = true_color ? *true_color : index ? *index : Color::by_layer();
  return boxed_object(std::move(c));
}

}  // namespace drevanto::io::dxf::reader
