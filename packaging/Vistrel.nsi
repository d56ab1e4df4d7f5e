; Per-user installer for Vistrel: no administrator rights, everything below the user's profile.
; Built on Linux with makensis; VERSION, STAGE (folder with the files) and OUTFILE come from
; scripts/make-dist.sh.
; A 64-bit installer for 64-bit programs (and the only kind the test prefix can run).
Target amd64-unicode
SetCompressor /SOLID lzma
SetDateSave off
RequestExecutionLevel user
ManifestSupportedOS all
; Drawn at the screen's scale, not stretched blurry by Windows at 150 %.
ManifestDPIAware true

!include "MUI2.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vistrel"

Name "Vistrel ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Vistrel"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "Vistrel ${VERSION}"
VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=1031 "ProductName" "Vistrel"
VIAddVersionKey /LANG=1031 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1031 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1031 "FileDescription" "Vistrel ${VERSION} - Installation"
VIAddVersionKey /LANG=1031 "LegalCopyright" "Copyright (c) 2026 the Vistrel developers"

!define MUI_ICON "${STAGE}\Vistrel.ico"
!define MUI_UNICON "${STAGE}\Vistrel.ico"
!define MUI_FINISHPAGE_RUN "$INSTDIR\Vistrel.exe"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "German"

Section "Vistrel"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File "${STAGE}\Vistrel.exe"
  File "${STAGE}\Vistrel_Launch.exe"
  File "${STAGE}\LIESMICH.txt"
  File "${STAGE}\THIRD-PARTY-NOTICES.txt"
  WriteUninstaller "$INSTDIR\Deinstallieren.exe"
  CreateShortcut "$SMPROGRAMS\Vistrel.lnk" "$INSTDIR\Vistrel.exe" "" "$INSTDIR\Vistrel.exe" 0 \
    SW_SHOWNORMAL "" "Themes nach Zeitplan wechseln"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Vistrel"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Vistrel"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Vistrel.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Deinstallieren.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Deinstallieren.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  ; First the autostart shortcut, so that no launcher runs at the next sign-in.
  Delete "$SMSTARTUP\Vistrel_Launch.lnk"
  Delete "$SMPROGRAMS\Vistrel.lnk"
  Delete "$INSTDIR\Vistrel.exe"
  Delete "$INSTDIR\Vistrel_Launch.exe"
  Delete "$INSTDIR\LIESMICH.txt"
  Delete "$INSTDIR\THIRD-PARTY-NOTICES.txt"
  Delete "$INSTDIR\Deinstallieren.exe"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"

  ; The settings live in %APPDATA%\Vistrel, on Windows XP beside the programs. They are the
  ; user's theme list: ask before deleting them; a silent uninstall keeps them.
  IfFileExists "$APPDATA\Vistrel\*.*" ask 0
  IfFileExists "$INSTDIR\Vistrel.ini" ask keep
  ask:
  MessageBox MB_YESNO|MB_ICONQUESTION "Sollen auch Ihre Vistrel-Einstellungen (die Liste der Themes) gelöscht werden?" /SD IDNO IDNO keep
  RMDir /r "$APPDATA\Vistrel"
  Delete "$INSTDIR\Vistrel.ini"
  keep:
  RMDir "$INSTDIR"
SectionEnd
