; The Windows installer: the window, the command line and the read-me, installed for the current
; user without administrator rights, a Start menu entry, and an uninstaller registered in
; "Apps & features". scripts/windows.sh builds it with Debian's makensis:
;   makensis -DVERSION=3.3.3 -DGUI_EXE=<album_export_gui.exe> -DCLI_EXE=<album_export.exe>
;            -DREADME=<README.txt with CR LF> -DOUTFILE=<album_export-setup.exe> installer.nsi
;
; The uninstaller removes only what the installer put there. The application data (settings,
; database copy, schema dump, media-type diagnostics) lands in the install folder, since a
; per-user install folder is writable: it goes only when the user agrees, never in silent mode.
; A backup folder may even sit inside the install folder, so nothing is removed recursively.

!ifndef VERSION | GUI_EXE | CLI_EXE | README | OUTFILE
  !error "Define VERSION, GUI_EXE, CLI_EXE, README and OUTFILE (see the top of this file)"
!endif

; Debian's Wine runs 64-bit programs only, and the programs are 64-bit.
Target amd64-unicode
RequestExecutionLevel user
SetCompressor /SOLID lzma

!define PRODUCT_KEY "OrvanelAlbumBackup"
!define PUBLISHER "Orvanel"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT_KEY}"
; The folder the programs use for their data when their own folder is not writable.
!define FALLBACK_DATA_DIR "$LOCALAPPDATA\${PRODUCT_KEY}"

!include MUI2.nsh
!include LogicLib.nsh

Name "$(PRODUCT_NAME)"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT_KEY}"
; A later install goes where the first one went.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "Orvanel Album Backup"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "FileDescription" "Orvanel Album Backup Setup"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "${PUBLISHER}"

!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\album_export_gui.exe"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; Japanese first: it is the language when the system's is neither of the two.
!insertmacro MUI_LANGUAGE "Japanese"
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_RESERVEFILE_LANGDLL

LangString PRODUCT_NAME ${LANG_JAPANESE} "Orvanel アルバムバックアップ"
LangString PRODUCT_NAME ${LANG_ENGLISH} "Orvanel Album Backup"
LangString REMOVE_DATA_QUESTION ${LANG_JAPANESE} "設定と、iPhone から取り込んだ写真データベースのコピーも削除しますか？$\r$\n$\r$\nバックアップしたフォルダーと写真は、どちらを選んでも削除されません。"
LangString REMOVE_DATA_QUESTION ${LANG_ENGLISH} "Also remove the settings and the copy of the iPhone's photo database?$\r$\n$\r$\nYour backup folders and photos are never removed, whichever you choose."
LangString STILL_RUNNING ${LANG_JAPANESE} "$(PRODUCT_NAME) が動いています。閉じてから、もう一度アンインストールしてください。"
LangString STILL_RUNNING ${LANG_ENGLISH} "$(PRODUCT_NAME) is still running. Close it, then uninstall again."

