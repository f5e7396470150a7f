#pragma once
// UTF-8, the host's text, to and from the UTF-16 of Windows's own calls.
#include <string>

std::wstring wideFromUtf8(const std::string& text);
std::string utf8FromWide(const std::wstring& text);
