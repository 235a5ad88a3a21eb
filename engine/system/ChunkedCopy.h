#pragma once
// Reading a file in pieces of a fixed size, so that the memory a copy takes
// does not grow with the file.

#include <functional>
#include <optional>
#include <string_view>
#include <sys/types.h>

namespace scatterwright {

// Returns false to stop the copy, when the piece could not be passed on.
using ChunkSink = std::function<bool(std::string_view piece)>;

// Hands take what fd gives until its end, or until most bytes when given, in
// pieces of at most 64 KiB, retrying after signals. Returns the errno of the
// read that failed, or 0, also when take stopped the copy.
[[nodiscard]] int CopyInChunks(int fd, const ChunkSink& take, std::optional<off_t> most = std::nullopt);

}  // namespace scatterwright
