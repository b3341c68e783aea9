#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace drevanto::platform {

// Resident size of the own process in bytes, or none when the system cannot tell.
// Allocates nothing and takes no lock, so the memory guard may call it at any time.
[[nodiscard]] std::optional<std::uint64_t> resident_size_bytes() noexcept;

// The resident size given by the text of /proc/self/statm (sizes in pages): the second
// field times the page size; none when the text is malformed or the product overflows.
[[nodiscard]] std::optional<std::uint64_t> parse_statm_resident(std::string_view statm,
                                                                std::uint64_t page_size) noexcept;

}  // namespace drevanto::platform
