// The zip archive's records around zlib's raw deflate streams.
#include "tools/commands/zip_archive.h"

#include <zlib.h>

#include <cstdint>

namespace tools {
namespace {

// Takes 32 bits but writes only the low 16, low byte first, as zip fields are stored.
void Put16(std::string& out, uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8 & 0xFF);
}
void Put32(std::string& out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

// A raw deflate stream (no zlib header), as a zip's method 8 holds it.
std::string Deflated(const std::string& bytes) {
  z_stream stream{};
  // The negative window size asks zlib for a raw stream with a 32 KiB window, without its header
  // and checksum; the zip records carry the CRC instead.
  deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
  // deflateBound gives the largest size the result can have, so one call with Z_FINISH is enough
  // and no output loop is needed.
  std::string out(deflateBound(&stream, bytes.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  // Cuts the buffer from that upper bound to the bytes really produced; this length becomes the
  // packed size in the records.
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

}  // namespace

// Fills two strings side by side: `archive` gets each file's local record and data, `directory`
// the matching central entry. The directory can only be appended after the last file, and the end
// record then says where it starts.
std::string ZipArchive(const std::vector<ArchivedFile>& files, uint16_t dos_date, uint16_t dos_time) {
  constexpr uint32_t kLocal = 0x04034b50, kCentral = 0x02014b50, kEnd = 0x06054b50;
  constexpr uint16_t kVersion = 20, kDeflate = 8;
  std::string archive, directory;
  for (const ArchivedFile& file : files) {
    // The CRC is taken over the original bytes, not the deflated ones, because a reader checks it
    // after unpacking.
    const uint32_t crc = static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(file.bytes.data()), static_cast<uInt>(file.bytes.size())));
    const std::string packed = Deflated(file.bytes);
    // Must be read before the local record is appended, as the directory points to the record's
    // first byte. A first file with a 5-byte name and 10 packed bytes takes 30 + 5 + 10, so the
    // second starts at 45.
    const uint32_t offset = static_cast<uint32_t>(archive.size());
    // The fields both records share: version, flags, method, time, date, CRC, sizes, name.
    std::string common;
    Put16(common, kVersion);
    Put16(common, 0);
    Put16(common, kDeflate);
    Put16(common, dos_time);
    Put16(common, dos_date);
    Put32(common, crc);
    Put32(common, static_cast<uint32_t>(packed.size()));
    Put32(common, static_cast<uint32_t>(file.bytes.size()));
    // Only the name's length belongs to the shared fields. The name itself follows directly in the
    // local record, but comes after further fields in the directory.
    Put16(common, static_cast<uint32_t>(file.name.size()));
    Put16(common, 0);  // no extra field
    Put32(archive, kLocal);
    archive += common + file.name + packed;
    Put32(directory, kCentral);
    Put16(directory, kVersion);  // made by
    directory += common;
    Put16(directory, 0);  // no comment
    Put16(directory, 0);  // disk 0
    Put16(directory, 0);  // internal attributes
    Put32(directory, 0);  // external attributes
    Put32(directory, offset);
    directory += file.name;
  }
  // Taken before the directory is appended, so it is the offset of the first central entry.
  const uint32_t directory_at = static_cast<uint32_t>(archive.size());
  archive += directory;
  Put32(archive, kEnd);
  // Two disk numbers, this one and the one where the directory starts, both 0 for an archive in
  // one piece.
  Put16(archive, 0);
  Put16(archive, 0);
  // The count is written twice, for the entries on this disk and for those in total.
  Put16(archive, static_cast<uint32_t>(files.size()));
  Put16(archive, static_cast<uint32_t>(files.size()));
  Put32(archive, static_cast<uint32_t>(directory.size()));
  Put32(archive, directory_at);
  // The length of the archive's comment; with none, the end record is the last 22 bytes.
  Put16(archive, 0);
  return archive;
}

}  // namespace tools
