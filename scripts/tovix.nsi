; The Windows installer of Tovix. Built by scripts/package:
;   makensis -DBIN=<folder with tovix.exe> -DOUT=<installer to write> scripts/tovix.nsi
; Silent install: Setup.exe /S, with /ASSOC to make Tovix open its picture formats.
; Silent uninstall: uninstall.exe /S, with /REMOVESETTINGS to delete the settings file too.
Unicode true
Target amd64-unicode
!include LogicLib.nsh
!include FileFunc.nsh
!include x64.nsh

Name "Tovix"
OutFile "${OUT}"
InstallDir "$PROGRAMFILES64\Tovix"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
; The program's own icon (makensis works in the folder of this script).
Icon "../src/resources/gfx/tovix.ico"
UninstallIcon "../src/resources/gfx/tovix.ico"

!define UNINST_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tovix"
!define PROGID "Tovix.Picture"
; The formats the program and its shipped plug-ins open.
!define EXTENSIONS "bmp dib rle ppm q0 rgb png jpg jpeg jpe jfif gif tga psd hdr pic webp zip lzh lha 7z rar"

Page components
Page directory
Page instfiles
UninstPage uninstConfirm
PageEx un.components
  Caption ": Uninstall Options"
  ComponentText "Tovix will be removed from your computer. Your settings stay for a later install unless you tick the box below."
PageExEnd
UninstPage instfiles

Section "Tovix (required)" SecProgram
  SectionIn RO
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File "${BIN}/tovix.exe"
  File "${BIN}/tovixutl.dll"
  File "${BIN}/*.plg"
  File "${BIN}/Tovix.chm"
  SetOutPath "$INSTDIR\licenses"
  File "${BIN}/licenses/*.txt"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Tovix.lnk" "$INSTDIR\tovix.exe" "" "$INSTDIR\tovix.exe" 0
  WriteRegStr HKLM "${UNINST_KEY}" "DisplayName" "Tovix"
  WriteRegStr HKLM "${UNINST_KEY}" "DisplayIcon" "$INSTDIR\tovix.exe"
  WriteRegStr HKLM "${UNINST_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINST_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINST_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINST_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINST_KEY}" "NoRepair" 1
SectionEnd

; Off unless chosen: Tovix becomes the program that opens these files. A second start hands
; the file to the running Tovix.
Section /o "Open picture files with Tovix" SecAssoc
  WriteRegStr HKLM "Software\Classes\${PROGID}" "" "Picture"
  WriteRegStr HKLM "Software\Classes\${PROGID}\DefaultIcon" "" "$INSTDIR\tovix.exe,0"
  WriteRegStr HKLM "Software\Classes\${PROGID}\shell\open\command" "" '"$INSTDIR\tovix.exe" "%1"'
  StrCpy $0 "${EXTENSIONS}"
  ${Do}
    Call NextWord
    ${If} $1 == ""
      ${Break}
    ${EndIf}
    ; What opened the format before is kept, to be put back on uninstall.
    ReadRegStr $2 HKLM "Software\Classes\.$1" ""
    ${If} $2 != ""
    ${AndIf} $2 != "${PROGID}"
      WriteRegStr HKLM "Software\Classes\.$1" "Tovix.Previous" $2
    ${EndIf}
    WriteRegStr HKLM "Software\Classes\.$1" "" "${PROGID}"
    WriteRegStr HKLM "Software\Classes\.$1\OpenWithProgids" "${PROGID}" ""
  ${Loop}
  WriteRegDWORD HKLM "${UNINST_KEY}" "Associations" 1
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

; $0: a space-separated list; takes its first word into $1 (empty when none is left).
!macro NEXTWORD un
Function ${un}NextWord
  StrCpy $1 ""
  loop:
    StrCpy $2 $0 1
    StrCpy $0 $0 "" 1
    ${If} $2 == " "
    ${OrIf} $2 == ""
      ${If} $1 != ""
      ${OrIf} $2 == ""
        Return
      ${EndIf}
      Goto loop
    ${EndIf}
    StrCpy $1 "$1$2"
    Goto loop
FunctionEnd
!macroend
!insertmacro NEXTWORD ""
!insertmacro NEXTWORD "un."

Function .onInit
  SetRegView 64
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/ASSOC" $R1
  ${IfNot} ${Errors}
    SectionSetFlags ${SecAssoc} ${SF_SELECTED}
  ${EndIf}
FunctionEnd

; Removes what the installer wrote. The settings file belongs to the user and stays unless the
; next section is chosen.
Section "un.Tovix" SecUnProgram
  SectionIn RO
  SetShellVarContext all
  Delete "$INSTDIR\tovix.exe"
  Delete "$INSTDIR\tovixutl.dll"
  Delete "$INSTDIR\*.plg"
  Delete "$INSTDIR\Tovix.chm"
  Delete "$INSTDIR\licenses\*.txt"
  RMDir "$INSTDIR\licenses"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Tovix.lnk"
  StrCpy $0 "${EXTENSIONS}"
  ${Do}
    Call un.NextWord
    ${If} $1 == ""
      ${Break}
    ${EndIf}
    DeleteRegValue HKLM "Software\Classes\.$1\OpenWithProgids" "${PROGID}"
    DeleteRegKey /ifempty HKLM "Software\Classes\.$1\OpenWithProgids"
    ReadRegStr $2 HKLM "Software\Classes\.$1" ""
    ${If} $2 == "${PROGID}"
      ReadRegStr $3 HKLM "Software\Classes\.$1" "Tovix.Previous"
      ${If} $3 != ""
        WriteRegStr HKLM "Software\Classes\.$1" "" $3
      ${Else}
        DeleteRegValue HKLM "Software\Classes\.$1" ""
      ${EndIf}
    ${EndIf}
    DeleteRegValue HKLM "Software\Classes\.$1" "Tovix.Previous"
    DeleteRegKey /ifempty HKLM "Software\Classes\.$1"
  ${Loop}
  DeleteRegKey HKLM "Software\Classes\${PROGID}"
  DeleteRegKey HKLM "${UNINST_KEY}"
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

; Off unless chosen (or /REMOVESETTINGS): the settings file, wherever the program keeps it (the
; Windows folder, or the user's application data when that could not be written).
Section /o "un.Remove my settings (Tovix.ini)" SecSettings
  Delete "$WINDIR\Tovix.ini"
  SetShellVarContext current
  Delete "$APPDATA\Tovix.ini"
SectionEnd

Function un.onInit
  SetRegView 64
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/REMOVESETTINGS" $R1
  ${IfNot} ${Errors}
    SectionSetFlags ${SecSettings} ${SF_SELECTED}
  ${EndIf}
FunctionEnd
