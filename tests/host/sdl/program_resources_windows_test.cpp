// skarnfeld.exe carries its icon, which Explorer, the Start menu and the title bar show,
// its version, which the file's properties show, and its manifest, which Windows reads as
// it starts the game.
#include <windows.h>
// After windows.h, which they need.
#include <gtest/gtest.h>
#include <shellapi.h>
#include <winver.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The resource ids of winuser.h in their wide forms: the manifest Windows reads as it
// starts a program (CREATEPROCESS_MANIFEST_RESOURCE_ID) and its type (RT_MANIFEST).
const wchar_t* const manifestId = MAKEINTRESOURCEW(1);
const wchar_t* const manifestType = MAKEINTRESOURCEW(24);

std::wstring gamePath() {
  return std::filesystem::path(SKARNFELD_GAME).wstring();
}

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
  std::wstring game = gamePath();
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
  EXPECT_EQ(versionValue(info, L"ProductVersion"), L"" SKARNFELD_VERSION);
  EXPECT_EQ(versionValue(info, L"OriginalFilename"), L"skarnfeld.exe");
}

// A setting of the .exe's manifest as Windows's own reader of manifests finds it, the
// one the loader uses; empty: none.
std::wstring manifestSetting(const wchar_t* schema, const wchar_t* name) {
  std::wstring path = gamePath();
  ACTCTXW request{};
  request.cbSize = sizeof(request);
  request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
  request.lpSource = path.c_str();
  request.lpResourceName = manifestId;
  HANDLE context = CreateActCtxW(&request);
  if (context == INVALID_HANDLE_VALUE) return L"";
  wchar_t value[128] = L"";
  SIZE_T written = 0;
  if (!QueryActCtxSettingsW(0, context, schema, name, value, std::size(value), &written))
    value[0] = 0;
  ReleaseActCtx(context);
  return value;
}

// At 125-200 % scaling Windows would stretch and blur the picture of a program that does
// not say it draws at the display's own pixels.
TEST(WindowsProgram, DeclaresItDrawsAtEachDisplaysPixels) {
  HMODULE module = LoadLibraryExW(gamePath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(module, nullptr);
  HRSRC found = FindResourceW(module, manifestId, manifestType);
  ASSERT_NE(found, nullptr) << "a manifest, id 1";
  std::string manifest(static_cast<const char*>(LockResource(LoadResource(module, found))),
                       SizeofResource(module, found));
  FreeLibrary(module);
  EXPECT_NE(manifest.find("requestedExecutionLevel level=\"asInvoker\""), std::string::npos);

  EXPECT_EQ(
      manifestSetting(L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"dpiAwareness"),
      L"PerMonitorV2, PerMonitor");
  EXPECT_EQ(manifestSetting(L"http://schemas.microsoft.com/SMI/2005/WindowsSettings", L"dpiAware"),
            L"true/pm")
      << "for Windows before 10";
}

}  // namespace
