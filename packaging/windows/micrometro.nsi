; The installer: Micrometro for the user who runs it, without administrator rights, in
; AppData\Local\Programs\Micrometro, with a Start-menu entry and an uninstaller that
; Windows lists among the installed programs.
; makensis -DVERSION=1.0.0 -DSOURCE=folder -DICON=micrometro.ico -DOUTFILE=setup.exe
; (SOURCE holds micrometro.exe, registro.html, LEGGIMI.txt and the licenze folder)
; The teacher's register gets a Start-menu entry of its own, "Registro della classe",
; which opens registro.html in the default browser.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Micrometro"

Name "Micrometro"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Micrometro"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "Micrometro"
VIAddVersionKey /LANG=0 "FileDescription" "Micrometro - installazione"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "Micrometro developers"

!include "MUI2.nsh"
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\micrometro.exe"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Italian"
!insertmacro MUI_LANGUAGE "English"

Section "Micrometro"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File "${SOURCE}\micrometro.exe"
  File "${SOURCE}\registro.html"
  File "${SOURCE}\LEGGIMI.txt"
  SetOutPath "$INSTDIR\licenze"
  File "${SOURCE}\licenze\*.*"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\Disinstalla.exe"
  CreateShortCut "$SMPROGRAMS\Micrometro.lnk" "$INSTDIR\micrometro.exe" "" \
    "$INSTDIR\micrometro.exe" 0 SW_SHOWNORMAL "" "Esercitazioni letture micrometro"
  ; The teacher's choices, one shortcut each beside the plain one.
  CreateShortCut "$SMPROGRAMS\Micrometro - Con spiegazioni.lnk" "$INSTDIR\micrometro.exe" \
    "--aiuto spiegazioni" "$INSTDIR\micrometro.exe" 0 SW_SHOWNORMAL "" \
    "Una spiegazione dopo ogni lettura errata"
  CreateShortCut "$SMPROGRAMS\Micrometro - Guidato.lnk" "$INSTDIR\micrometro.exe" \
    "--aiuto guidato" "$INSTDIR\micrometro.exe" 0 SW_SHOWNORMAL "" \
    "Le prime letture con le parti evidenziate"
  CreateShortCut "$SMPROGRAMS\Micrometro - Lettura.lnk" "$INSTDIR\micrometro.exe" \
    "--compito leggere" "$INSTDIR\micrometro.exe" 0 SW_SHOWNORMAL "" \
    "Leggere la misura sul micrometro"
  CreateShortCut "$SMPROGRAMS\Micrometro - Misto.lnk" "$INSTDIR\micrometro.exe" \
    "--compito misto" "$INSTDIR\micrometro.exe" 0 SW_SHOWNORMAL "" \
    "Impostare e leggere, a caso"
  CreateShortCut "$SMPROGRAMS\Registro della classe.lnk" "$INSTDIR\registro.html" "" \
    "$INSTDIR\micrometro.exe" 0 SW_SHOWNORMAL "" "I risultati delle esercitazioni della classe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Micrometro"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\micrometro.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Micrometro"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Disinstalla.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Disinstalla.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  Delete "$SMPROGRAMS\Micrometro.lnk"
  Delete "$SMPROGRAMS\Micrometro - Con spiegazioni.lnk"
  Delete "$SMPROGRAMS\Micrometro - Guidato.lnk"
  Delete "$SMPROGRAMS\Micrometro - Lettura.lnk"
  Delete "$SMPROGRAMS\Micrometro - Misto.lnk"
  Delete "$SMPROGRAMS\Registro della classe.lnk"
  Delete "$INSTDIR\registro.html"
  Delete "$INSTDIR\micrometro.exe"
  Delete "$INSTDIR\LEGGIMI.txt"
  RMDir /r "$INSTDIR\licenze"
  Delete "$INSTDIR\Disinstalla.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
