#include "platform/pc/dos_files_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

namespace platform::pc {

namespace {
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

std::string Lowered(std::string_view name) {
  std::string lowered(name);
  for (char& c : lowered) c = Lower(c);
  return lowered;
}

int64_t Ns(const timespec& t) { return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; }

// A file system stamps a change with a coarse clock (a few milliseconds). A listing taken in
// the same tick as the directory's last change could miss a file added in that tick under the
// same stamp, so only a listing taken well after the last change is kept.
constexpr int64_t kSettledNs = 100'000'000;

// The whole listing: the first entry in byte order that matches `lowered` ignoring case.
std::string Scan(const std::string& directory, const std::string& lowered, int* error) {
  DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
  if (!dir) {
    *error = errno;
    return {};
  }
  std::string found;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    if ((found.empty() || name < found) && SameDosName(name, lowered)) found = name;
  }
  closedir(dir);
  return found;
}
}  // namespace

bool SameDosName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

bool IsRefusedDosName(std::string_view name) {
  return name.empty() || name == "." || name == ".." ||
         name.find_first_of(std::string_view("/\\:\0", 4)) != std::string_view::npos;
}

std::string DosNames::Find(const std::string& directory, std::string_view name, int* listing_error) {
  int error = 0;
  if (listing_error) *listing_error = 0;
  const std::string prefix = directory.empty() ? "" : directory + "/";
  struct stat st {};
  if (lstat((prefix + std::string(name)).c_str(), &st) == 0) return std::string(name);

  if (stat(directory.empty() ? "." : directory.c_str(), &st) != 0) {
    if (listing_error) *listing_error = errno;
    return {};
  }
  const Stamp stamp{st.st_dev, st.st_ino, Ns(st.st_mtim), Ns(st.st_ctim)};
  Listing& listing = listings_[directory];
  if (listing.stamp != stamp) listing = Listing{stamp, {}};
  const std::string lowered = Lowered(name);
  if (const auto known = listing.found.find(lowered); known != listing.found.end()) {
    if (known->second.empty() || lstat((prefix + known->second).c_str(), &st) == 0) return known->second;
    listing.found.erase(known);
  }

  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::string found = Scan(directory, lowered, &error);
  if (listing_error) *listing_error = error;
  const bool settled = std::max(stamp.modified_ns, stamp.changed_ns) + kSettledNs < Ns(now);
  if (!error && settled) listing.found[lowered] = found;
  return found;
}

}  // namespace platform::pc
