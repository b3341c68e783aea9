#pragma once
#include <utility>

#include "error/error.hpp"

namespace drevanto::io::dxf::writer {

// Every writer returns success or the first error; a caller stops at the first error.
using WriteResult = Result<void>;

}  // namespace drevanto::io::dxf::writer

// Returns the error of a failing writer call from the enclosing writer.
#define DXF_TRY(expr)                                                        \
  do {                                                                       \
    if (auto dxf_try_result_ = (expr); !dxf_try_result_) [[unlikely]]       \
      return ::drevanto::Unexpected(std::move(dxf_try_result_).error());     \
  } while (0)
