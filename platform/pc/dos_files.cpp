#include "platform/pc/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform::pc {

namespace {
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // Folds ASCII letters only, whatever the locale; other bytes must match exactly.
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

uint16_t ErrorFromErrno(int e) {
  switch (e) {
    case ENOENT: return kDosFileNotFound;
    case ENOTDIR: return kDosPathNotFound;
    case EMFILE:
    case ENFILE: return kDosTooManyOpenFiles;
    // Whatever else the host reports, such as EACCES or EISDIR, becomes access denied.
    default: return kDosAccessDenied;
  }
}

bool Refused(std::string_view name) {
  // A NUL is refused too, since the host calls take C strings and would see the name cut short
  // there.
  return name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos ||
         name.find('\\') != std::string_view::npos || name.find(':') != std::string_view::npos ||
         name.find('\0') != std::string_view::npos;
}

// The host path a name stands for in `directory`: its entry whose name matches exactly, else
// case-insensitively, else the name itself.
std::string Entry(const std::string& directory, std::string_view name) {
  // Kept when no entry matches: Create then makes a file of this very name, and Open gets ENOENT
  // from the host.
  std::string found(name);
  if (DIR* dir = opendir(directory.empty() ? "." : directory.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      if (std::string_view(entry->d_name) == name) {
        found = entry->d_name;
        break;
      }
      // The search goes on, because an exact match may still follow. Among several inexact matches
      // the last one listed is taken.
      if (SameIgnoringCase(entry->d_name, name)) found = entry->d_name;
    }
    closedir(dir);
  }
  return directory.empty() ? found : directory + "/" + found;
}
}  // namespace

std::string DosFiles::FindFile(const std::string& directory, std::string_view name) {
  if (Refused(name)) return {};
  std::string path = Entry(directory, name);
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  return path;
}

void DosFiles::SetDirectories(std::string issue, std::string user) {
  issue_directory_ = std::move(issue);
  user_directory_ = std::move(user);
}

void DosFiles::StandIn(std::string_view name, std::vector<uint8_t> bytes) {
  stand_ins_.push_back({std::string(name), std::move(bytes)});
}

const DosFiles::StandInFile* DosFiles::FindStandIn(std::string_view name) const {
  for (const StandInFile& file : stand_ins_)
    if (SameIgnoringCase(file.name, name)) return &file;
  return nullptr;
}

DosResult DosFiles::OpenStandIn(const std::vector<uint8_t>& bytes) {
  // An unnamed temporary file: it is gone from the host once its handle is closed.
  std::FILE* file = std::tmpfile();
  if (!file) return {ErrorFromErrno(errno), 0};
  // The duplicate keeps the unnamed file alive after fclose has closed the stream's own
  // descriptor.
  const int fd = ::fcntl(fileno(file), F_DUPFD_CLOEXEC, 0);
  std::fclose(file);
  if (fd < 0) return {ErrorFromErrno(errno), 0};
  // A short write counts as failure. The rewind makes the program's first read start at byte 0 and
  // not behind the bytes just written.
  if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) || ::lseek(fd, 0, SEEK_SET) != 0) {
    ::close(fd);
    return {kDosAccessDenied, 0};
  }
  return Adopt(fd);
}

bool DosFiles::Deleted(std::string_view name) const {
  for (const std::string& deleted : deleted_)
    if (SameIgnoringCase(deleted, name)) return true;
  return false;
}

DosResult DosFiles::Delete(std::string_view name) {
  if (Refused(name)) return {kDosPathNotFound, 0};
  const std::string path = Entry(user_directory_, name);
  struct stat st {};
  // lstat does not follow a symbolic link, so a link in the user directory is refused as not
  // regular.
  if (lstat(path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode) || ::unlink(path.c_str()) != 0) return {kDosAccessDenied, 0};
  } else if (issue_directory_ == user_directory_ || Deleted(name) || FindFile(issue_directory_, name).empty()) {
    return {kDosFileNotFound, 0};
  }
  // Needed even when a user file was just unlinked: otherwise Open would fall back to the issue
  // directory's file of that name. With a single directory there is nothing to hide.
  if (issue_directory_ != user_directory_ && !Deleted(name)) deleted_.emplace_back(name);
  return {0, 0};
}

DosFiles::~DosFiles() {
  for (int fd : fds_)
    if (fd >= 0) ::close(fd);
}

int* DosFiles::Slot(uint16_t handle) {
  // Handle 5 is slot 0 and handle 19 is slot 14; the standard devices 0 to 4 come out negative and
  // are rejected.
  const int i = handle - kFirstHandle;
  if (i < 0 || i >= kMaxOpen || fds_[i] < 0) return nullptr;
  return &fds_[i];
}

