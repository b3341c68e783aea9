#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace drevanto::cli {

// The driver's own messages. The texts after the prefixes are the system's or the library's.
inline constexpr std::string_view kUsage = "사용법: vemla-planex [--as r2018] -o out.dxf in.dwg";
inline constexpr std::string_view kBadRelease = "--as 는 r12·r14·r2000·r2004·r2007·r2010·r2013·r2018";
inline constexpr std::string_view kCannotOpenInput = "DWG 를 열 수 없습니다: ";
inline constexpr std::string_view kCannotReadInput = "DWG 를 읽을 수 없습니다: ";
// What follows it when the mapped input shrank during the run.
inline constexpr std::string_view kInputCutShort = "the file was cut short while it was being read";
inline constexpr std::string_view kReadFailed = "DWG 읽기 실패: ";
inline constexpr std::string_view kWriteFailed = "DXF 쓰기 실패: ";
inline constexpr std::string_view kCannotWriteOutput = "DXF 를 쓸 수 없습니다: ";

inline constexpr std::uint64_t kBytesPerMiB = 1'048'576;

inline std::string prefixed(std::string_view prefix, std::string_view detail) {
  std::string out(prefix);
  out += detail;
  return out;
}

// "DWG 가 상한을 넘습니다(N MB > 512 MB)", N in whole MiB, rounded down.
inline std::string input_too_large(std::uint64_t size) {
  return "DWG 가 상한을 넘습니다(" + std::to_string(size / kBytesPerMiB) + " MB > 512 MB)";
}

// "변환 결과가 상한을 넘습니다(N MB > 1024 MB) — 손상된 DWG 일 수 있습니다".
inline std::string output_too_large(std::uint64_t size) {
  return "변환 결과가 상한을 넘습니다(" + std::to_string(size / kBytesPerMiB) +
         " MB > 1024 MB) — 손상된 DWG 일 수 있습니다";
}

}  // namespace drevanto::cli
