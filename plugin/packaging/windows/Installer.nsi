; The Windows installer, made by scripts/package-windows.sh with Debian's makensis:
;   makensis -DPRODUCT=... -DCOMPANY=... -DVERSION=... -DSTAGE=<folder of the zip's files>
;            -DICON=<.ico> -DSIDE_PICTURE=<164 x 314 .bmp> -DLICENCE=<licence page text>
;            -DOUTFILE=<setup.exe> Installer.nsi
; It installs the VST3 bundle into the 64-bit Common Files\VST3, the standalone application,
; tavrin-render.exe, the manual and the licences into Program Files\<company>\<product>; each
; component but the manual can be left out. /S installs silently, /D= sets the folder. Installing
; over an installed version replaces it in place. The uninstaller removes what the installer
; made and nothing else: the presets and library under Documents stay.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true
; The stored files carry no time of their own, so that one commit makes the same installer.
SetDateSave off

!include MUI2.nsh
!include x64.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define BUNDLE "${PRODUCT}.vst3"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${COMPANY}\${PRODUCT}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${COMPANY}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "CompanyName" "${COMPANY}"
VIAddVersionKey "FileDescription" "${PRODUCT} ${VERSION} setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "${COMPANY}, GNU General Public License 3.0"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${SIDE_PICTURE}"
!define MUI_UNWELCOMEFINISHPAGE_BITMAP "${SIDE_PICTURE}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_SMALLDESC
!define MUI_FINISHPAGE_RUN "$INSTDIR\${PRODUCT}.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start ${PRODUCT}"
!define MUI_FINISHPAGE_RUN_NOTCHECKED
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\${PRODUCT}.html"
!define MUI_FINISHPAGE_SHOWREADME_TEXT "Open the manual"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${LICENCE}"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
    SetRegView 64
    SetShellVarContext all
    ${IfNot} ${RunningX64}
        MessageBox MB_ICONSTOP "${PRODUCT} needs 64-bit Windows." /SD IDOK
        Abort
    ${EndIf}
FunctionEnd

Function un.onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

; What any version put in place is removed before this one's files go in, so that an upgrade
; leaves nothing of the older one behind; the uninstaller removes the same.
!macro RemoveInstalled un
Function ${un}RemoveInstalled
    SetFileAttributes "$COMMONFILES64\VST3\${BUNDLE}" NORMAL
    SetFileAttributes "$COMMONFILES64\VST3\${BUNDLE}\desktop.ini" NORMAL
    RMDir /r "$COMMONFILES64\VST3\${BUNDLE}"
    Delete "$INSTDIR\${PRODUCT}.exe"
    Delete "$INSTDIR\tavrin-render.exe"
    Delete "$INSTDIR\${PRODUCT}.html"
    RMDir /r "$INSTDIR\Licences"
    Delete "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk"
    Delete "$SMPROGRAMS\${PRODUCT}\${PRODUCT} manual.lnk"
    RMDir "$SMPROGRAMS\${PRODUCT}"
FunctionEnd
!macroend
!insertmacro RemoveInstalled ""
!insertmacro RemoveInstalled "un."

Var MadeVST3Folder

Section "-Prepare"
    ReadRegDWORD $MadeVST3Folder HKLM "${UNINSTALL_KEY}" "MadeVST3Folder"
    Call RemoveInstalled
SectionEnd

Section "VST3 plug-in" VST3
    ; The shared plug-in folder is ours to remove only if this installer made it.
    ${IfNot} ${FileExists} "$COMMONFILES64\VST3\*.*"
        StrCpy $MadeVST3Folder 1
    ${EndIf}
    SetOutPath "$COMMONFILES64\VST3\${BUNDLE}"
    File /r "${STAGE}\${BUNDLE}\*"
    ; Explorer shows the bundle with the product icon.
    SetFileAttributes "$COMMONFILES64\VST3\${BUNDLE}\desktop.ini" HIDDEN|SYSTEM
    SetFileAttributes "$COMMONFILES64\VST3\${BUNDLE}" READONLY
SectionEnd

Section "Standalone application" Standalone
    SetOutPath "$INSTDIR"
    File "${STAGE}\${PRODUCT}.exe"
    CreateDirectory "$SMPROGRAMS\${PRODUCT}"
    CreateShortcut "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk" "$INSTDIR\${PRODUCT}.exe"
SectionEnd

Section "tavrin-render (offline renderer)" Renderer
    SetOutPath "$INSTDIR"
    File "${STAGE}\tavrin-render.exe"
SectionEnd

Section "-Manual, licences and uninstaller"
    SetOutPath "$INSTDIR"
    File "${STAGE}\${PRODUCT}.html"
    SetOutPath "$INSTDIR\Licences"
    File "${STAGE}\Licences\*"
    CreateDirectory "$SMPROGRAMS\${PRODUCT}"
    CreateShortcut "$SMPROGRAMS\${PRODUCT}\${PRODUCT} manual.lnk" "$INSTDIR\${PRODUCT}.html"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${COMPANY}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\uninstall.exe,0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    ${If} $MadeVST3Folder == 1
        WriteRegDWORD HKLM "${UNINSTALL_KEY}" "MadeVST3Folder" 1
    ${EndIf}
    SectionGetSize ${VST3} $0
    SectionGetSize ${Standalone} $1
    IntOp $0 $0 + $1
    SectionGetSize ${Renderer} $1
    IntOp $0 $0 + $1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
    !insertmacro MUI_DESCRIPTION_TEXT ${VST3} "The instrument for your host, in Common Files\VST3, where every VST3 host looks."
    !insertmacro MUI_DESCRIPTION_TEXT ${Standalone} "Plays the instrument on its own with your audio and MIDI devices; with a Start-menu entry."
    !insertmacro MUI_DESCRIPTION_TEXT ${Renderer} "Renders MIDI files to WAV files from a command prompt."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Section "Uninstall"
    Call un.RemoveInstalled
    ReadRegDWORD $0 HKLM "${UNINSTALL_KEY}" "MadeVST3Folder"
    ${If} $0 == 1
        RMDir "$COMMONFILES64\VST3"
    ${EndIf}
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    ; The company's folder only where the installer made it, and only when nothing else is in it.
    ${If} "$INSTDIR" == "$PROGRAMFILES64\${COMPANY}\${PRODUCT}"
        RMDir "$PROGRAMFILES64\${COMPANY}"
    ${EndIf}
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
