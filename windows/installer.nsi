; The program's installer for 64-bit Windows: per machine into Program Files, a Start-menu
; shortcut for all users, an entry in the installed programs list, and an uninstaller that removes
; every file, shortcut and registry key the installer made. /S installs and uninstalls silently.
; scripts/windows/pack.sh builds it:
;
;   makensis -NOCD -INPUTCHARSET UTF8 -DVERSION=1.0 -DFILE_VERSION=1.0.0.0 -DSTAGE=folder
;     -DINSTALL_FILES=install.nsh -DREMOVE_FILES=remove.nsh -DOUTFILE=setup.exe
;     -DSOURCE=source-tree installer.nsi
;
; STAGE holds the portable program, with NOTICE.txt, the licences' notice the licence page shows.
; The script writes INSTALL_FILES, which installs each of its files, and REMOVE_FILES, which
; removes each of them and then each folder, deepest first: so the uninstaller removes what was
; installed and nothing else, even from a folder the user chose that holds other files.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
; The wizard and the uninstaller draw themselves at the monitor's scale, not stretched by Windows.
ManifestDPIAware true

!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh
!include WinVer.nsh

!define PRODUCT "Модель Б.Мандельброта"
!define PUBLISHER "The Mandelbrot Model developers"
!define HOMEPAGE "https://mandelbrot-model.org/"
!define PROGRAM "mandelbrot-model.exe"
!define UNINSTALLER "uninstall.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\MandelbrotModel"
!define SHORTCUT "$SMPROGRAMS\${PRODUCT}.lnk"

; NSIS's texts put the name into their sentences, where Russian quotes it: «Модель…». Every text
; shown that names it is the script's own, where the quoted name follows «программы», as Russian
; declines it; NSIS's other Russian texts are mended below.
Name "«${PRODUCT}»"
!define OF_PRODUCT "программы «${PRODUCT}»"
Caption "Установка ${OF_PRODUCT}"
UninstallCaption "Удаление ${OF_PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Mandelbrot Model"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${FILE_VERSION}"
VIFileVersion "${FILE_VERSION}"
VIAddVersionKey /LANG=1049 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1049 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "FileDescription" "Установка программы «${PRODUCT}»"
VIAddVersionKey /LANG=1049 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1049 "LegalCopyright" "MIT License"

!define MUI_ICON "${SOURCE}\ui\resources\mandelbrot-model.ico"
!define MUI_UNICON "${SOURCE}\ui\resources\mandelbrot-model.ico"
!define MUI_ABORTWARNING
!define MUI_ABORTWARNING_TEXT "Вы действительно хотите отменить установку ${OF_PRODUCT}?"

!define MUI_WELCOMEPAGE_TITLE_3LINES
!define MUI_WELCOMEPAGE_TITLE "Вас приветствует мастер установки ${OF_PRODUCT}"
!define MUI_WELCOMEPAGE_TEXT "Эта программа установит «${PRODUCT}» версии ${VERSION} на ваш компьютер.$\r$\n$\r$\nНажмите кнопку «Далее», чтобы продолжить."
!insertmacro MUI_PAGE_WELCOME

; The licences grant rights and ask for no consent: the page shows them and goes on with «Далее».
!define MUI_PAGE_HEADER_TEXT "Лицензии"
!define MUI_PAGE_HEADER_SUBTEXT "Условия, на которых распространяются программа и её составные части."
!define MUI_LICENSEPAGE_TEXT_TOP "Прочтите, пожалуйста, эти условия."
!define MUI_LICENSEPAGE_TEXT_BOTTOM "Они лежат и в папке программы: NOTICE.txt и папка licenses. Нажмите кнопку «Далее», чтобы продолжить."
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!insertmacro MUI_PAGE_LICENSE "${STAGE}\NOTICE.txt"

!define MUI_PAGE_HEADER_TEXT "Выбор папки установки"
!define MUI_PAGE_HEADER_SUBTEXT "Выберите папку для установки ${OF_PRODUCT}."
!define MUI_DIRECTORYPAGE_TEXT_TOP "Программа установит «${PRODUCT}» в указанную ниже папку. Чтобы выбрать другую, нажмите кнопку «Обзор». Нажмите кнопку «Установить», чтобы начать установку."
!insertmacro MUI_PAGE_DIRECTORY
!define MUI_PAGE_HEADER_TEXT "Копирование файлов"
!define MUI_PAGE_HEADER_SUBTEXT "Подождите, идёт копирование файлов ${OF_PRODUCT}…"
!insertmacro MUI_PAGE_INSTFILES

!define MUI_FINISHPAGE_TITLE_3LINES
!define MUI_FINISHPAGE_TITLE "Завершение работы мастера установки ${OF_PRODUCT}"
!define MUI_FINISHPAGE_TEXT "Программа «${PRODUCT}» установлена на ваш компьютер.$\r$\n$\r$\nНажмите кнопку «Готово», чтобы закрыть мастер установки."
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Запустить программу «${PRODUCT}»"
!define MUI_FINISHPAGE_RUN_FUNCTION RunAsUser
!insertmacro MUI_PAGE_FINISH

