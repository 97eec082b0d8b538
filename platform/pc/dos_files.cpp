#include "platform/pc/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace platform::pc {

namespace {
bool Listed(const std::vector<std::string>& names, std::string_view name) {
  return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return SameDosName(n, name); });
}

// Whatever has no closer DOS code becomes access denied. That includes ELOOP, which open() gives
// when O_NOFOLLOW meets a symbolic link.
uint16_t ErrorFromErrno(int e) {
  switch (e) {
    case ENOENT: return kDosFileNotFound;
    case ENOTDIR: return kDosPathNotFound;
    case EMFILE:
    case ENFILE: return kDosTooManyOpenFiles;
    default: return kDosAccessDenied;
  }
}

std::string Joined(const std::string& directory, std::string_view entry) {
  // An empty directory must add no slash, or "/" + entry would name a file in the host's root.
  return directory.empty() ? std::string(entry) : directory + "/" + std::string(entry);
}

}  // namespace

DosFiles::~DosFiles() {
  // A created file that was never closed is dropped, as a program's unfinished file is.
  for (const auto& handle : handles_)
    if (handle && handle->fd >= 0) ::close(handle->fd);
}

void DosFiles::SetDirectories(std::string issue, std::optional<std::string> user, std::vector<std::string> user_files) {
  issue_directory_ = std::move(issue);
  user_directory_ = std::move(user);
  user_files_ = std::move(user_files);
  // The members are set before this call because the callback asks IsUserFile, which reads
  // user_files_.
  if (user_directory_ && !user_files_.empty())
    host_files::RemoveLeftovers(*user_directory_, [&](std::string_view entry) { return IsUserFile(entry); });
}

bool DosFiles::IsUserFile(std::string_view name) const { return Listed(user_files_, name); }

std::optional<std::string> DosFiles::HomeOf(std::string_view name) const {
  // May be none even for a known name; Create keeps that in the Pending, and Close then reports a
  // failed save.
  if (IsUserFile(name)) return user_directory_;
  return issue_directory_;
}

std::string DosFiles::PathIn(const std::string& directory, std::string_view name) {
  const std::string entry = names_.Find(directory, name);
  // With no matching entry the name is used as given, so the open that follows reports the missing
  // file itself.
  return Joined(directory, entry.empty() ? name : std::string_view(entry));
}

void DosFiles::StandIn(std::string_view name, std::vector<uint8_t> bytes) {
  std::erase_if(stand_ins_, [&](const StandInFile& file) { return SameDosName(file.name, name); });
  stand_ins_.push_back({std::string(name), std::move(bytes)});
}

const DosFiles::StandInFile* DosFiles::FindStandIn(std::string_view name) const {
  for (const StandInFile& file : stand_ins_)
    if (SameDosName(file.name, name)) return &file;
  return nullptr;
}

void DosFiles::Hide(std::string_view name) {
  if (!Hidden(name)) hidden_.emplace_back(name);
}

bool DosFiles::Hidden(std::string_view name) const { return Listed(hidden_, name); }

void DosFiles::Unhide(std::string_view name) {
  std::erase_if(hidden_, [&](const std::string& hidden) { return SameDosName(hidden, name); });
}

DosFiles::HostFile DosFiles::Examine(const std::string& directory, std::string_view name) {
  HostFile file;
  if (IsRefusedDosName(name)) {
    file.error = ENOENT;
    return file;
  }
  DosNames names;
  const std::string entry = names.Find(directory, name, &file.listing_error);
  if (entry.empty()) {
    file.error = file.listing_error ? file.listing_error : ENOENT;
    return file;
  }
  file.path = Joined(directory, entry);
  struct stat st {};
  if (stat(file.path.c_str(), &st) != 0) {
    file.error = errno;
    return file;
  }
  file.regular = S_ISREG(st.st_mode);
  // Here `error` is still 0 and `path` is set, so a caller has to look at `regular` as well.
  if (!file.regular) return file;
  // A trial open, since stat succeeds on a file that may not be read. The descriptor is closed at
  // once.
  const int fd = ::open(file.path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    file.error = errno;
    return file;
  }
  ::close(fd);
  return file;
}