Function .onInit
  ; The language chosen here (the system's is preselected) names the Start menu entry and is
  ; kept for the uninstaller. Silent installs take the system's.
  !insertmacro MUI_LANGDLL_DISPLAY
FunctionEnd

Section "-Install"
  SetOutPath "$INSTDIR"
  File "/oname=album_export_gui.exe" "${GUI_EXE}"
  File "/oname=album_export.exe" "${CLI_EXE}"
  File "/oname=README.txt" "${README}"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; A reinstall in the other language leaves no entry of the first one behind.
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "StartMenuShortcut"
  StrCpy $1 "$SMPROGRAMS\$(PRODUCT_NAME).lnk"
  ${If} $0 != ""
  ${AndIf} $0 != $1
    Delete "$0"
  ${EndIf}
  CreateShortcut "$1" "$INSTDIR\album_export_gui.exe" "" "$INSTDIR\album_export_gui.exe" 0

  SectionGetSize 0 $2
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "$(PRODUCT_NAME)"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\album_export_gui.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $2
  ; What the uninstaller needs to know: the entry's name and the language it was made in.
  WriteRegStr HKCU "${UNINSTALL_KEY}" "StartMenuShortcut" "$1"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallerLanguage" "$LANGUAGE"
SectionEnd

Function un.onInit
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallerLanguage"
  ${If} $0 != ""
    StrCpy $LANGUAGE $0
  ${EndIf}
FunctionEnd

; Every application data file the programs write, by its fixed name, in the folder $R0.
!macro APP_DATA_FILES OPERATION
  !insertmacro ${OPERATION} "$R0\_settings.json"
  !insertmacro ${OPERATION} "$R0\_settings.json.tmp"
  !insertmacro ${OPERATION} "$R0\_settings.json.broken"
  !insertmacro ${OPERATION} "$R0\schema_dump.txt"
  !insertmacro ${OPERATION} "$R0\_メディアタイプ診断.txt"
  !insertmacro ${OPERATION} "$R0\_media_type_diagnostics.txt"
  ; The copy that every phone shared in older versions, then each phone's in a folder of its own.
  !insertmacro DATABASE_SET ${OPERATION} "$R0\_photos_db"
  FindFirst $R4 $R5 "$R0\_photos_db\*"
  ${DoWhile} $R5 != ""
    ${If} $R5 != "."
    ${AndIf} $R5 != ".."
    ${AndIf} ${FileExists} "$R0\_photos_db\$R5\*.*"
      !insertmacro DATABASE_SET ${OPERATION} "$R0\_photos_db\$R5"
      !insertmacro ${OPERATION}_FOLDER "$R0\_photos_db\$R5"
    ${EndIf}
    FindNext $R4 $R5
  ${Loop}
  FindClose $R4
!macroend

; The database copy in the folder PATH.
!macro DATABASE_SET OPERATION PATH
  !insertmacro DATABASE_FILES ${OPERATION} "${PATH}\Photos.sqlite"
  !insertmacro DATABASE_FILES ${OPERATION} "${PATH}\Photos.sqlite-wal"
  !insertmacro DATABASE_FILES ${OPERATION} "${PATH}\Photos.sqlite-shm"
!macroend

; A member of the database copy with its download leftovers and the stamp of the phone's file.
!macro DATABASE_FILES OPERATION PATH
  !insertmacro ${OPERATION} "${PATH}"
  !insertmacro ${OPERATION} "${PATH}.part"
  !insertmacro ${OPERATION} "${PATH}.part.size"
  !insertmacro ${OPERATION} "${PATH}.stamp"
!macroend

!macro FIND_APP_DATA PATH
  ${If} ${FileExists} "${PATH}"
    StrCpy $R1 1
  ${EndIf}
!macroend

!macro FIND_APP_DATA_FOLDER PATH
!macroend

!macro REMOVE_APP_DATA PATH
  Delete "${PATH}"
!macroend

; Only when empty: a folder holding anything else stays.
!macro REMOVE_APP_DATA_FOLDER PATH
  RMDir "${PATH}"
!macroend

; Sets $R1 to 1 when the folder $R0 holds any application data.
Function un.FindAppData
  !insertmacro APP_DATA_FILES FIND_APP_DATA
FunctionEnd

Function un.RemoveAppData
  !insertmacro APP_DATA_FILES REMOVE_APP_DATA
  ; Only when empty: a folder holding anything else stays.
  RMDir "$R0\_photos_db"
FunctionEnd

; Sets $R2 to 1 when a program runs from the file: Windows refuses to open it for writing then.
; Opened to append and closed at once, the file stays as it was.
!macro FIND_RUNNING FILE
  ${If} ${FileExists} "${FILE}"
    ClearErrors
    FileOpen $R3 "${FILE}" a
    ${If} ${Errors}
      StrCpy $R2 1
    ${Else}
      FileClose $R3
    ${EndIf}
  ${EndIf}
!macroend

Section "Uninstall"
  ; A running program cannot be deleted. Stop before anything goes, so that the uninstaller and
  ; its entry stay for the next try.
  StrCpy $R2 0
  !insertmacro FIND_RUNNING "$INSTDIR\album_export_gui.exe"
  !insertmacro FIND_RUNNING "$INSTDIR\album_export.exe"
  ${If} $R2 == 1
    MessageBox MB_OK|MB_ICONEXCLAMATION "$(STILL_RUNNING)" /SD IDOK
    Abort
  ${EndIf}
  Delete "$INSTDIR\album_export_gui.exe"
  Delete "$INSTDIR\album_export.exe"
  Delete "$INSTDIR\README.txt"

  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "StartMenuShortcut"
  ${If} $0 != ""
    Delete "$0"
  ${EndIf}

  ; The programs' data is the user's: asked about, No by default, and the answer in silent mode.
  StrCpy $R1 0
  StrCpy $R0 "$INSTDIR"
  Call un.FindAppData
  StrCpy $R0 "${FALLBACK_DATA_DIR}"
  Call un.FindAppData
  ${If} $R1 == 1
  ${AndIf} ${Cmd} `MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 "$(REMOVE_DATA_QUESTION)" /SD IDNO IDYES`
    StrCpy $R0 "$INSTDIR"
    Call un.RemoveAppData
    StrCpy $R0 "${FALLBACK_DATA_DIR}"
    Call un.RemoveAppData
    RMDir "${FALLBACK_DATA_DIR}"
  ${EndIf}

  Delete "$INSTDIR\uninstall.exe"
  ; Not /r: the folder goes only when nothing but what was installed was in it.
  RMDir "$INSTDIR"
  ; Last, so that the key's absence says the uninstall has ended.
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
