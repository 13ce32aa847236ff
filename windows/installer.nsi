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

!include MUI2.nsh
!include FileFunc.nsh

!define PRODUCT "Модель Б.Мандельброта"
!define PUBLISHER "The Mandelbrot Model developers"
!define HOMEPAGE "https://mandelbrot-model.org/"
!define CONTACT "maintainers@users.noreply.c-seed-7fed2ac1.example"
!define PROGRAM "mandelbrot-model.exe"
!define UNINSTALLER "uninstall.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\MandelbrotModel"
!define SHORTCUT "$SMPROGRAMS\${PRODUCT}.lnk"

; NSIS's texts put the name into their sentences, where Russian quotes it: «Модель…».
Name "«${PRODUCT}»"
Caption "Установка «${PRODUCT}»"
UninstallCaption "Удаление «${PRODUCT}»"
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

!define MUI_WELCOMEPAGE_TITLE_3LINES
!define MUI_WELCOMEPAGE_TEXT "Эта программа установит «${PRODUCT}» версии ${VERSION} на ваш компьютер.$\r$\n$\r$\nНажмите кнопку «Далее», чтобы продолжить."
!insertmacro MUI_PAGE_WELCOME

; The licences grant rights and ask for no consent: the page shows them and goes on with «Далее».
!define MUI_PAGE_HEADER_TEXT "Лицензии"
!define MUI_PAGE_HEADER_SUBTEXT "Условия, на которых распространяются программа и её составные части."
!define MUI_LICENSEPAGE_TEXT_TOP "Прочтите, пожалуйста, эти условия."
!define MUI_LICENSEPAGE_TEXT_BOTTOM "Они лежат и в папке программы: NOTICE.txt и папка licenses. Нажмите кнопку «Далее», чтобы продолжить."
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!insertmacro MUI_PAGE_LICENSE "${STAGE}\NOTICE.txt"

!define MUI_DIRECTORYPAGE_TEXT_TOP "Программа установит «${PRODUCT}» в указанную ниже папку. Чтобы выбрать другую, нажмите кнопку «Обзор». Нажмите кнопку «Установить», чтобы начать установку."
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES

!define MUI_FINISHPAGE_TITLE_3LINES
!define MUI_FINISHPAGE_TEXT "Программа «${PRODUCT}» установлена на ваш компьютер.$\r$\n$\r$\nНажмите кнопку «Готово», чтобы закрыть мастер установки."
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Запустить «${PRODUCT}»"
!define MUI_FINISHPAGE_RUN_FUNCTION RunAsUser
!insertmacro MUI_PAGE_FINISH

!define MUI_UNCONFIRMPAGE_TEXT_TOP "Программа «${PRODUCT}» будет удалена с вашего компьютера. Нажмите кнопку «Удалить», чтобы начать удаление."
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Russian"

Function .onInit
  SetShellVarContext all
  SetRegView 64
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
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Contact" "${CONTACT}"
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
