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
!include "LogicLib.nsh"
!include "FileFunc.nsh"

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

; A program file that cannot be written stops the installation: skipping it would leave an old
; program among new files and still report success.
AllowSkipFiles off

; Windows refuses to open a running program's file for writing, and to delete it: a running
; Vistrel.exe or Vistrel_Launch.exe can be neither replaced nor removed. Adds the file's name
; to RESULT when it is busy.
!macro NoteBusyProgram RESULT NAME
  ${If} ${FileExists} "$INSTDIR\${NAME}"
    ClearErrors
    FileOpen $R9 "$INSTDIR\${NAME}" a
    ${If} ${Errors}
      ${If} ${RESULT} == ""
        StrCpy ${RESULT} "${NAME}"
      ${Else}
        StrCpy ${RESULT} "${RESULT} und ${NAME}"
      ${EndIf}
    ${Else}
      FileClose $R9
    ${EndIf}
  ${EndIf}
!macroend

; Before anything is touched: while a program runs, the user may close it and try again, or
; cancel, which leaves the installed version whole. A silent run cancels, with exit code 3.
!macro WaitUntilProgramsClosed UN ACTION ENDING
Function ${UN}WaitUntilProgramsClosed
  Push $R0
  Push $R9
  retry:
  StrCpy $R0 ""
  !insertmacro NoteBusyProgram $R0 "Vistrel.exe"
  !insertmacro NoteBusyProgram $R0 "Vistrel_Launch.exe"
  ${If} $R0 != ""
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "Vistrel kann nicht ${ACTION} werden, solange $R0 läuft.$\r$\n$\r$\nBitte schließen Sie $R0 und wählen Sie dann „Wiederholen“. ${ENDING}" /SD IDCANCEL IDRETRY retry
    SetErrorLevel 3
    Quit
  ${EndIf}
  Pop $R9
  Pop $R0
FunctionEnd
!macroend
!insertmacro WaitUntilProgramsClosed "" "aktualisiert" "Mit „Abbrechen“ endet die Installation, und die installierte Version bleibt unverändert."
!insertmacro WaitUntilProgramsClosed "un." "entfernt" "Mit „Abbrechen“ endet die Deinstallation, und Vistrel bleibt installiert."

Section "Vistrel"
  SetShellVarContext current
  Call WaitUntilProgramsClosed
  SetOutPath "$INSTDIR"
  File "${STAGE}\Vistrel.exe"
  File "${STAGE}\Vistrel_Launch.exe"
  File "${STAGE}\LICENSE.txt"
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
  ; The size that the list of installed programs shows, in KiB.
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  Call un.WaitUntilProgramsClosed
  Delete "$INSTDIR\Vistrel.exe"
  Delete "$INSTDIR\Vistrel_Launch.exe"
  ; Started again in the moment between the test and the deletion: the entry stays, so that
  ; the program can still be removed once it is closed.
  ${If} ${FileExists} "$INSTDIR\Vistrel.exe"
  ${OrIf} ${FileExists} "$INSTDIR\Vistrel_Launch.exe"
    MessageBox MB_OK|MB_ICONSTOP "Vistrel konnte nicht vollständig entfernt werden, weil eines seiner Programme gerade läuft. Bitte schließen Sie es und starten Sie die Deinstallation erneut." /SD IDOK
    SetErrorLevel 3
    Quit
  ${EndIf}
  ; The autostart shortcut only once the launcher is gone: while it stays, the rotation goes on.
  Delete "$SMSTARTUP\Vistrel_Launch.lnk"
  Delete "$SMPROGRAMS\Vistrel.lnk"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\LIESMICH.txt"
  Delete "$INSTDIR\THIRD-PARTY-NOTICES.txt"
  Delete "$INSTDIR\Deinstallieren.exe"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"

  ; The settings live in %APPDATA%\Vistrel, on Windows XP beside the programs. They are the
  ; user's theme list: ask before deleting them; a silent uninstall keeps them.
  IfFileExists "$APPDATA\Vistrel\*.*" ask 0
  IfFileExists "$INSTDIR\Vistrel.ini" ask keep
  ask:
  MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 "Sollen auch Ihre Vistrel-Einstellungen (die Liste der Themes) gelöscht werden?" /SD IDNO IDNO keep
  RMDir /r "$APPDATA\Vistrel"
  Delete "$INSTDIR\Vistrel.ini"
  keep:
  RMDir "$INSTDIR"
SectionEnd
