// Writes a rendered screen as an 8-bit RGB PNG file, and reads one back.
#pragma once

#include <optional>
#include <string>

#include "frontends/vga_renderer.h"

namespace frontends {

// Replaces the file at `path` whole with the PNG (the host's one whole-file writer: the old
// file stays until the new one is complete). Returns true when it was written; otherwise false
// with the reason in *error.
bool WritePng(const std::string& path, const Image& image, std::string* error);
// The same into a file already open for writing at `fd`, which it closes in every case.
bool WritePngTo(int fd, const Image& image, std::string* error);
// The PNG at `path` as 8-bit RGB, whatever its own format; none, with libpng's reason in
// *error, when it cannot be read.
std::optional<Image> ReadPng(const std::string& path, std::string* error);

}  // namespace frontends
