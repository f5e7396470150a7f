#pragma once
// The city files NATO.CTY, WTO.CTY and CITY.CTY, read as the game reads them but
// without any screen, kept as the world at the start of every war.
#include <filesystem>

// Reads the three files of the folder; throws std::runtime_error naming a missing file.
void loadCityFiles(const std::filesystem::path& folder);

// The city table as the files give it: every city whole and not hit.
void restoreCityTable();
