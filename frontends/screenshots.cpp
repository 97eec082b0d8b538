#include "frontends/screenshots.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "frontends/png_writer.h"
#include "frontends/vga_renderer.h"

namespace frontends {

std::string Screenshots::Take(const platform::Machine& machine) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "molvane2-%Y%m%d-%H%M%S", &local);
  const std::string base = (directory_.empty() ? std::string() : directory_ + "/") + stamp;
  // The name is claimed with O_EXCL before the picture is written into it.
  std::string path;
  int fd = -1;
  for (int n = 1; fd < 0 && n <= 100; ++n) {
    path = base + (n == 1 ? "" : "-" + std::to_string(n)) + ".png";
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    notes_.push_back("cannot write a screenshot as " + path + ": " + std::strerror(errno));
    return "no screenshot saved: " + std::string(std::strerror(errno));
  }
  ::close(fd);
  std::string error;
  if (WritePng(path, RenderScreen(machine), &error)) {
    notes_.push_back("screenshot " + path);
    return "saved " + path.substr(path.rfind('/') + 1);
  }
  ::unlink(path.c_str());
  notes_.push_back("cannot write the screenshot " + path + ": " + error);
  return "no screenshot saved: " + error;
}

}  // namespace frontends