!define MUI_PAGE_HEADER_TEXT "Удаление ${OF_PRODUCT}"
!define MUI_PAGE_HEADER_SUBTEXT "Удаление ${OF_PRODUCT} с компьютера."
!define MUI_UNCONFIRMPAGE_TEXT_TOP "Программа «${PRODUCT}» будет удалена с вашего компьютера. Нажмите кнопку «Удалить», чтобы начать удаление."
!insertmacro MUI_UNPAGE_CONFIRM
!define MUI_PAGE_HEADER_TEXT "Удаление"
!define MUI_PAGE_HEADER_SUBTEXT "Подождите, идёт удаление файлов ${OF_PRODUCT}…"
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Russian"

; NSIS's Russian texts that the pages above still show, with ё where Russian has it and the
; guillemets the script's texts use. The sizes on the folder page are the script's own (SizeTexts),
; with a decimal comma, as Russian writes them.
SpaceTexts none
LangString ^ClickNext ${LANG_RUSSIAN} "Нажмите кнопку «Далее», чтобы продолжить."
LangString ^ClickInstall ${LANG_RUSSIAN} "Нажмите кнопку «Установить», чтобы установить программу."
LangString ^ClickUninstall ${LANG_RUSSIAN} "Нажмите кнопку «Удалить», чтобы удалить программу."
LangString ^CopyDetails ${LANG_RUSSIAN} "Копировать сведения в буфер обмена"
LangString ^LogInstall ${LANG_RUSSIAN} "Вести отчёт установки"
LangString ^ErrorDecompressing ${LANG_RUSSIAN} "Ошибка распаковки данных! Возможно, повреждён дистрибутив."
LangString ^InstCorrupted ${LANG_RUSSIAN} "Дистрибутив повреждён: недопустимый код"

; Qt 6, and so the program, runs on Windows 10 and later: on an older Windows the installer says so
; and installs nothing.
Function .onInit
  ${IfNot} ${AtLeastWin10}
    MessageBox MB_OK|MB_ICONSTOP "Программа «${PRODUCT}» работает в Windows 10 и более новых версиях Windows. На этом компьютере её установить нельзя." /SD IDOK
    Abort
  ${EndIf}
  SetShellVarContext all
  SetRegView 64
FunctionEnd

; The folder page's sizes: what the program needs and what the chosen folder's disk holds free,
; each with one decimal, as NSIS shows them, but with a comma.
Function .onVerifyInstDir
  Push $0
  Push $1
  Push $2
  FindWindow $0 "#32770" "" $HWNDPARENT
  ${If} $0 <> 0
    SectionGetSize 0 $1
    Push $1
    Push 0
    Call SizeText
    Pop $1
    GetDlgItem $2 $0 1023
    SendMessage $2 ${WM_SETTEXT} 0 "STR:Требуется на диске: $1"
    ${GetRoot} "$INSTDIR" $1
    ${DriveSpace} "$1\" "/D=F /S=M" $1
    ${If} $1 != ""
      Push $1
      Push 1
      Call SizeText
      Pop $1
      GetDlgItem $2 $0 1024
      SendMessage $2 ${WM_SETTEXT} 0 "STR:Доступно на диске: $1"
    ${EndIf}
  ${EndIf}
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

; The size SIZE in UNIT (0: KiB, 1: MiB) as text: "24,1 Мбайт". Takes SIZE and UNIT from the
; stack (UNIT on top), leaves the text there.
Function SizeText
  Exch $1 ; unit
  Exch
  Exch $0 ; size
  Push $2
  Push $3
  ${If} $0 < 1024
    StrCpy $2 $0
    StrCpy $3 0
  ${Else}
    ; Rounded to a tenth, as NSIS rounds.
    IntOp $0 $0 + 51
    IntOp $2 $0 / 1024
    IntOp $3 $0 % 1024
    IntOp $3 $3 * 10
    IntOp $3 $3 / 1024
    IntOp $1 $1 + 1
  ${EndIf}
  ${If} $1 == 0
    StrCpy $1 "Кбайт"
  ${ElseIf} $1 == 1
    StrCpy $1 "Мбайт"
  ${Else}
    StrCpy $1 "Гбайт"
  ${EndIf}
  StrCpy $2 "$2,$3 $1"
  Pop $3
  Exch $2
  Exch
  Pop $0
  Exch
  Pop $1
FunctionEnd

; The installer runs as an administrator; the program it starts runs as the user who installed it:
; the user's shell, Explorer, which runs without elevation, starts it.
Function RunAsUser
  Exec '"$WINDIR\explorer.exe" "$INSTDIR\${PROGRAM}"'
FunctionEnd

Function un.onInit
  SetShellVarContext all
  SetRegView 64
FunctionEnd

Section
  !include "${INSTALL_FILES}"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"
  CreateShortcut "${SHORTCUT}" "$INSTDIR\${PROGRAM}" "" "$INSTDIR\${PROGRAM}" 0

  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${PROGRAM},0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "URLInfoAbout" "${HOMEPAGE}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  Delete "${SHORTCUT}"
  !include "${REMOVE_FILES}"
  Delete "$INSTDIR\${UNINSTALLER}"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
