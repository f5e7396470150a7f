#pragma once
// The runner's war records: the identity of the world in the game's folder, and a record
// written whole or read and checked against that world.
#include <filesystem>
#include <stdexcept>
#include <string>

#include "protocol/war_record.h"

struct RecordError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The SHA-256 of each city file of the folder; throws RecordError naming one unreadable.
std::array<std::string, 3> worldOf(const std::filesystem::path& folder);

// Writes the record to a fresh file beside FILE and renames it over FILE.
void writeWarRecord(const std::filesystem::path& file, const protocol::WarRecord& record);

// The record of FILE; throws RecordError with the decoder's reason, or naming the first
// city file of the folder that is not the record's.
protocol::WarRecord readWarRecord(const std::filesystem::path& file,
                                  const std::filesystem::path& folder);
