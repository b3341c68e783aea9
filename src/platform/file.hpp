#pragma once
#include <cstdint>
#include <expected>
#include <string>
#include <span>
#include <string_view>
#include <system_error>
#include <vector>

namespace drevanto::platform {

// Size in bytes from the file's metadata, following links. Any kind of file has one (a
// directory too); reading it is what fails for those.
[[nodiscard]] std::expected<std::uint64_t, std::error_code> file_size(const std::string& path);

// Reads the file from its start up to its end or up to max_bytes, whichever comes first, so a
// file that grows while it is read or a pipe cannot make the buffer larger than max_bytes.
// A caller that wants to notice "too long" asks for one byte more than it accepts.
[[nodiscard]] std::expected<std::vector<std::uint8_t>, std::error_code> read_file_prefix(const std::string& path,
                                                                                        std::uint64_t max_bytes);

// Replaces the file's content with the bytes, all or nothing: the bytes go to a new file in
// the same folder, which is then renamed over the path. On failure the path is left as it was
// and no temporary file remains. An existing file keeps its permission bits; a link to an
// existing file is followed, so the link stays and its target gets the content.
[[nodiscard]] std::expected<void, std::error_code> replace_file(const std::string& path, std::string_view bytes);
// The same for bytes given in pieces, written in order.
[[nodiscard]] std::expected<void, std::error_code> replace_file(const std::string& path,
                                                                std::span<const std::string_view> pieces);

}  // namespace drevanto::platform
