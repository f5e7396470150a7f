/*
 * Hashes the three city files that make up a world, and writes and reads war records tied to those
 * hashes. A record is handed to the caller only when it decodes and its hashes match the files in
 * the given folder.
 */
#include "host/headless/war_record_file.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "protocol/sha256.h"

namespace {

std::string fileBytes(const std::filesystem::path& path, const char* what) {
  // Binary keeps the bytes as stored; a translated line end would change the hash.
  std::ifstream file(path, std::ios::binary);
  if (!file) throw RecordError(std::string("cannot read ") + what + " " + path.string());
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

}  // namespace

std::array<std::string, 3> worldOf(const std::filesystem::path& folder) {
  std::array<std::string, 3> world;
  for (size_t file = 0; file < world.size(); ++file) {
    world[file] =
        protocol::sha256Hex(fileBytes(folder / protocol::worldFileNames[file], "the city file"));
  }
  return world;
}

void writeWarRecord(const std::filesystem::path& file, const protocol::WarRecord& record) {
  std::filesystem::path fresh = file;
  // "war.rec" is first written as "war.rec.new", so a failed write leaves an existing record as it
  // was.
  fresh += ".new";
  {
    std::ofstream out(fresh, std::ios::binary | std::ios::trunc);
    out << protocol::encodeWarRecord(record);
    // Pushes buffered bytes out while the stream's state can still be checked; the end of the
    // block then closes the file before the rename.
    out.flush();
    if (!out) throw RecordError("cannot write the war record " + fresh.string());
  }
  std::error_code failure;
  std::filesystem::rename(fresh, file, failure);
  if (failure)
    throw RecordError("cannot rename " + fresh.string() + " to " + file.string() + ": " +
                      failure.message());
}

protocol::WarRecord readWarRecord(const std::filesystem::path& file,
                                  const std::filesystem::path& folder) {
  protocol::DecodedWarRecord decoded = protocol::decodeWarRecord(fileBytes(file, "the war record"));
  // The decoder reports failure by an empty record, so this test comes before the hashes are read
  // from it.
  if (!decoded.record) throw RecordError(file.string() + ": " + decoded.error);
  const std::array<std::string, 3> world = worldOf(folder);
  for (size_t city = 0; city < world.size(); ++city) {
    if (world[city] != decoded.record->world[city]) {
      throw RecordError(file.string() + " was fought in another world: its " +
                        protocol::worldFileNames[city] + " is not the one in " + folder.string());
    }
  }
  return *decoded.record;
}
