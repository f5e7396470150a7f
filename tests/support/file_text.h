#pragma once
// The whole of a file as bytes in a string; empty when it cannot be read.
#include <filesystem>
#include <string>

std::string fileText(const std::filesystem::path& path);
