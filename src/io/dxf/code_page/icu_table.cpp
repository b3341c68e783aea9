/*
 * Opens an ICU converter that stops at bad input and asks it which single character a given byte
 * sequence stands for.
 */
#include "io/dxf/code_page/icu_table.hpp"

#include <unicode/ucnv.h>
#include <unicode/utf16.h>

namespace drevanto::io::dxf::detail {

IcuConverter::IcuConverter(const char* name) {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* c = ucnv_open(name, &status);
  if (U_FAILURE(status)) {
    if (c != nullptr) ucnv_close(c);
    return;
  }
  // Without the stop callback ICU would replace bad bytes with U+FFFD, and decode_one would report
  // that as a real mapping.
  ucnv_setToUCallBack(c, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  ucnv_setFallback(c, false);
  if (U_FAILURE(status)) {
    ucnv_close(c);
    return;
  }
  conv_ = c;
}

IcuConverter::~IcuConverter() {
  if (conv_ != nullptr) ucnv_close(conv_);
}

std::optional<char32_t> IcuConverter::decode_one(std::string_view bytes) {
  if (conv_ == nullptr) return std::nullopt;
  ucnv_reset(conv_);
  UChar out[4];
  UErrorCode status = U_ZERO_ERROR;
  const int32_t n =
      ucnv_toUChars(conv_, out, 4, bytes.data(), static_cast<int32_t>(bytes.size()), &status);
  // A full buffer gives only a warning, but four units are too many for one character.
  if (U_FAILURE(status) || status == U_STRING_NOT_TERMINATED_WARNING) return std::nullopt;
  if (n == 1 && !U16_IS_SURROGATE(out[0])) return static_cast<char32_t>(out[0]);
  if (n == 2 && U16_IS_LEAD(out[0]) && U16_IS_TRAIL(out[1])) return U16_GET_SUPPLEMENTARY(out[0], out[1]);
  return std::nullopt;
}

}  // namespace drevanto::io::dxf::detail
