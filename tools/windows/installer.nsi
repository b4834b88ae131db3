; Tessock for 64-bit Windows: the VST3 bundle into the common VST3 folder, the CLAP (when -DCLAP is
; given) into the common CLAP folder, the Standalone and the renderer into Program Files, a
; Start-menu entry, an uninstaller in Add/Remove Programs.
; makensis -DVERSION=x.y.z -DMAKER=... -DSTAGE=<staged files> -DOUTFILE=<installer.exe> [-DCLAP] installer.nsi
Target amd64-unicode   ; a 64-bit installer: it runs where 64-bit Windows does, and under 64-bit-only Wine
SetCompressor /SOLID lzma
!include "MUI2.nsh"
!include "x64.nsh"

!define PRODUCT "Tessock"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${MAKER} ${PRODUCT}"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${MAKER}\${PRODUCT}"
RequestExecutionLevel admin
BrandingText "${MAKER} ${PRODUCT} ${VERSION}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "CompanyName" "${MAKER}"
VIAddVersionKey "FileDescription" "${PRODUCT} ${VERSION} installer"
VIAddVersionKey "FileVersion" "${VERSION}.0"
VIAddVersionKey "ProductVersion" "${VERSION}.0"
VIAddVersionKey "LegalCopyright" "${MAKER}"

!insertmacro MUI_PAGE_WELCOME
; The GPL asks nothing of those who only use the program: the page informs, it does not ask to agree.
!define MUI_LICENSEPAGE_TEXT_BOTTOM "${PRODUCT} is free software: you may run, share and change it under these terms."
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!insertmacro MUI_PAGE_LICENSE "${STAGE}\licences\Tessock-LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "${PRODUCT} needs 64-bit Windows." /SD IDOK
    Abort
  ${EndIf}
  SetRegView 64
FunctionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

Section "Install"
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File "${STAGE}\Tessock.exe"
  File "${STAGE}\tessock-render.exe"
  File "${STAGE}\README.txt"
  SetOutPath "$INSTDIR\licences"
  File "${STAGE}\licences\*.*"

  ; Hosts look for VST3 bundles here; the bundle goes in whole.
  SetOutPath "$COMMONFILES64\VST3\${PRODUCT}.vst3"
  File /r "${STAGE}\${PRODUCT}.vst3\*.*"
!ifdef CLAP
  ; And CLAP hosts here.
  SetOutPath "$COMMONFILES64\CLAP"
  File "${STAGE}\${PRODUCT}.clap"
!endif

  SetOutPath "$INSTDIR"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\Tessock.exe"
  WriteUninstaller "$INSTDIR\Uninstall.exe"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT} ${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${MAKER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Tessock.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  RMDir /r "$COMMONFILES64\VST3\${PRODUCT}.vst3"
  RMDir "$COMMONFILES64\VST3"
!ifdef CLAP
  Delete "$COMMONFILES64\CLAP\${PRODUCT}.clap"
  RMDir "$COMMONFILES64\CLAP"
!endif
  Delete "$INSTDIR\Tessock.exe"
  Delete "$INSTDIR\tessock-render.exe"
  Delete "$INSTDIR\README.txt"
  RMDir /r "$INSTDIR\licences"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  RMDir "$INSTDIR\.."
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
