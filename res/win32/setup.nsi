; The setup program of MelodropPC for Windows (NSIS 3, Modern UI, German).
; scripts/package-windows.sh compiles it with
;   -DVERSION=0.3.1.0 -DPROGRAM=<MelodropPC.exe> -DICON=<MelodropPC.ico> -DOUTFILE=<setup.exe>
; It installs for all users into %ProgramFiles%\MelodropPC and registers its
; uninstaller with Apps & Features. Neither touches the user's settings
; (%APPDATA%\MelodropPC) nor a player: those are the user's, not the program's.

Unicode true
; A 64-bit setup for a 64-bit program: $PROGRAMFILES64 and the 64-bit
; registry without redirection.
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel admin
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"

!define NAME "MelodropPC"
!define PUBLISHER "MelodropPC developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\MelodropPC"
; The program holds this mutex while it runs (src/win32/instance.cpp).
!define RUNNING_MUTEX "Local\MelodropPC.SingleInstance"
!define SYNCHRONIZE 0x00100000

Name "${NAME}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${NAME}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${NAME} ${VERSION}"

VIProductVersion "${VERSION}"
VIAddVersionKey /LANG=1031 "ProductName" "${NAME}"
VIAddVersionKey /LANG=1031 "FileDescription" "${NAME} Setup"
VIAddVersionKey /LANG=1031 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1031 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1031 "LegalCopyright" "2026 ${PUBLISHER}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\MelodropPC.exe"
; The program starts without the setup's elevation (a program of the user).
!define MUI_FINISHPAGE_RUN_FUNCTION StartUnelevated

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "German"

; Waits until no MelodropPC runs: the user closes it, or the setup ends.
; Silent, it ends at once (exit code 2), since no one could answer.
!macro WaitUntilClosed un
Function ${un}WaitUntilClosed
    ${Do}
        System::Call 'kernel32::OpenMutexW(i ${SYNCHRONIZE}, i 0, w "${RUNNING_MUTEX}") p .r0'
        ${If} $0 P= 0
            Return
        ${EndIf}
        System::Call 'kernel32::CloseHandle(p r0)'
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
            "MelodropPC läuft noch.$\r$\n$\r$\nBitte schließen Sie MelodropPC und klicken Sie dann auf $\"Wiederholen$\"." \
            /SD IDCANCEL IDRETRY again
        SetErrorLevel 2
        Quit
    again:
    ${Loop}
FunctionEnd
!macroend
!insertmacro WaitUntilClosed ""
!insertmacro WaitUntilClosed "un."

Function .onInit
    SetShellVarContext all
    SetRegView 64
    Call WaitUntilClosed
FunctionEnd

Function un.onInit
    SetShellVarContext all
    SetRegView 64
    Call un.WaitUntilClosed
FunctionEnd

Function StartUnelevated
    ; Explorer starts it as the user who is logged on, not as the setup.
    Exec '"$WINDIR\explorer.exe" "$INSTDIR\MelodropPC.exe"'
FunctionEnd

Section "MelodropPC" SecProgram
    SectionIn RO
    SetOutPath "$INSTDIR"
    ; An older version is replaced where it stands; the files of this one
    ; are all there is to the program.
    SetOverwrite on
    File "/oname=MelodropPC.exe" "${PROGRAM}"
    WriteUninstaller "$INSTDIR\Uninstall.exe"

    CreateShortCut "$SMPROGRAMS\${NAME}.lnk" "$INSTDIR\MelodropPC.exe" "" "$INSTDIR\MelodropPC.exe" 0
    ; A desktop shortcut of an older version goes unless chosen again.
    Delete "$DESKTOP\${NAME}.lnk"

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$\"$INSTDIR\MelodropPC.exe$\",0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" "$\"$INSTDIR\Uninstall.exe$\""
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" "$\"$INSTDIR\Uninstall.exe$\" /S"
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    IntFmt $0 "0x%08X" $0
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

Section /o "Desktop-Verknüpfung" SecDesktop
    CreateShortCut "$DESKTOP\${NAME}.lnk" "$INSTDIR\MelodropPC.exe" "" "$INSTDIR\MelodropPC.exe" 0
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
    !insertmacro MUI_DESCRIPTION_TEXT ${SecProgram} "Das Programm MelodropPC und sein Eintrag im Startmenü."
    !insertmacro MUI_DESCRIPTION_TEXT ${SecDesktop} "Eine Verknüpfung mit MelodropPC auf dem Desktop aller Benutzer."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Section "Uninstall"
    ; Only what the setup put in place: the settings in each user's
    ; %APPDATA%\MelodropPC and everything on a player stay.
    Delete "$INSTDIR\MelodropPC.exe"
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\${NAME}.lnk"
    Delete "$DESKTOP\${NAME}.lnk"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
