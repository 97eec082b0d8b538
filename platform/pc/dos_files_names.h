// DOS names in a host directory: the entry a name stands for, matched case-insensitively as
// DOS matches names. The exact name is tried first; only when no entry has it is the
// directory listed, and what the listing gave is kept while the directory stays unchanged,
// so that a lookup in a directory of many files costs what it costs in a small one.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace platform::pc {

// A name that cannot stand for a file of one directory: empty, "." or "..", or with a path,
// a drive or a NUL in it.
bool IsRefusedDosName(std::string_view name);

// Two names that DOS takes for the same: equal but for the case of the letters A to Z.
bool SameDosName(std::string_view a, std::string_view b);

class DosNames {
 public:
  // The entry of `directory` ("" is the current one) that `name` stands for: the name itself
  // when an entry of exactly that name exists, else the first entry in byte order that
  // matches it ignoring case; empty when there is none. When the directory cannot be listed,
  // `listing_error` (if given) gets the reason as an errno value; else it gets 0.
  std::string Find(const std::string& directory, std::string_view name, int* listing_error = nullptr);

 private:
  // What identifies one state of a directory: a file added, removed or renamed changes it.
  struct Stamp {
    uint64_t device = 0, inode = 0;
    int64_t modified_ns = 0, changed_ns = 0;
    bool operator==(const Stamp&) const = default;
  };
  struct Listing {
    Stamp stamp;
    std::map<std::string, std::string> found;  // lower-case name -> its entry ("" when none)
  };
  std::map<std::string, Listing> listings_;  // by directory
};

}  // namespace platform::pc