// Handle 5 is slot 0 and handle 19 is slot 14; 0 to 4 come out negative and give null, as does a
// closed slot. The pointer leads into handles_ and is good until Close resets the slot.
DosFiles::Handle* DosFiles::Slot(uint16_t handle) {
  const int i = handle - kFirstHandle;
  if (i < 0 || i >= kMaxOpen || !handles_[i]) return nullptr;
  return &*handles_[i];
}

// Takes the lowest free slot and owns the descriptor from here on. Handle has no destructor, so
// with the table full the descriptor is closed by hand or it would leak.
DosResult DosFiles::Adopt(Handle handle) {
  for (int i = 0; i < kMaxOpen; ++i) {
    if (!handles_[i]) {
      handles_[i] = std::move(handle);
      return {0, static_cast<uint32_t>(i + kFirstHandle)};
    }
  }
  if (handle.fd >= 0) ::close(handle.fd);
  return {kDosTooManyOpenFiles, 0};
}

// Opens a regular file only. O_NONBLOCK keeps open() from waiting for the other end of a
// FIFO (or for a device); what is not a regular file is then refused as DOS refuses a
// directory. The flag does nothing to a regular file's reads and writes.
DosResult DosFiles::OpenRegular(const std::string& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return {ErrorFromErrno(errno), 0};
  struct stat st {};
  // Asking the open descriptor rather than the path means the file checked is the one that will be
  // used, even if the name changes hands meanwhile.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return {kDosAccessDenied, 0};
  }
  return Adopt(Handle::OnHost(fd));
}

DosResult DosFiles::Open(std::string_view name, DosOpenMode mode) {
  if (IsRefusedDosName(name)) return {kDosPathNotFound, 0};
  if (const StandInFile* file = FindStandIn(name)) return Adopt(Handle::InMemory(file->bytes));
  if (Hidden(name)) return {kDosFileNotFound, 0};
  std::string path;
  if (IsUserFile(name) && user_directory_) {
    const std::string entry = names_.Find(*user_directory_, name);
    if (!entry.empty()) path = Joined(*user_directory_, entry);
  }
  if (path.empty()) path = PathIn(issue_directory_, name);
  // Writing in place never goes through a symbolic link.
  const int flags = mode == DosOpenMode::kRead ? O_RDONLY
                                               : (mode == DosOpenMode::kWrite ? O_WRONLY : O_RDWR) | O_NOFOLLOW;
  return OpenRegular(path, flags);
}

DosResult DosFiles::Create(std::string_view name) {
  if (IsRefusedDosName(name)) return {kDosPathNotFound, 0};
  if (FindStandIn(name)) return Adopt(Handle{});
  Pending pending{std::string(name), HomeOf(name), std::string(name)};
  if (pending.directory) {
    const std::string entry = names_.Find(*pending.directory, name);
    // The host's own spelling wins: if "sound.cfg" exists and the program creates "SOUND.CFG", the
    // save replaces "sound.cfg" instead of adding a second file.
    if (!entry.empty()) pending.entry = entry;
  }
  Handle handle;
  handle.pending = std::move(pending);
  return Adopt(std::move(handle));
}

