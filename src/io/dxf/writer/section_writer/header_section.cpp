#include "io/dxf/writer/section_writer/header_section.hpp"

#include <algorithm>

#include "io/dxf/writer/section_writer/dxf_section_writer.hpp"
#include "io/dxf/writer/section_writer/name_rules.hpp"

namespace drevanto::io::dxf::writer {
namespace {


std::uint8_t clamp02(std::int16_t v) { return static_cast<std::uint8_t>(std::clamp<std::int16_t>(v, 0, 2)); }

// Table and multileader style names are left out when empty or "standard" in any case.
bool writes_style_name(std::string_view name) { return !name.empty() && !equals_ascii_ci(name, "standard"); }

}  // namespace

std::string_view acadver_name(DxfVersion version) {
  switch (version) {
    case DxfVersion::AC1009: return "AC1009";
    case DxfVersion::AC1012: return "AC1012";
    case DxfVersion::AC1014: return "AC1014";
    case DxfVersion::AC1015: return "AC1015";
    case DxfVersion::AC1018: return "AC1018";
    case DxfVersion::AC1021: return "AC1021";
    case DxfVersion::AC1024: return "AC1024";
    case DxfVersion::AC1027: return "AC1027";
    case DxfVersion::AC1032: return "AC1032";
    case DxfVersion::Unknown: break;
  }
  return "UNKNOWN";
}

// One header variable: group 9 with its name, then its value groups.
#define VAR(name, ...)                  \
  DXF_TRY(w.write_string(9, name));     \
  DXF_TRY(__VA_ARGS__)

WriteResult write_header_variables(DxfTextWriter& w, const document::HeaderVariables& h, DxfVersion version,
                                   Handle handle_seed) {
  const bool r2000 = version >= DxfVersion::AC1015;
  const bool r2007 = version >= DxfVersion::AC1021;

  DXF_TRY(w.write_string(0, "SECTION"));
  DXF_TRY(w.write_string(2, "HEADER"));
  VAR("$ACADVER", w.write_string(1, acadver_name(version)));
  if (version == DxfVersion::AC1032) {
    VAR("$ACADMAINTVER", w.write_i32(90, 377));
  } else if (r2000) {
    VAR("$ACADMAINTVER", w.write_i16(70, 0));
  }
  VAR("$DWGCODEPAGE", w.write_string(3, h.dwgcodepage));
  VAR("$HANDSEED", w.write_handle(5, handle_seed));

  VAR("$INSBASE", w.write_point3(10, h.insbase));
  VAR("$EXTMIN", w.write_point3(10, h.extmin));
  VAR("$EXTMAX", w.write_point3(10, h.extmax));
  VAR("$LIMMIN", w.write_point2(10, h.limmin));
  VAR("$LIMMAX", w.write_point2(10, h.limmax));
  VAR("$ORTHOMODE", w.write_i16(70, flag_i16(h.orthomode)));
  VAR("$OSMODE", w.write_i16(70, static_cast<std::int16_t>(h.osmode & 0xFFFF)));
  VAR("$REGENMODE", w.write_i16(70, flag_i16(h.regenmode)));
  VAR("$FILLMODE", w.write_i16(70, flag_i16(h.fillmode)));
  VAR("$QTEXTMODE", w.write_i16(70, flag_i16(h.qtextmode)));
  VAR("$MIRRTEXT", w.write_i16(70, flag_i16(h.mirrtext)));
  VAR("$LTSCALE", w.write_double(40, h.ltscale));
  VAR("$ATTMODE", w.write_i16(70, h.attmode));
  VAR("$TEXTSIZE", w.write_double(40, h.textsize));
  VAR("$TRACEWID", w.write_double(40, h.tracewid));
  VAR("$ELEVATION", w.write_double(40, h.elevation));
  VAR("$THICKNESS", w.write_double(40, h.thickness));
  VAR("$FILLETRAD", w.write_double(40, h.filletrad));
  VAR("$CHAMFERA", w.write_double(40, h.chamfera));
  VAR("$CHAMFERB", w.write_double(40, h.chamferb));
  VAR("$SKETCHINC", w.write_double(40, h.sketchinc));
  VAR("$SKPOLY", w.write_i16(70, clamp02(h.skpoly)));
  VAR("$TEXTSTYLE", w.write_string(7, h.textstyle));
  VAR("$CMLSTYLE", w.write_string(2, h.cmlstyle));
  if (writes_style_name(h.ctablestyle)) {
    VAR("$CTABLESTYLE", w.write_string(2, h.ctablestyle));
  }
  if (writes_style_name(h.cmleaderstyle)) {
    VAR("$CMLEADERSTYLE", w.write_string(2, h.cmleaderstyle));
  }
  VAR("$CLAYER", w.write_string(8, h.clayer));
  VAR("$CELTYPE", w.write_string(6, h.celtype));
  VAR("$CECOLOR", w.write_aci_color(62, h.cecolor));
  VAR("$CELWEIGHT", w.write_i16(370, is_valid_line_weight(h.celweight) ? h.celweight : std::int16_t{-1}));
  VAR("$CELTSCALE", w.write_double(40, h.celtscale));
  VAR("$DISPSILH", w.write_i16(70, flag_i16(h.dispsilh)));
  VAR("$LWDISPLAY", w.write_bool(290, h.lwdisplay));
  VAR("$LUNITS", w.write_i16(70, h.lunits));
  VAR("$LUPREC", w.write_i16(70, h.luprec));
  VAR("$AUNITS", w.write_i16(70, h.aunits));
  VAR("$AUPREC", w.write_i16(70, h.auprec));
  VAR("$ANGBASE", w.write_double(50, h.angbase * kRadToDeg));
  VAR("$ANGDIR", w.write_i16(70, h.angdir));
  VAR("$MEASUREMENT", w.write_i16(70, h.measurement));
  VAR("$INSUNITS", w.write_i16(70, h.insunits));
  VAR("$PDMODE", w.write_i16(70, h.pdmode));
  VAR("$PDSIZE", w.write_double(40, h.pdsize));
  VAR("$PLINEGEN", w.write_i16(70, flag_i16(h.plinegen)));
  VAR("$PSLTSCALE", w.write_i16(70, flag_i16(h.psltscale)));
  VAR("$DIMSCALE", w.write_double(40, h.dimscale));
  VAR("$DIMASZ", w.write_double(40, h.dimasz));
  VAR("$DIMEXO", w.write_double(40, h.dimexo));
  VAR("$DIMDLI", w.write_double(40, h.dimdli));
  VAR("$DIMRND", w.write_double(40, h.dimrnd));
  VAR("$DIMDLE", w.write_double(40, h.dimdle));
  VAR("$DIMEXE", w.write_double(40, h.dimexe));
  VAR("$DIMTP", w.write_double(40, h.dimtp));
  VAR("$DIMTM", w.write_double(40, h.dimtm));
  VAR("$DIMTXT", w.write_double(40, h.dimtxt));
  VAR("$DIMCEN", w.write_double(40, h.dimcen));
  VAR("$DIMTSZ", w.write_double(40, h.dimtsz));
  VAR("$DIMTOL", w.write_i16(70, flag_i16(h.dimtol)));
  VAR("$DIMLIM", w.write_i16(70, flag_i16(h.dimlim)));
  VAR("$DIMTIH", w.write_i16(70, flag_i16(h.dimtih)));
  VAR("$DIMTOH", w.write_i16(70, flag_i16(h.dimtoh)));
  VAR("$DIMSE1", w.write_i16(70, flag_i16(h.dimse1)));
  VAR("$DIMSE2", w.write_i16(70, flag_i16(h.dimse2)));
  VAR("$DIMTAD", w.write_i16(70, h.dimtad));
  VAR("$DIMZIN", w.write_i16(70, h.dimzin));
  VAR("$DIMCLRD", w.write_aci_color(70, h.dimclrd));
  VAR("$DIMCLRE", w.write_aci_color(70, h.dimclre));
  VAR("$DIMCLRT", w.write_aci_color(70, h.dimclrt));
  VAR("$DIMGAP", w.write_double(40, h.dimgap));
  VAR("$DIMALT", w.write_i16(70, flag_i16(h.dimalt)));
  VAR("$DIMALTD", w.write_i16(70, h.dimaltd));
  VAR("$DIMALTF", w.write_double(40, h.dimaltf));
  VAR("$DIMLFAC", w.write_double(40, h.dimlfac));
  VAR("$DIMTOFL", w.write_i16(70, flag_i16(h.dimtofl)));
  VAR("$DIMTVP", w.write_double(40, h.dimtvp));
  VAR("$DIMTIX", w.write_i16(70, flag_i16(h.dimtix)));
  VAR("$DIMSOXD", w.write_i16(70, flag_i16(h.dimsoxd)));
  VAR("$DIMSAH", w.write_i16(70, flag_i16(h.dimsah)));
  VAR("$DIMPOST", w.write_string(1, h.dimpost));
  VAR("$DIMAPOST", w.write_string(1, h.dimapost));
  VAR("$DIMSTYLE", w.write_string(2, h.dimstyle));
  VAR("$DIMLUNIT", w.write_i16(70, h.dimlunit));
  VAR("$DIMDEC", w.write_i16(70, h.dimdec));
  VAR("$DIMTDEC", w.write_i16(70, h.dimtdec));
  VAR("$DIMALTU", w.write_i16(70, h.dimaltu));
  VAR("$DIMALTTD", w.write_i16(70, h.dimalttd));
  VAR("$DIMAUNIT", w.write_i16(70, h.dimaunit));
  VAR("$DIMADEC", w.write_i16(70, h.dimadec));
  VAR("$DIMJUST", w.write_i16(70, h.dimjust));
  VAR("$DIMSD1", w.write_i16(70, flag_i16(h.dimsd1)));
  VAR("$DIMSD2", w.write_i16(70, flag_i16(h.dimsd2)));
  VAR("$DIMTOLJ", w.write_i16(70, h.dimtolj));
  VAR("$DIMTZIN", w.write_i16(70, h.dimtzin));
  VAR("$DIMALTZ", w.write_i16(70, h.dimaltz));
  VAR("$DIMALTTZ", w.write_i16(70, h.dimalttz));
  VAR("$DIMATFIT", w.write_i16(70, h.dimatfit));
  VAR("$DIMDSEP", w.write_i16(70, static_cast<std::int16_t>(static_cast<std::uint32_t>(h.dimdsep) & 0xFFFF)));
  VAR("$DIMTMOVE", w.write_i16(70, h.dimtmove));
  VAR("$DIMFRAC", w.write_i16(70, h.dimfrac));
  VAR("$DIMLWD", w.write_i16(70, h.dimlwd));
  VAR("$DIMLWE", w.write_i16(70, h.dimlwe));
  VAR("$DIMTFAC", w.write_double(40, h.dimtfac));
  VAR("$SPLFRAME", w.write_i16(70, flag_i16(h.splframe)));
  if (r2000) {
    VAR("$XCLIPFRAME", w.write_byte(280, clamp02(h.xclipframe)));
  }
  if (r2007) {
    VAR("$DWFFRAME", w.write_byte(280, clamp02(h.dwfframe)));
    VAR("$DGNFRAME", w.write_byte(280, clamp02(h.dgnframe)));
    VAR("$SOLIDHIST", w.write_byte(280, h.solidhist ? 1 : 0));
    VAR("$SHOWHIST", w.write_byte(280, clamp02(h.showhist)));
  }
  VAR("$SPLINETYPE", w.write_i16(70, h.splinetype));
  VAR("$SPLINESEGS", w.write_i16(70, h.splinesegs));
  VAR("$SURFTAB1", w.write_i16(70, h.surftab1));
  VAR("$SURFTAB2", w.write_i16(70, h.surftab2));
  VAR("$SURFTYPE", w.write_i16(70, h.surftype));
  VAR("$SURFU", w.write_i16(70, h.surfu));
  VAR("$SURFV", w.write_i16(70, h.surfv));
  VAR("$WORLDVIEW", w.write_i16(70, flag_i16(h.worldview)));
  VAR("$PELEVATION", w.write_double(40, h.pelevation));
  VAR("$PLINEWID", w.write_double(40, h.plinewid));
  VAR("$MAXACTVP", w.write_i16(70, h.maxactvp));
  VAR("$TILEMODE", w.write_i16(70, flag_i16(h.tilemode)));
  VAR("$PLIMCHECK", w.write_i16(70, flag_i16(h.plimcheck)));
  VAR("$VISRETAIN", w.write_i16(70, flag_i16(h.visretain)));
  VAR("$PSTYLEMODE", w.write_bool(290, h.pstylemode));
  VAR("$TDCREATE", w.write_double(40, h.tdcreate));
  if (r2000) {
    VAR("$TDUCREATE", w.write_double(40, h.tducreate != 0.0 ? h.tducreate : h.tdcreate));
  }
  VAR("$TDUPDATE", w.write_double(40, h.tdupdate));
  if (r2000) {
    VAR("$TDUUPDATE", w.write_double(40, h.tduupdate != 0.0 ? h.tduupdate : h.tdupdate));
  }
  VAR("$TDINDWG", w.write_double(40, h.tdindwg));
  if (r2000 && !h.fingerprintguid.empty()) {
    VAR("$FINGERPRINTGUID", w.write_string(2, h.fingerprintguid));
  }
  if (r2000 && !h.versionguid.empty()) {
    VAR("$VERSIONGUID", w.write_string(2, h.versionguid));
  }
  VAR("$UCSORG", w.write_point3(10, h.ucsorg));
  VAR("$UCSXDIR", w.write_point3(10, h.ucsxdir));
  VAR("$UCSYDIR", w.write_point3(10, h.ucsydir));
  return w.write_string(0, "ENDSEC");
}

#undef VAR

}  // namespace drevanto::io::dxf::writer
