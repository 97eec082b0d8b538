#include "frontends/png_writer.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace frontends {

namespace {
bool HasItsPixels(const Image& image, std::string* error) {
  if (image.width > 0 && image.height > 0 && image.rgb.size() == static_cast<size_t>(image.width) * 3 * image.height)
    return true;
  *error = "the image has no pixels or the wrong size";
  return false;
}
}  // namespace

bool WritePng(const std::string& path, const Image& image, std::string* error) {
  if (!HasItsPixels(image, error)) return false;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    *error = std::strerror(errno);
    return false;
  }
  return WritePngTo(fd, image, error);
}

bool WritePngTo(int fd, const Image& image, std::string* error) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(::fdopen(fd, "wb"), &std::fclose);
  if (!file) {
    *error = std::strerror(errno);
    ::close(fd);
    return false;
  }
  if (!HasItsPixels(image, error)) return false;
  const size_t row_bytes = static_cast<size_t>(image.width) * 3;
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB;
  const bool written =
      png_image_write_to_stdio(&png, file.get(), 0, image.rgb.data(), static_cast<png_int_32>(row_bytes), nullptr) != 0;
  if (!written) {
    *error = png.message;
    png_image_free(&png);
    return false;
  }
  if (std::fclose(file.release()) != 0) {
    *error = std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace frontends
