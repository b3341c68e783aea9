// The code-page decoders and encoders: the first byte picks a drawing code page (or UTF-8), the
// rest is decoded, escape-decoded and encoded back. Every decoded text must be valid UTF-8.
#include <string_view>

#include "fuzz/fuzz_input.hpp"
#include "io/dwg/dwg_stream_readers/text_decoding.hpp"
#include "io/dxf/code_page/legacy_encoding.hpp"
#include "io/dxf/code_page/text_escapes.hpp"
#include "types/utf8.hpp"

using namespace drevanto;

// Feeds the same bytes to each decoder in turn: the text-value decoder, the chosen encoding's own
// decoder, the DWG code-page decoder and the UTF-16LE one. The escape decoders run on text that is
// already decoded, and the encoders on the encoding's own output, whose result is dropped. A pick
// of 129 or more leaves the encoding empty.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  const std::uint8_t pick = in.u8();
  const auto rest = in.rest();
  const std::string_view bytes(reinterpret_cast<const char*>(rest.data()), rest.size());
  std::optional<io::dxf::LegacyEncoding> encoding;
  // The second range gives numbers from 400 + 64 * 7 = 848 to 400 + 127 * 7 = 1289, in steps of 7.
  if (pick < 64) encoding = io::dxf::encoding_from_dwg_code_page(pick);
  else if (pick < 128) encoding = io::dxf::LegacyEncoding::oem(static_cast<std::uint16_t>(400 + pick * 7));
  else if (pick == 128) encoding = io::dxf::LegacyEncoding::johab();

  const std::string text = io::dxf::decode_text_value(encoding, bytes);
  fuzz::fuzz_check(utf8::is_valid(text));
  fuzz::fuzz_check(utf8::is_valid(io::dxf::decode_cif_escapes(text)));
  fuzz::fuzz_check(utf8::is_valid(io::dxf::decode_mif_escapes(text)));
  if (encoding) {
    const auto decoded = encoding->decode(bytes);
    fuzz::fuzz_check(utf8::is_valid(decoded.text));
    (void)encoding->encode(decoded.text);
    (void)io::dxf::encode_with_cif_escapes(*encoding, decoded.text);
  }
  const io::dwg::TextEncoding dwg_encoding{encoding};
  fuzz::fuzz_check(utf8::is_valid(io::dwg::decode_code_page(dwg_encoding, rest)));
  // The raw bytes are read as UTF-16LE whatever the pick, so odd lengths and unpaired surrogates
  // reach this decoder too.
  std::string utf16;
  io::dwg::append_utf16le_as_utf8(rest, utf16);
  fuzz::fuzz_check(utf8::is_valid(utf16));
  return 0;
}
