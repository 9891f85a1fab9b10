#!/bin/sh
# The program needs no DLL beside it: it imports only Windows' own.
#   tests/win32/check-imports.sh OBJDUMP MelodropPC.exe
set -eu
objdump=$1
program=$2
imports=$("$objdump" -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort)
[ -n "$imports" ] || { echo "no imports read from $program" >&2; exit 1; }
status=0
for dll in $imports; do
    case $dll in
    kernel32.dll | user32.dll | gdi32.dll | comctl32.dll | comdlg32.dll | ole32.dll | oleaut32.dll | shell32.dll | \
        advapi32.dll | msvcrt.dll | version.dll | windowscodecs.dll | shlwapi.dll | uxtheme.dll) ;;
    *)
        echo "not one of Windows' own: $dll" >&2
        status=1
        ;;
    esac
done
echo "$imports"
exit $status
