// skarnfeld.exe carries its icon, which Explorer, the Start menu and the title bar show,
// and its version, which the file's properties show.
#include <windows.h>
// After windows.h, which they need.
#include <gtest/gtest.h>
#include <shellapi.h>
#include <winver.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// The key names the string table for language 0409, U.S. English, and code page 04B0, Unicode. A
// name missing from it gives an empty string, which fails the comparison in the test.
std::wstring versionValue(const std::vector<char>& info, const wchar_t* name) {
  std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
  void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(info.data(), key.c_str(), &value, &length) || length == 0) return L"";
  // The length counts the closing null: L"skarnfeld.exe" comes back as 14 and is cut to 13. A
  // length of 0 has already returned, so the subtraction cannot wrap.
  return std::wstring(static_cast<const wchar_t*>(value), length - 1);
}

TEST(WindowsProgram, CarriesItsIconAndVersion) {
  std::wstring game = std::filesystem::path(SKARNFELD_GAME).wstring();
  // Index -1 without arrays returns the number of icons and extracts none.
  EXPECT_EQ(ExtractIconExW(game.c_str(), -1, nullptr, nullptr, 0), 1u) << "one icon";
  HICON large = nullptr, small = nullptr;
  EXPECT_GT(ExtractIconExW(game.c_str(), 0, &large, &small, 1), 0u);
  EXPECT_NE(large, nullptr) << "a large view";
  EXPECT_NE(small, nullptr) << "a small view";
  if (large) DestroyIcon(large);
  if (small) DestroyIcon(small);

  DWORD size = GetFileVersionInfoSizeW(game.c_str(), nullptr);
  ASSERT_GT(size, 0u) << "a version resource";
  std::vector<char> info(size);
  ASSERT_TRUE(GetFileVersionInfoW(game.c_str(), 0, size, info.data()));
  EXPECT_EQ(versionValue(info, L"ProductName"), L"Vorhaxa: Skarnfeld");
  // Joined to L"", the version's literal becomes wide.
  EXPECT_EQ(versionValue(info, L"ProductVersion"), L"" SKARNFELD_VERSION);
  EXPECT_EQ(versionValue(info, L"OriginalFilename"), L"skarnfeld.exe");
}

}  // namespace
