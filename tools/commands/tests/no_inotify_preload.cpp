// A library that the watch's test preloads into molvane2-tool: inotify_init1 fails as it does
// on a system that gives no change events, so that the watch falls back to looking at the
// sources itself.
#include <cerrno>

extern "C" int inotify_init1(int) {
  errno = ENOSYS;
  return -1;
}
