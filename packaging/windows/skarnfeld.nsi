; The installer of the Windows edition, made by the target windows_installer:
;   makensis -DVERSION=1.1.0 -DSTAGE=folder -DLISTS=folder -DOUTFILE=setup.exe
;            [-DICON=file.ico] skarnfeld.nsi
; LISTS holds install-files.nsh and uninstall-files.nsh (file_lists.cmake). It installs
; the staged folder for all users, with a Start menu entry, a desktop shortcut unless the
; player unticks it, an entry in the list of installed programs and the handler of
; skarnfeld: links (HKLM\Software\Classes\skarnfeld). The uninstaller
; removes what was installed and nothing else: the player's folder (%APPDATA%\skarnfeld,
; the Top 10 and the settings) stays. Silent: setup.exe /S [/D=folder], and uninstall.exe /S.
; A 64-bit installer, for a 64-bit game.
Target amd64-unicode
!include "MUI2.nsh"
!include "FileFunc.nsh"

!define PRODUCT "Vorhaxa: Skarnfeld"
!define SHORTCUT "Vorhaxa Skarnfeld"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\skarnfeld"
!define LINK_KEY "Software\Classes\skarnfeld"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Skarnfeld"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
!ifdef ICON
  !define MUI_ICON "${ICON}"
  !define MUI_UNICON "${ICON}"
!endif

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!define MUI_COMPONENTSPAGE_NODESC
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_FUNCTION RunAsThePlayer
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${PRODUCT} installer"
VIAddVersionKey "LegalCopyright" "The Skarnfeld team, GPL-3.0-or-later"

Section "Vorhaxa: Skarnfeld"
  SectionIn RO
  SetShellVarContext all
  !include "${LISTS}\install-files.nsh"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ; The shortcut starts in the program's folder, which holds no game files itself, so
  ; the game plays in the player's own folder.
  CreateShortcut "$SMPROGRAMS\${SHORTCUT}.lnk" "$INSTDIR\skarnfeld.exe" "" \
    "$INSTDIR\skarnfeld.exe" 0
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "The Skarnfeld team"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\skarnfeld.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  ; The project has no web address yet: the help is the read-me that comes with the game.
  WriteRegStr HKLM "${UNINSTALL_KEY}" "HelpLink" "$INSTDIR\README.txt"
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ; The size the installed programs show, in KiB, of what now lies in the folder.
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
  ; A skarnfeld: link opened anywhere starts the game with the link, which joins its room.
  WriteRegStr HKLM "${LINK_KEY}" "" "URL:Vorhaxa: Skarnfeld room"
  WriteRegStr HKLM "${LINK_KEY}" "URL Protocol" ""
  WriteRegStr HKLM "${LINK_KEY}\DefaultIcon" "" '"$INSTDIR\skarnfeld.exe",0'
  WriteRegStr HKLM "${LINK_KEY}\shell\open\command" "" '"$INSTDIR\skarnfeld.exe" "%1"'
SectionEnd

Section "A shortcut on the desktop"
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  CreateShortcut "$DESKTOP\${SHORTCUT}.lnk" "$INSTDIR\skarnfeld.exe" "" \
    "$INSTDIR\skarnfeld.exe" 0
SectionEnd

; The finish page's "Run" asks Explorer, which runs as the player, to start the game, so
; that it does not run as the administrator the installer runs as: its first game and
; the files it makes belong to the player.
Function RunAsThePlayer
  Exec '"$WINDIR\explorer.exe" "$INSTDIR\skarnfeld.exe"'
FunctionEnd

; Only the installed files go, by name, so that nothing else in the folder is lost.
Section "Uninstall"
  SetShellVarContext all
  Delete "$SMPROGRAMS\${SHORTCUT}.lnk"
  Delete "$DESKTOP\${SHORTCUT}.lnk"
  !include "${LISTS}\uninstall-files.nsh"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegKey HKLM "${LINK_KEY}"
SectionEnd
