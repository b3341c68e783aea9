#pragma once
#include <cstdint>
#include <string>

#include "types/color.hpp"
#include "types/geometry.hpp"
#include "types/handle.hpp"

namespace drevanto::document {

// The drawing's header variables. A field named after a DXF header variable holds that variable
// (`ltscale` is $LTSCALE); the others are the handles that tie the fixed records together.
// Names of records ($CLAYER ...) are held as names; the records are referred to by the separate
// handle fields. $ANGBASE and the loft angles are in radians; the $TD* dates are Julian dates.
// $CELWEIGHT, $DIMLWD and $DIMLWE hold raw line-weight codes (-1 by layer, -2 by block, -3 default).
// The defaults are those of a new imperial drawing. Every handle is 0 until the default content
// or a reader sets it.
struct HeaderVariables {
  std::string projectname;  // $PROJECTNAME
  std::string cannoscale{"1:1"};  // $CANNOSCALE
  std::string dimpost;  // $DIMPOST
  std::string dimapost;  // $DIMAPOST
  std::string dimblk;  // $DIMBLK
  std::string dimblk1;  // $DIMBLK1
  std::string dimblk2;  // $DIMBLK2
  std::string dimldrblk;  // $DIMLDRBLK
  std::string ucsbase;  // $UCSBASE
  std::string ucsname;  // $UCSNAME
  std::string pucsname;  // $PUCSNAME
  std::string fingerprintguid;  // $FINGERPRINTGUID
  std::string versionguid;  // $VERSIONGUID
  std::string menu;  // $MENU
  std::string dwgcodepage{"ANSI_1252"};  // $DWGCODEPAGE
  std::string lastsavedby;  // $LASTSAVEDBY
  std::string hyperlinkbase;  // $HYPERLINKBASE
  std::string stylesheet;  // $STYLESHEET
  std::string cmlstyle{"Standard"};  // $CMLSTYLE
  std::string celtype{"ByLayer"};  // $CELTYPE
  std::string clayer{"0"};  // $CLAYER
  std::string textstyle{"Standard"};  // $TEXTSTYLE
  std::string dimstyle{"Standard"};  // $DIMSTYLE
  std::string ctablestyle{"Standard"};  // $CTABLESTYLE
  std::string cmleaderstyle{"Standard"};  // $CMLEADERSTYLE
  std::uint64_t requiredversions = 0;  // $REQUIREDVERSIONS
  double ltscale = 1.0;  // $LTSCALE
  double textsize = 2.5;  // $TEXTSIZE
  double tracewid = 0.05;  // $TRACEWID
  double sketchinc = 0.1;  // $SKETCHINC
  double sktolerance = 0.5;  // $SKTOLERANCE
  double thickness = 0.0;  // $THICKNESS
  double pdsize = 0.0;  // $PDSIZE
  double plinewid = 0.0;  // $PLINEWID
  double celtscale = 1.0;  // $CELTSCALE
  double viewtwist = 0.0;  // $VIEWTWIST
  double filletrad = 0.0;  // $FILLETRAD
  double chamfera = 0.0;  // $CHAMFERA
  double chamferb = 0.0;  // $CHAMFERB
  double chamferc = 0.0;  // $CHAMFERC
  double chamferd = 0.0;  // $CHAMFERD
  double angbase = 0.0;  // $ANGBASE
  double elevation = 0.0;  // $ELEVATION
  double pelevation = 0.0;  // $PELEVATION
  double facetres = 0.5;  // $FACETRES
  double cmlscale = 1.0;  // $CMLSCALE
  double userr1 = 0.0;  // $USERR1
  double userr2 = 0.0;  // $USERR2
  double userr3 = 0.0;  // $USERR3
  double userr4 = 0.0;  // $USERR4
  double userr5 = 0.0;  // $USERR5
  double psvpscale = 0.0;  // $PSVPSCALE
  double cannoscalevalue = 1.0;  // $CANNOSCALEVALUE
  double shadowplanelocation = 0.0;  // $SHADOWPLANELOCATION
  double loftang1 = 1.5707963267948966;  // $LOFTANG1
  double loftang2 = 1.5707963267948966;  // $LOFTANG2
  double loftmag1 = 0.0;  // $LOFTMAG1
  double loftmag2 = 0.0;  // $LOFTMAG2
  double latitude = 37.795;  // $LATITUDE
  double longitude = -122.394;  // $LONGITUDE
  double northdirection = 0.0;  // $NORTHDIRECTION
  double stepspersec = 2.0;  // $STEPSPERSEC
  double stepsize = 6.0;  // $STEPSIZE
  double lenslength = 50.0;  // $LENSLENGTH
  double cameraheight = 0.0;  // $CAMERAHEIGHT
  double dimscale = 1.0;  // $DIMSCALE
  double dimasz = 0.18;  // $DIMASZ
  double dimexo = 0.0625;  // $DIMEXO
  double dimdli = 0.38;  // $DIMDLI
  double dimexe = 0.18;  // $DIMEXE
  double dimrnd = 0.0;  // $DIMRND
  double dimdle = 0.0;  // $DIMDLE
  double dimtp = 0.0;  // $DIMTP
  double dimtm = 0.0;  // $DIMTM
  double dimtxt = 0.18;  // $DIMTXT
  double dimcen = 0.09;  // $DIMCEN
  double dimtsz = 0.0;  // $DIMTSZ
  double dimaltf = 25.4;  // $DIMALTF
  double dimlfac = 1.0;  // $DIMLFAC
  double dimtvp = 0.0;  // $DIMTVP
  double dimtfac = 1.0;  // $DIMTFAC
  double dimgap = 0.09;  // $DIMGAP
  double dimaltrnd = 0.0;  // $DIMALTRND
  Vector3 insbase{0.0, 0.0, 0.0};  // $INSBASE
  Vector3 extmin{1e20, 1e20, 1e20};  // $EXTMIN
  Vector3 extmax{-1e20, -1e20, -1e20};  // $EXTMAX
  Vector2 limmin{0.0, 0.0};  // $LIMMIN
  Vector2 limmax{0.0, 0.0};  // $LIMMAX
  Vector3 pinsbase{0.0, 0.0, 0.0};  // $PINSBASE
  Vector3 pextmin{1e20, 1e20, 1e20};  // $PEXTMIN
  Vector3 pextmax{-1e20, -1e20, -1e20};  // $PEXTMAX
  Vector2 plimmin{0.0, 0.0};  // $PLIMMIN
  Vector2 plimmax{0.0, 0.0};  // $PLIMMAX
  Vector3 ucsorg{0.0, 0.0, 0.0};  // $UCSORG
  Vector3 ucsxdir{1.0, 0.0, 0.0};  // $UCSXDIR
  Vector3 ucsydir{0.0, 1.0, 0.0};  // $UCSYDIR
  Vector3 pucsorg{0.0, 0.0, 0.0};  // $PUCSORG
  Vector3 pucsxdir{1.0, 0.0, 0.0};  // $PUCSXDIR
  Vector3 pucsydir{0.0, 1.0, 0.0};  // $PUCSYDIR
  Handle ucsorthoref = kNoHandle;  // $UCSORTHOREF
  Handle pucsorthoref = kNoHandle;  // $PUCSORTHOREF
  Handle handseed = 0x1;  // $HANDSEED
  Handle clayer_handle = kNoHandle;
  Handle textstyle_handle = kNoHandle;
  Handle celtype_handle = kNoHandle;
  Handle dimstyle_handle = kNoHandle;
  Handle cmlstyle_handle = kNoHandle;
  Handle cmaterial_handle = kNoHandle;
  Handle dimtxsty_handle = kNoHandle;
  Handle dimltype_handle = kNoHandle;
  Handle dimltex1_handle = kNoHandle;
  Handle dimltex2_handle = kNoHandle;
  Handle block_control_handle = kNoHandle;
  Handle layer_control_handle = kNoHandle;
  Handle style_control_handle = kNoHandle;
  Handle linetype_control_handle = kNoHandle;
  Handle view_control_handle = kNoHandle;
  Handle ucs_control_handle = kNoHandle;
  Handle vport_control_handle = kNoHandle;
  Handle appid_control_handle = kNoHandle;
  Handle dimstyle_control_handle = kNoHandle;
  Handle vx_control_handle = kNoHandle;
  Handle current_viewport_entity_handle = kNoHandle;
  Handle named_objects_dictionary_handle = kNoHandle;
  Handle group_dictionary_handle = kNoHandle;
  Handle mlinestyle_dictionary_handle = kNoHandle;
  Handle layout_dictionary_handle = kNoHandle;
  Handle plotsettings_dictionary_handle = kNoHandle;
  Handle plotstylename_dictionary_handle = kNoHandle;
  Handle material_dictionary_handle = kNoHandle;
  Handle color_dictionary_handle = kNoHandle;
  Handle visualstyle_dictionary_handle = kNoHandle;
  Handle model_space_block_record_handle = kNoHandle;
  Handle paper_space_block_record_handle = kNoHandle;
  Handle bylayer_linetype_handle = kNoHandle;
  Handle byblock_linetype_handle = kNoHandle;
  Handle continuous_linetype_handle = kNoHandle;
  double tdcreate = 0.0;  // $TDCREATE
  double tdupdate = 0.0;  // $TDUPDATE
  double tducreate = 0.0;  // $TDUCREATE
  double tduupdate = 0.0;  // $TDUUPDATE
  double tdindwg = 0.0;  // $TDINDWG
  double tdusrtimer = 0.0;  // $TDUSRTIMER
  char32_t dimdsep = U'.';  // $DIMDSEP
  Color cecolor = Color::by_layer();  // $CECOLOR
  Color dimclrd = Color::by_block();  // $DIMCLRD
  Color dimclre = Color::by_block();  // $DIMCLRE
  Color dimclrt = Color::by_block();  // $DIMCLRT
  std::int32_t osmode = 0;  // $OSMODE
  std::int32_t timezone = -8000;  // $TIMEZONE
  std::int16_t skpoly = 0;  // $SKPOLY
  std::int16_t showhist = 1;  // $SHOWHIST
  std::int16_t dragmode = 2;  // $DRAGMODE
  std::int16_t lunits = 2;  // $LUNITS
  std::int16_t luprec = 4;  // $LUPREC
  std::int16_t aunits = 0;  // $AUNITS
  std::int16_t auprec = 0;  // $AUPREC
  std::int16_t insunits = 0;  // $INSUNITS
  std::int16_t attmode = 1;  // $ATTMODE
  std::int16_t pdmode = 0;  // $PDMODE
  std::int16_t useri1 = 0;  // $USERI1
  std::int16_t useri2 = 0;  // $USERI2
  std::int16_t useri3 = 0;  // $USERI3
  std::int16_t useri4 = 0;  // $USERI4
  std::int16_t useri5 = 0;  // $USERI5
  std::int16_t coords = 2;  // $COORDS
  std::int16_t pickstyle = 1;  // $PICKSTYLE
  std::int16_t splinetype = 6;  // $SPLINETYPE
  std::int16_t splinesegs = 8;  // $SPLINESEGS
  std::int16_t surfu = 6;  // $SURFU
  std::int16_t surfv = 6;  // $SURFV
  std::int16_t surftype = 6;  // $SURFTYPE
  std::int16_t surftab1 = 6;  // $SURFTAB1
  std::int16_t surftab2 = 6;  // $SURFTAB2
  std::int16_t shadedge = 3;  // $SHADEDGE
  std::int16_t shadedif = 70;  // $SHADEDIF
  std::int16_t maxactvp = 64;  // $MAXACTVP
  std::int16_t isolines = 4;  // $ISOLINES
  std::int16_t cmljust = 0;  // $CMLJUST
  std::int16_t textqlty = 50;  // $TEXTQLTY
  std::int16_t sortents = 127;  // $SORTENTS
  std::int16_t indexctl = 0;  // $INDEXCTL
  std::int16_t hidetext = 1;  // $HIDETEXT
  std::int16_t xclipframe = 2;  // $XCLIPFRAME
  std::int16_t dwfframe = 2;  // $DWFFRAME
  std::int16_t dgnframe = 0;  // $DGNFRAME
  std::int16_t halogap = 0;  // $HALOGAP
  std::int16_t obscolor = 257;  // $OBSCOLOR
  std::int16_t obsltype = 0;  // $OBSLTYPE
  std::int16_t intersectiondisplay = 0;  // $INTERSECTIONDISPLAY
  std::int16_t intersectioncolor = 257;  // $INTERSECTIONCOLOR
  std::int16_t dimassoc = 2;  // $DIMASSOC
  std::int16_t angdir = 0;  // $ANGDIR
  std::int16_t loftparam = 7;  // $LOFTPARAM
  std::int16_t loftnormals = 1;  // $LOFTNORMALS
  std::int16_t celweight = -1;  // $CELWEIGHT
  std::int16_t cepsntype = 0;  // $CEPSNTYPE
  std::int16_t endcaps = 0;  // $ENDCAPS
  std::int16_t joinstyle = 0;  // $JOINSTYLE
  std::int16_t dimtad = 0;  // $DIMTAD
  std::int16_t dimzin = 0;  // $DIMZIN
  std::int16_t dimazin = 0;  // $DIMAZIN
  std::int16_t dimaltd = 2;  // $DIMALTD
  std::int16_t dimadec = 0;  // $DIMADEC
  std::int16_t dimdec = 4;  // $DIMDEC
  std::int16_t dimtdec = 4;  // $DIMTDEC
  std::int16_t dimaltu = 2;  // $DIMALTU
  std::int16_t dimalttd = 4;  // $DIMALTTD
  std::int16_t dimaunit = 0;  // $DIMAUNIT
  std::int16_t dimfrac = 0;  // $DIMFRAC
  std::int16_t dimlunit = 2;  // $DIMLUNIT
  std::int16_t dimtmove = 0;  // $DIMTMOVE
  std::int16_t dimjust = 0;  // $DIMJUST
  std::int16_t dimtolj = 1;  // $DIMTOLJ
  std::int16_t dimtzin = 0;  // $DIMTZIN
  std::int16_t dimaltz = 0;  // $DIMALTZ
  std::int16_t dimalttz = 0;  // $DIMALTTZ
  std::int16_t dimatfit = 3;  // $DIMATFIT
  std::int16_t ucsorthoview = 0;  // $UCSORTHOVIEW
  std::int16_t pucsorthoview = 0;  // $PUCSORTHOVIEW
  std::int16_t dimlwd = -2;  // $DIMLWD
  std::int16_t dimlwe = -2;  // $DIMLWE
  std::int16_t measurement = 0;  // $MEASUREMENT
  std::int16_t proxygraphics = 1;  // $PROXYGRAPHICS
  std::int16_t treedepth = 3020;  // $TREEDEPTH
  bool dimaso = true;  // $DIMASO
  bool dimsho = true;  // $DIMSHO
  bool orthomode = false;  // $ORTHOMODE
  bool fillmode = true;  // $FILLMODE
  bool qtextmode = false;  // $QTEXTMODE
  bool mirrtext = false;  // $MIRRTEXT
  bool regenmode = true;  // $REGENMODE
  bool limcheck = false;  // $LIMCHECK
  bool plimcheck = false;  // $PLIMCHECK
  bool plinegen = false;  // $PLINEGEN
  bool psltscale = true;  // $PSLTSCALE
  bool tilemode = true;  // $TILEMODE
  bool usrtimer = true;  // $USRTIMER
  bool worldview = true;  // $WORLDVIEW
  bool visretain = true;  // $VISRETAIN
  bool dispsilh = true;  // $DISPSILH
  bool splframe = false;  // $SPLFRAME
  bool delobj = true;  // $DELOBJ
  bool solidhist = false;  // $SOLIDHIST
  bool blipmode = false;  // $BLIPMODE
  bool attreq = true;  // $ATTREQ
  bool attdia = true;  // $ATTDIA
  bool cameradisplay = false;  // $CAMERADISPLAY
  bool lwdisplay = false;  // $LWDISPLAY
  bool xedit = true;  // $XEDIT
  bool extnames = true;  // $EXTNAMES
  bool pstylemode = true;  // $PSTYLEMODE
  bool olestartup = false;  // $OLESTARTUP
  bool dimtol = false;  // $DIMTOL
  bool dimlim = false;  // $DIMLIM
  bool dimtih = true;  // $DIMTIH
  bool dimtoh = true;  // $DIMTOH
  bool dimse1 = false;  // $DIMSE1
  bool dimse2 = false;  // $DIMSE2
  bool dimalt = false;  // $DIMALT
  bool dimtofl = false;  // $DIMTOFL
  bool dimsah = false;  // $DIMSAH
  bool dimtix = false;  // $DIMTIX
  bool dimsoxd = false;  // $DIMSOXD
  bool dimsd1 = false;  // $DIMSD1
  bool dimsd2 = false;  // $DIMSD2
  bool dimupt = false;  // $DIMUPT
};

}  // namespace drevanto::document
