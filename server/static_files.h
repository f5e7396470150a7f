#pragma once
// The page's files served from a folder: a request's path made safe (no way out of the
// folder, no hidden file) and each file's media type.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The file a request target names under `root`, or nothing when the target is refused
// or names no regular file; "/" and folders name their index.html, and engine.js names
// engine-net.js (the engine with the link to a server) where the folder has one.
std::optional<std::filesystem::path> fileForTarget(const std::filesystem::path& root,
                                                   std::string_view target);

// The media type of a file by its extension.
std::string mediaType(const std::filesystem::path& file);
