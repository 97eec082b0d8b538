/*
 * Converts between RGB images and PNG files with libpng's simplified interface. Both writers
 * encode the whole picture in memory first, so an image that cannot be encoded fails before a byte
 * is written. WritePng then replaces the file at a path, while WritePngTo fills a descriptor and
 * closes it; ReadPng goes the other way.
 */
#include "frontends/png_writer.h"

#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/host_files/whole_file.h"

namespace frontends {

namespace {
// The PNG's bytes; none, with the reason in *error, when the image cannot be encoded.
std::optional<std::vector<uint8_t>> Encode(const Image& image, std::string* error) {
  // libpng is given only a pointer and a row length, so a buffer too short would be read past its
  // end. A 640x400 image must have 640 * 3 * 400 = 768000 bytes.
  if (image.width <= 0 || image.height <= 0 ||
      image.rgb.size() != static_cast<size_t>(image.width) * 3 * image.height) {
    *error = "the image has no pixels or the wrong size";
    return std::nullopt;
  }
  const auto row_bytes = static_cast<png_int_32>(image.width * 3);
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB;
  // The first call says how many bytes the file takes, the second writes them.
  png_alloc_size_t size = 0;
  std::vector<uint8_t> bytes;
  if (png_image_write_to_memory(&png, nullptr, &size, 0, image.rgb.data(), row_bytes, nullptr)) {
    bytes.resize(size);
    if (png_image_write_to_memory(&png, bytes.data(), &size, 0, image.rgb.data(), row_bytes, nullptr)) {
      bytes.resize(size);
      return bytes;
    }
  }
  *error = png.message;
  png_image_free(&png);
  return std::nullopt;
}
}  // namespace

bool WritePng(const std::string& path, const Image& image, std::string* error) {
  const std::optional<std::vector<uint8_t>> bytes = Encode(image, error);
  if (!bytes) return false;
  const std::string reason = platform::host_files::ReplaceWholeFile(path, *bytes);
  if (!reason.empty()) *error = reason;
  return reason.empty();
}

bool WritePngTo(int fd, const Image& image, std::string* error) {
  const std::optional<std::vector<uint8_t>> bytes = Encode(image, error);
  bool written = bytes && platform::host_files::WriteAll(fd, *bytes);
  // After a failed Encode the reason is already in *error, and errno would say nothing about it.
  if (bytes && !written) *error = std::strerror(errno);
  // The close stands first in the condition so that it runs in every case; its failure is reported
  // only when no earlier one was.
  if (::close(fd) != 0 && written) {
    *error = std::strerror(errno);
    written = false;
  }
  return written;
}

std::optional<Image> ReadPng(const std::string& path, std::string* error) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) {
    *error = png.message;
    return std::nullopt;
  }
  png.format = PNG_FORMAT_RGB;
  Image image;
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  // The size follows from png.format, so the format must be set before this.
  image.rgb.resize(PNG_IMAGE_SIZE(png));
  // A row stride of 0 means rows packed without gaps, the layout that Encode expects.
  if (!png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr)) {
    *error = png.message;
    png_image_free(&png);
    return std::nullopt;
  }
  return image;
}

}  // namespace frontends
