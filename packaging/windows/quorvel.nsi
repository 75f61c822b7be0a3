; Quorvel's Windows setup: the program, our avrdude front beside it (the
; discovery looks next to the program first, and "flash" runs it from there),
; the real avrdude in avrdude\ (where the front looks before PATH) with its
; avrdude.conf, licence and the source it was built from, and the empty
; folder "tools..." opens, in Program Files; a Start-menu entry; an
; uninstaller listed under "Apps" through the Uninstall key.
; Built by the Windows tree (packaging/windows/CMakeLists.txt), which defines
; VERSION; for each architecture (X64, X86) PROGRAM_, AVRDUDE_ (the built
; quorvel.exe and avrdude.exe) and REAL_AVRDUDE_ (the folder of the real
; avrdude); ICON (the program's icon, which the setup and the uninstaller
; show too) and OUTFILE. "/S" installs and uninstalls without a window.
; Neither replaces nor removes anything while the installed quorvel.exe runs
; (Windows keeps a running program's file): that would leave the old program
; beside new files, or a program with nothing left to remove it. With a
; window they ask to close Quorvel and try again; silent, or cancelled, they
; change nothing, say why on the standard error and end with status 2.

Unicode true
; A 32-bit setup, which starts on 32-bit and 64-bit Windows alike, and
; installs the programs that fit: on 64-bit Windows the 64-bit ones, into the
; 64-bit Program Files, their key in the registry's 64-bit view.
Target x86-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true
RequestExecutionLevel admin

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quorvel"
!define UNINSTALLER "uninstall.exe"

Name "Quorvel"
OutFile "${OUTFILE}"
; No InstallDir: .onInit chooses the folder once the registry view is set.

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1031 "ProductName" "Quorvel"
VIAddVersionKey /LANG=1031 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1031 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1031 "FileDescription" "Quorvel-Setup"
VIAddVersionKey /LANG=1031 "CompanyName" "Quorvel"
VIAddVersionKey /LANG=1031 "LegalCopyright" "Quorvel"

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "x64.nsh"
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
; No "start Quorvel now" on the last page: started by the setup, the program
; would run as the administrator, with the administrator's registry (and its
; AVR Studio project) in place of the user's.
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
; The program speaks German only; so does its setup.
!insertmacro MUI_LANGUAGE "German"

LangString ShortcutDescription ${LANG_GERMAN} \
  "Serielles Terminal und avrdude-Flash-Starter für ATmega2560-Boards"
LangString ToolsKept ${LANG_GERMAN} \
  "Der Ordner tools mit Ihren eigenen Dateien bleibt erhalten:"
LangString QuorvelRunning ${LANG_GERMAN} \
  "Quorvel läuft noch ($INSTDIR\quorvel.exe).$\r$\n$\r$\nBitte Quorvel beenden und dann »Wiederholen« wählen."
; On the standard error in ASCII, which reads the same in every console.
!define RUNNING_LINE "Quorvel laeuft noch: bitte Quorvel beenden und erneut versuchen"
!define RUNNING_STATUS 2

; Whether the installed quorvel.exe runs: its file cannot be opened for
; writing then.
!macro QuorvelRuns RESULT
  StrCpy ${RESULT} 0
  IfFileExists "$INSTDIR\quorvel.exe" 0 +6
    ClearErrors
    FileOpen $R9 "$INSTDIR\quorvel.exe" a
    IfErrors 0 +2
      StrCpy ${RESULT} 1
    IfErrors +2 0
      FileClose $R9
!macroend

; Goes on once the installed Quorvel does not run (asking, with a window);
; silent or cancelled, it ends the setup with nothing changed.
!macro WaitForQuorvelToEnd UN
Function ${UN}WaitForQuorvelToEnd
  check:
    !insertmacro QuorvelRuns $R8
    StrCmp $R8 0 done
    IfSilent refuse
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(QuorvelRunning)" IDRETRY check
  refuse:
    System::Call 'kernel32::GetStdHandle(i -12) p.r0'
    StrCpy $R7 "${RUNNING_LINE}$\r$\n"
    StrLen $R6 $R7
    System::Call 'kernel32::WriteFile(p r0, m r17, i r16, *i .r1, p 0)'
    SetErrorLevel ${RUNNING_STATUS}
    Quit
  done:
FunctionEnd
!macroend
!insertmacro WaitForQuorvelToEnd ""
!insertmacro WaitForQuorvelToEnd "un."

; A 32-bit program sees the registry's 32-bit view unless it asks for the
; other one; the 64-bit program's key belongs in the 64-bit view.
!macro NativeRegistryView
  ${If} ${RunningX64}
    SetRegView 64
  ${EndIf}
!macroend

; Quorvel running is asked about before the first page, and again before the
; files are written (the directory page may have named another folder).
Function .onInit
  !insertmacro NativeRegistryView
  ; /D= has set the folder already; else a second setup goes where the first
  ; one went, a first one into the Program Files of the Windows it runs on.
  ${If} $INSTDIR == ""
    ReadRegStr $INSTDIR HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${EndIf}
  ${If} $INSTDIR == ""
    ${If} ${RunningX64}
      StrCpy $INSTDIR "$PROGRAMFILES64\Quorvel"
    ${Else}
      StrCpy $INSTDIR "$PROGRAMFILES\Quorvel"
    ${EndIf}
  ${EndIf}
  Call WaitForQuorvelToEnd
FunctionEnd

Function un.onInit
  !insertmacro NativeRegistryView
  Call un.WaitForQuorvelToEnd
FunctionEnd

; The programs of one architecture (X64 or X86), the real avrdude whole: the
; front runs avrdude\avrdude.exe, which finds its avrdude.conf beside itself.
!macro InstallPrograms ARCH
  File "/oname=quorvel.exe" "${PROGRAM_${ARCH}}"
  File "/oname=avrdude.exe" "${AVRDUDE_${ARCH}}"
  RMDir /r "$INSTDIR\avrdude"
  SetOutPath "$INSTDIR\avrdude"
  File /r "${REAL_AVRDUDE_${ARCH}}\*.*"
  SetOutPath "$INSTDIR"
!macroend

Section
  Call WaitForQuorvelToEnd
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  ${If} ${RunningX64}
    !insertmacro InstallPrograms X64
  ${Else}
    !insertmacro InstallPrograms X86
  ${EndIf}
  ; For the user's own tools; "tools..." opens it.
  CreateDirectory "$INSTDIR\tools"
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"

  ; The shortcut starts the program in its own folder (the output path).
  CreateShortcut "$SMPROGRAMS\Quorvel.lnk" "$INSTDIR\quorvel.exe" "" \
    "$INSTDIR\quorvel.exe" 0 SW_SHOWNORMAL "" "$(ShortcutDescription)"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Quorvel"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Quorvel"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\quorvel.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  Call un.WaitForQuorvelToEnd
  SetShellVarContext all
  Delete "$SMPROGRAMS\Quorvel.lnk"
  Delete "$INSTDIR\quorvel.exe"
  Delete "$INSTDIR\avrdude.exe"
  ; Ours alone: nobody keeps files of his own in it.
  RMDir /r "$INSTDIR\avrdude"
  Delete "$INSTDIR\${UNINSTALLER}"
  ; Only an empty tools folder goes: what the user put there stays, and so
  ; does the program's folder around it.
  RMDir "$INSTDIR\tools"
  IfFileExists "$INSTDIR\tools\*.*" 0 +2
    DetailPrint "$(ToolsKept) $INSTDIR\tools"
  RMDir "$INSTDIR"
  ; Last, so that the key stays listed until everything else is done.
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
