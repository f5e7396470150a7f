#pragma once
// Files in the game folder, by number: record files and byte files, DOS-style names.
#include <cstdint>
#include <span>
#include <string>

namespace pc {

enum class FileKind { record, byte };
void openFile(const std::string& name, int number, FileKind kind, int recordLength = 1);
void readRecord(int number, std::span<uint8_t> buffer);
void readRecord(int number, int32_t recordNo, std::span<uint8_t> buffer);
void writeRecord(int number, std::span<const uint8_t> buffer);
void writeRecord(int number, int32_t recordNo, std::span<const uint8_t> buffer);
int32_t fileLength(int number);
void closeFiles(int number);
void closeFiles();
void deleteFile(const std::string& name);

}  // namespace pc