DosResult DosFiles::Read(uint16_t handle, void* buffer, uint32_t count) {
  Handle* file = Slot(handle);
  if (!file) return {kDosInvalidHandle, 0};
  if (file->fd < 0) {
    // Seek may leave the position past the end, where the unsigned subtraction would wrap, hence
    // the comparison first. With 10 bytes and position 8, a read of 5 gives 2, and the next gives
    // 0 without an error, which is the end of the file.
    const uint32_t n = file->position < file->bytes.size()
                           ? std::min<uint32_t>(count, static_cast<uint32_t>(file->bytes.size()) - file->position)
                           : 0;
    if (n > 0) std::memcpy(buffer, file->bytes.data() + file->position, n);
    file->position += n;
    return {0, n};
  }
  uint32_t done = 0;
  while (done < count) {
    const ssize_t n = ::read(file->fd, static_cast<char*>(buffer) + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return {kDosReadFault, done};
    if (n == 0) break;
    done += static_cast<uint32_t>(n);
  }
  return {0, done};
}

DosResult DosFiles::Write(uint16_t handle, const void* buffer, uint32_t count) {
  Handle* file = Slot(handle);
  if (!file) return {kDosInvalidHandle, 0};
  if (file->fd < 0) {
    if (count == 0) return {0, 0};
    // A write past the end fills the gap with zeros: 10 bytes at position 100 of a 40-byte buffer
    // make it 110 long, with 40 to 99 zero.
    if (file->bytes.size() < size_t{file->position} + count) file->bytes.resize(size_t{file->position} + count);
    std::memcpy(file->bytes.data() + file->position, buffer, count);
    file->position += count;
    return {0, count};
  }
  uint32_t done = 0;
  while (done < count) {
    const ssize_t n = host_write_(file->fd, static_cast<const char*>(buffer) + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // a full disk: DOS reports the short count, not an error
    done += static_cast<uint32_t>(n);
  }
  return {0, done};
}

DosResult DosFiles::Seek(uint16_t handle, int32_t offset, DosSeek from) {
  Handle* file = Slot(handle);
  if (!file) return {kDosInvalidHandle, 0};
  if (file->fd < 0) {
    const int64_t base = from == DosSeek::kFromStart     ? 0
                         : from == DosSeek::kFromCurrent ? int64_t{file->position}
                                                         : static_cast<int64_t>(file->bytes.size());
    // Worked out in 64 bits so that a result below 0 or above 32 bits is seen before it is stored;
    // a refused seek leaves the position alone. From the end of 10 bytes, offset -4 gives 6.
    const int64_t pos = base + offset;
    if (pos < 0 || pos > UINT32_MAX) return {kDosAccessDenied, 0};
    file->position = static_cast<uint32_t>(pos);
    return {0, file->position};
  }
  const int whence = from == DosSeek::kFromStart ? SEEK_SET : from == DosSeek::kFromCurrent ? SEEK_CUR : SEEK_END;
  const off_t pos = ::lseek(file->fd, offset, whence);
  if (pos < 0) return {kDosAccessDenied, 0};
  return {0, static_cast<uint32_t>(pos)};
}

DosResult DosFiles::Close(uint16_t handle) {
  Handle* file = Slot(handle);
  if (!file) return {kDosInvalidHandle, 0};
  DosResult result;
  if (file->fd >= 0) ::close(file->fd);
  if (file->pending) {
    // This refers into the slot, as `file` does, so the reset has to stay the last step.
    const Pending& pending = *file->pending;
    const std::string reason = pending.directory ? Save(*pending.directory, pending.entry, file->bytes)
                                                 : "there is no directory for it";
    if (!reason.empty()) {
      const std::string path = pending.directory ? Joined(*pending.directory, pending.entry) : "";
      save_failures_.push_back({pending.name, path, reason});
      StandIn(pending.name, file->bytes);  // the run goes on with what the program wrote
      result.error = kDosAccessDenied;
    }
    // Runs after a failed save too. Until this point a hidden name still reads as missing, even
    // while its new file is being written.
    Unhide(pending.name);
  }
  // The slot is freed whether or not the save worked, so closing the handle a second time gives an
  // invalid handle.
  handles_[handle - kFirstHandle].reset();
  return result;
}

std::string DosFiles::Save(const std::string& directory, const std::string& entry,
                           const std::vector<uint8_t>& bytes) const {
  std::error_code made;
  // A directory that already exists is no error here, and the error_code form reports a failure
  // without throwing.
  if (!directory.empty()) std::filesystem::create_directories(directory, made);
  if (made) return made.message();
  return host_files::ReplaceWholeFile(Joined(directory, entry), bytes, host_write_);
}

int DosFiles::open_count() const {
  return static_cast<int>(std::count_if(handles_.begin(), handles_.end(), [](const auto& h) { return h.has_value(); }));
}

}  // namespace platform::pc