// Takes ownership of `fd`: with the table full it closes it, so callers must not. The lowest free
// slot is used, so the number of a closed handle soon comes back.
DosResult DosFiles::Adopt(int fd) {
  for (int i = 0; i < kMaxOpen; ++i) {
    if (fds_[i] < 0) {
      fds_[i] = fd;
      return {0, static_cast<uint32_t>(i + kFirstHandle)};
    }
  }
  ::close(fd);
  return {kDosTooManyOpenFiles, 0};
}

// Opens a regular file only. O_NONBLOCK keeps open() from waiting for the other end of a
// FIFO (or for a device); what is not a regular file is then refused as DOS refuses a
// directory. The flag does nothing to a regular file's reads and writes.
DosResult DosFiles::OpenRegular(const std::string& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0644);
  if (fd < 0) return {ErrorFromErrno(errno), 0};
  struct stat st {};
  // Examines the open descriptor and not the path, so the file checked is the file used.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return {kDosAccessDenied, 0};
  }
  return Adopt(fd);
}

DosResult DosFiles::Open(std::string_view name, DosOpenMode mode) {
  if (Refused(name)) return {kDosPathNotFound, 0};
  if (const StandInFile* file = FindStandIn(name)) return OpenStandIn(file->bytes);
  std::string path = Entry(user_directory_, name);
  struct stat found {};
  // Only a missing user file leads to the issue directory. Any other failure keeps the user path,
  // and opening it reports the error.
  if (issue_directory_ != user_directory_ && stat(path.c_str(), &found) != 0 && errno == ENOENT) {
    if (Deleted(name)) return {kDosFileNotFound, 0};
    path = Entry(issue_directory_, name);
  }
  return OpenRegular(path, mode == DosOpenMode::kRead ? O_RDONLY : mode == DosOpenMode::kWrite ? O_WRONLY : O_RDWR);
}

DosResult DosFiles::Create(std::string_view name) {
  if (Refused(name)) return {kDosPathNotFound, 0};
  if (FindStandIn(name)) return OpenStandIn({});
  // Ends the hiding that Delete began.
  std::erase_if(deleted_, [&](const std::string& deleted) { return SameIgnoringCase(deleted, name); });
  const std::string path = Entry(user_directory_, name);
  // Checked before O_TRUNC, which would otherwise reach whatever the name stands for.
  struct stat st {};
  // A name that does not exist yet passes, since stat fails for it.
  if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return {kDosAccessDenied, 0};
  return OpenRegular(path, O_RDWR | O_CREAT | O_TRUNC);
}

DosResult DosFiles::Read(uint16_t handle, void* buffer, uint32_t count) {
  int* fd = Slot(handle);
  if (!fd) return {kDosInvalidHandle, 0};
  uint32_t done = 0;
  // The host may return fewer bytes than asked, so the loop runs until the count is met or the
  // file ends. The end of the file is a success with a short count, which the caller must compare.
  while (done < count) {
    const ssize_t n = ::read(*fd, static_cast<char*>(buffer) + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    // The value still tells how many bytes arrived before the error.
    if (n < 0) return {kDosReadFault, done};
    if (n == 0) break;
    done += static_cast<uint32_t>(n);
  }
  return {0, done};
}

DosResult DosFiles::Write(uint16_t handle, const void* buffer, uint32_t count) {
  int* fd = Slot(handle);
  if (!fd) return {kDosInvalidHandle, 0};
  uint32_t done = 0;
  while (done < count) {
    const ssize_t n = ::write(*fd, static_cast<const char*>(buffer) + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // a full disk: DOS reports the short count, not an error
    done += static_cast<uint32_t>(n);
  }
  return {0, done};
}

DosResult DosFiles::Seek(uint16_t handle, int32_t offset, DosSeek from) {
  int* fd = Slot(handle);
  if (!fd) return {kDosInvalidHandle, 0};
  const int whence = from == DosSeek::kFromStart ? SEEK_SET : from == DosSeek::kFromCurrent ? SEEK_CUR : SEEK_END;
  const off_t pos = ::lseek(*fd, offset, whence);
  // The host refuses a position before the start of the file, for example -10 from the start.
  if (pos < 0) return {kDosAccessDenied, 0};
  return {0, static_cast<uint32_t>(pos)};
}

// The slot goes back to -1, so closing the same handle again gives kDosInvalidHandle unless it has
// been reused.
DosResult DosFiles::Close(uint16_t handle) {
  int* fd = Slot(handle);
  if (!fd) return {kDosInvalidHandle, 0};
  ::close(*fd);
  *fd = -1;
  return {0, 0};
}

int DosFiles::open_count() const {
  int n = 0;
  for (int fd : fds_) n += fd >= 0;
  return n;
}

}  // namespace platform::pc
