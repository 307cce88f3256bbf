#!/usr/bin/env bash
# The Windows program as a school gets it, under Wine on a private X server,
# in a Wine prefix of its own: the installer run silently, then again over
# a changed copy, which it upgrades in place; its files, Start-menu shortcut
# and entry in the installed programs; the whole quiz by keys only; the silent uninstall, which must
# leave nothing behind; and the portable copy started once from a "stick".
#
# usage: run-wine-e2e.sh history-quiz-1.0.0-setup.exe history-quiz-1.0.0-windows-x64.zip screenshot-dir
set -uo pipefail
here=$(dirname "${BASH_SOURCE[0]}")
source "$here/wine-session.sh"

(($# == 3)) || {
  echo "usage: $0 setup.exe portable.zip screenshot-dir" >&2
  exit 2
}
setup=$(realpath "$1")
zip=$(realpath "$2")
out=$3
mkdir -p "$out"
out=$(realpath "$out")
[[ -f $setup ]] || { echo "FAIL: no installer $1"; exit 1; }
[[ -f $zip ]] || { echo "FAIL: no portable copy $2"; exit 1; }

readonly shortcut_name='Тестирование по дисциплине «История» №1.lnk'
readonly install_dir='C:\Program Files\history-quiz'
readonly program="$install_dir\\history-quiz.exe"
readonly uninstaller="$install_dir\\uninstall.exe"
readonly uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\history-quiz'
readonly portable_dir=history-quiz-1.0.0-windows-x64

wine_session hq-wine-e2e

# The portable copy goes on a "USB stick", drive E:, now: the installed files
# are checked against it.
mkdir -p "$work/stick"
unzip -q "$zip" -d "$work/stick" || fail "cannot unzip $zip"
ln -sfn "$work/stick" "$WINEPREFIX/dosdevices/e:" || fail "cannot make drive E:"
portable=$work/stick/$portable_dir
[[ -f $portable/history-quiz.exe ]] || fail "$zip holds no $portable_dir/history-quiz.exe: $(ls "$work/stick")"

# What drive C: holds before the installer, to compare with after the
# uninstaller. The users' Temp folders are left out: an NSIS uninstaller runs
# from a copy there that Windows deletes at the next boot.
snapshot() { (cd "$drive_c" && find . -path './users/*/Temp' -prune -o -print | sort); }
snapshot >"$work/before.txt"

# --- the installer ------------------------------------------------------------

install_silently() {
  timeout 300 "$wine" "$setup" /S >"$work/setup.log" 2>&1
  status=$?
  ((status == 0)) || fail "the silent installer ended with status $status: $(tail -5 "$work/setup.log")"
}
step "installing: $(basename "$setup") /S"
install_silently
prog_dir=$(unix_path "$install_dir")
# Installed over an older copy, it upgrades that copy in place: the older
# program, played here by a changed one, is replaced, and one copy stays.
[[ -f $prog_dir/history-quiz.exe ]] || fail "no history-quiz.exe in $install_dir: $(ls "$prog_dir" 2>&1)"
echo 'an older version' >"$prog_dir/history-quiz.exe"
step "installing again over it: $(basename "$setup") /S"
install_silently
[[ -f $prog_dir/history-quiz.exe && -f $prog_dir/uninstall.exe ]] ||
  fail "no history-quiz.exe and uninstall.exe in $install_dir: $(ls "$prog_dir" 2>&1)"
# The installed program is the portable copy's, file for file.
diff -r -x uninstall.exe "$portable" "$prog_dir" >"$work/diff.txt" ||
  fail "the installed files differ from the portable copy's: $(head -20 "$work/diff.txt")"
step "installed $(find "$prog_dir" -type f | wc -l) files into $install_dir, the same as the portable copy's and uninstall.exe"

# The Start menu of all users, where Windows keeps it, and the shortcut there.
programs_win=$(all_users_programs)
[[ -n $programs_win ]] || fail "Windows names no Start-menu folder for all users"
programs=$(unix_path "$programs_win")
lnk=$programs/$shortcut_name
[[ -f $lnk ]] || fail "no shortcut «$shortcut_name» in $programs_win: $(ls "$programs")"
target=$(lnk_target "$lnk") || fail "cannot read the target of $lnk: $(od -c "$lnk" | head -5)"
[[ ${target,,} == "${program,,}" ]] || fail "the shortcut points at «$target», not at «$program»"
step "Start-menu shortcut «$shortcut_name» in $programs_win -> $target"

# The entry in Windows' list of installed programs, in the 64-bit view.
key_values() {
  "$wine" reg export "$uninstall_key" "$(windows_path "$work/key.reg")" /reg:64 /y >/dev/null 2>&1 || return 1
  iconv -f UTF-16 -t UTF-8 "$work/key.reg" | tr -d '\r'
}
key=$(key_values) || fail "no uninstall key $uninstall_key"
value() { sed -n "s/^\"$1\"=//p" <<<"$key"; }
for v in DisplayName DisplayVersion Publisher DisplayIcon EstimatedSize UninstallString; do
  [[ -n $(value "$v") ]] || fail "the uninstall key has no $v: $key"
done
[[ $(value DisplayName) == "\"${quiz_title//\"/\\\"}\"" ]] || fail "DisplayName is $(value DisplayName), not the program's title"
[[ $(value DisplayVersion) == '"1.0.0"' ]] || fail "DisplayVersion is $(value DisplayVersion), not \"1.0.0\""
icon=$(value DisplayIcon)
[[ $icon == *'Program Files\\history-quiz\\history-quiz.exe'* ]] || fail "DisplayIcon $icon is not the installed program"
# EstimatedSize is in KiB: the installed folder's size, give or take a tenth.
size_kib=$((16#$(value EstimatedSize | sed 's/^dword://') ))
real_kib=$(du -sk --apparent-size "$prog_dir" | cut -f1)
((size_kib * 10 >= real_kib * 9 && size_kib * 10 <= real_kib * 11)) ||
  fail "EstimatedSize is $size_kib KiB, the installed folder $real_kib KiB"
[[ $(value UninstallString) == *'uninstall.exe'* && $(value UninstallString) == *'Program Files\\history-quiz'* ]] ||
  fail "UninstallString $(value UninstallString) is not the installed uninstaller"
step "uninstall key: DisplayName $(value DisplayName), version $(value DisplayVersion), publisher $(value Publisher), $size_kib KiB (folder $real_kib KiB)"

take_quiz "$target"

# Every face Qt made a font engine for: the text of any window or box is
# drawn with one of them. Qt makes one when a text needs a font it has none
# for, so the marks tell which window or box asked for each.
faces=$(faces_in 0 '$')
[[ -n $faces ]] || fail "Qt logged no font engine (is its GDI font database in use?)"
from=0 by_window=''
for m in "${font_marks[@]}"; do
  new=$(faces_in "$from" "${m##*=}" | paste -sd ',' | sed 's/,/, /g')
  by_window+="${m%=*}: ${new:-none new}; "
  from=${m##*=}
done
readonly sans='^(ms sans serif|microsoft sans serif|ms shell dlg|ms shell dlg 2|tahoma|liberation sans|arial|dejavu sans|segoe ui|verdana)$'
others=$(grep -Eiv "$sans" <<<"$faces" | paste -sd ',')
[[ -z $others ]] || fail "Qt drew with faces that are not the known sans ones: $others (engines made for ${by_window%; })"
step "faces of the font engines Qt made for ${by_window%; }"

# --- the silent uninstall -------------------------------------------------------

step "uninstalling: uninstall.exe /S"
timeout 300 "$wine" "$uninstaller" /S >"$work/uninstall.log" 2>&1
status=$?
((status == 0)) || fail "the silent uninstaller ended with status $status"
# It goes on in a copy of itself in Temp; all Wine processes ending is its end.
wait_gone 300 || fail "Wine's processes did not end within 300 s of the uninstaller"
[[ ! -e $prog_dir ]] || fail "$install_dir is still there: $(find "$prog_dir" | head)"
[[ ! -e $lnk ]] || fail "the shortcut is still there"
snapshot >"$work/after.txt"
diff "$work/before.txt" "$work/after.txt" >"$work/left.txt" ||
  fail "drive C: differs from before the installer: $(head -20 "$work/left.txt")"
key_values >/dev/null && fail "the uninstall key is still there"
# The registry as the server saved it when the last process ended.
grep -i 'history-quiz' "$WINEPREFIX"/system.reg "$WINEPREFIX"/user.reg >"$work/left.txt" &&
  fail "the registry still names history-quiz: $(head -5 "$work/left.txt")"
step "uninstalled: no file, shortcut or registry entry left (drive C: as before the installer)"

# --- the portable copy -----------------------------------------------------------

(cd "$work/stick" && find . -print0 | sort -z | xargs -0 ls -ld --time-style=+%s) >"$work/stick-before.txt"
step "starting the portable copy E:\\$portable_dir\\history-quiz.exe"
"$wine" "E:\\$portable_dir\\history-quiz.exe" >"$work/quiz.stdout" 2>"$work/quiz.stderr" &
quiz_pid=$!
quiz=$(wait_window 120 "^${quiz_title}\$") || fail "the portable copy showed no window «$quiz_title» within 120 s"
poll 20 has_designed_size "$quiz" || fail "the portable copy's question window is ${w}x${h}, not the installed one's"
expect_quiz_active "the portable copy"
poll 20 settled "$quiz" "$out/portable-question-window.png" || fail "the portable copy's window keeps changing"
end_by_alt_f4 "the portable copy"
(cd "$work/stick" && find . -print0 | sort -z | xargs -0 ls -ld --time-style=+%s) >"$work/stick-after.txt"
diff "$work/stick-before.txt" "$work/stick-after.txt" >"$work/stick-diff.txt" ||
  fail "the portable copy wrote to its stick: $(head "$work/stick-diff.txt")"
step "portable copy: question window ${w}x${h}, Alt+F4, status 0, nothing written to the stick"

echo "PASS: installed, shortcut and uninstall entry, 50 answers by keys, score and results list, exit status 0, sans faces, uninstalled without a trace, portable copy started ($((SECONDS - started)) s)"
