#!/usr/bin/env bash
# Fails when a Windows program could not start on Windows XP SP3: when it
# imports a DLL that XP does not have, a function that XP's system DLLs do not
# export, or asks for a newer subsystem version than XP's 5.1.
# Usage: tests/win32/xp_imports.sh PROGRAM.exe...
#
# The functions below are the later ones that a mingw-w64 program or its
# runtime may import: thread and synchronisation primitives of the posix
# thread model, file, locale and time calls, the secure CRT, window and shell
# calls of later versions. Each was added in Vista or later (for 32-bit
# Windows; a few came with XP x64 and Server 2003, which share their code, but
# never reached 32-bit XP).
set -euo pipefail

xp_dlls="ADVAPI32.DLL COMCTL32.DLL COMDLG32.DLL GDI32.DLL KERNEL32.DLL MSVCRT.DLL OLE32.DLL OLEAUT32.DLL
         SHELL32.DLL SHLWAPI.DLL USER32.DLL UXTHEME.DLL VERSION.DLL WS2_32.DLL"
later_functions="
  GetTickCount64 GetSystemTimePreciseAsFileTime GetCurrentProcessorNumber GetErrorMode
  InitializeSRWLock AcquireSRWLockExclusive AcquireSRWLockShared ReleaseSRWLockExclusive ReleaseSRWLockShared
  TryAcquireSRWLockExclusive TryAcquireSRWLockShared
  InitializeConditionVariable SleepConditionVariableCS SleepConditionVariableSRW WakeConditionVariable
  WakeAllConditionVariable InitOnceExecuteOnce InitOnceBeginInitialize InitOnceComplete InitializeCriticalSectionEx
  CreateEventExA CreateEventExW CreateMutexExA CreateMutexExW CreateSemaphoreExW
  FlsAlloc FlsFree FlsGetValue FlsSetValue
  GetFinalPathNameByHandleA GetFinalPathNameByHandleW CreateSymbolicLinkA CreateSymbolicLinkW
  GetFileInformationByHandleEx SetFileInformationByHandle CreateFile2 CancelIoEx GetQueuedCompletionStatusEx
  QueryFullProcessImageNameA QueryFullProcessImageNameW SetThreadErrorMode GetThreadErrorMode
  CompareStringEx CompareStringOrdinal LocaleNameToLCID LCIDToLocaleName GetLocaleInfoEx GetUserDefaultLocaleName
  RegGetValueA RegGetValueW RegDeleteTreeA RegDeleteTreeW RegSetKeyValueA RegSetKeyValueW RegDeleteKeyExA
  RegDeleteKeyExW EventRegister EventWrite EventUnregister
  ChangeWindowMessageFilter ChangeWindowMessageFilterEx SetProcessDPIAware IsProcessDPIAware GetDpiForWindow
  SetProcessDpiAwarenessContext ShutdownBlockReasonCreate RegisterPowerSettingNotification
  AddClipboardFormatListener CalculatePopupWindowPosition
  TaskDialog TaskDialogIndirect LoadIconMetric LoadIconWithScaleDown
  SHGetKnownFolderPath SHCreateItemFromParsingName SHGetStockIconInfo
  _fseeki64 _ftelli64 _get_errno _set_invalid_parameter_handler"

status=0
for program in "$@"; do
  failed=0
  dump=$(objdump -p "$program")
  # "DLL Name: X" starts a DLL's list; its functions follow as "vma hint name".
  imports=$(awk '/DLL Name:/ { dll = toupper($3); next }
                 dll != "" && /^\t[0-9a-f]+\t +[0-9]+ +[A-Za-z_]/ { print dll, $3 }' <<<"$dump")
  if [ -z "$imports" ]; then
    echo "$program: no imports found (objdump's format changed?)" >&2
    status=1
    continue
  fi
  while read -r dll function; do
    if [[ " $(tr -s ' \n' '  ' <<<"$xp_dlls") " != *" $dll "* ]]; then
      echo "$program: imports $function from $dll, a DLL that Windows XP does not have" >&2
      failed=1
    elif [[ " $(tr -s ' \n' '  ' <<<"$later_functions") " == *" $function "* ]]; then
      echo "$program: imports $function from $dll, which Windows XP does not export" >&2
      failed=1
    elif [ "$dll" = MSVCRT.DLL ] && [[ $function == *_s ]]; then
      echo "$program: imports $function, a secure CRT function that XP's msvcrt.dll lacks" >&2
      failed=1
    fi
  done <<<"$imports"
  subsystem=$(awk '/MajorSubsystemVersion/ { major = $2 } /MinorSubsystemVersion/ { minor = $2 }
                   END { print major * 100 + minor }' <<<"$dump")
  if [ "$subsystem" -gt 501 ]; then
    echo "$program: asks for subsystem version $((subsystem / 100)).$((subsystem % 100)); Windows XP is 5.1" >&2
    failed=1
  fi
  [ $failed -eq 1 ] && status=1 || echo "$program: $(wc -l <<<"$imports") imports, all present on Windows XP SP3"
done
exit $status
