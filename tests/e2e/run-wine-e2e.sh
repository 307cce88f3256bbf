#!/usr/bin/env bash
# The Windows program as a school gets it, under Wine on a private X server,
# in a Wine prefix of its own: the installer run silently over an older copy,
# which it uninstalls first, then again over a changed copy, which it repairs
# in place; its files, Start-menu shortcut and entry in the installed programs,
# value by value; the whole quiz by keys only; the silent removal by the
# command the entry names, which must leave nothing behind; and the portable
# copy started once from a "stick", with Tahoma installed.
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
readonly version=1.0.0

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

# install_silently SETUP
install_silently() {
  timeout 300 "$wine" "$1" /S >"$work/setup.log" 2>&1
  status=$?
  ((status == 0)) || fail "the silent installer $(basename "$1") ended with status $status: $(tail -5 "$work/setup.log")"
}
prog_dir=$(unix_path "$install_dir")

# An older copy first, built here from the installer's own script with a file
# more, which only that copy's uninstaller removes: the installer must run it
# before installing over the copy, or the file stays. Packed fast: it is
# thrown away.
nsi=$(dirname "$setup")/installer.nsi
older_setup=$work/history-quiz-older-setup.exe
[[ -f $nsi ]] || fail "no $nsi beside the installer to build an older copy from"
makensis -V1 -WX -INPUTCHARSET UTF8 '-X!pragma warning disable 8020' '-XSetCompressor /FINAL zlib' \
  "-DHQ_OLDER_COPY=$older_setup" "$nsi" >"$work/makensis.log" 2>&1 ||
  fail "cannot build an older copy from $nsi: $(tail -5 "$work/makensis.log")"
step "installing an older copy, built from $(basename "$nsi") with retired.txt: $(basename "$older_setup") /S"
install_silently "$older_setup"
[[ -f $prog_dir/retired.txt && -f $prog_dir/uninstall.exe ]] ||
  fail "the older copy put no retired.txt and uninstall.exe into $install_dir: $(ls "$prog_dir" 2>&1)"
step "installing over it: $(basename "$setup") /S"
install_silently "$setup"
[[ ! -e $prog_dir/retired.txt ]] ||
  fail "the older copy's retired.txt is still in $install_dir: its uninstaller did not run before the installer"
# Installed over a changed copy of the same version, it repairs that copy in
# place: the changed program is replaced, and one copy stays.
[[ -f $prog_dir/history-quiz.exe ]] || fail "no history-quiz.exe in $install_dir: $(ls "$prog_dir" 2>&1)"
echo 'a changed copy' >"$prog_dir/history-quiz.exe"
step "installing again over a changed copy: $(basename "$setup") /S"
install_silently "$setup"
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
  "$wine" reg export "$uninstall_key" "$(windows_path "$work/key.reg")" /reg:64 /y >>"$work/wine.log" 2>&1 || return 1
  iconv -f UTF-16 -t UTF-8 "$work/key.reg" | tr -d '\r'
}
key=$(key_values) || fail "no uninstall key $uninstall_key"
value() { sed -n "s/^\"$1\"=//p" <<<"$key"; }
# A string as reg export writes it: quoted, its \ and " escaped.
reg_string() {
  local s=${1//\\/\\\\}
  printf '"%s"' "${s//\"/\\\"}"
}
reg_dword() { printf 'dword:%08x' "$1"; }
# Every value the entry carries, and no other; EstimatedSize is checked
# against the installed folder below.
declare -A entry=(
  [DisplayName]=$(reg_string "$quiz_title")
  [DisplayVersion]=$(reg_string "$version")
  [Publisher]=$(reg_string history-quiz)
  [DisplayIcon]=$(reg_string "\"$program\",0")
  [InstallLocation]=$(reg_string "$install_dir")
  [UninstallString]=$(reg_string "\"$uninstaller\"")
  [QuietUninstallString]=$(reg_string "\"$uninstaller\" /S")
  [VersionMajor]=$(reg_dword "${version%%.*}")
  [VersionMinor]=$(reg_dword "$(cut -d. -f2 <<<"$version")")
  [NoModify]=$(reg_dword 1)
  [NoRepair]=$(reg_dword 1)
  [EstimatedSize]=''
)
names=$(sed -n 's/^"\([^"]*\)"=.*/\1/p' <<<"$key" | sort | paste -sd ' ')
expected_names=$(printf '%s\n' "${!entry[@]}" | sort | paste -sd ' ')
[[ $names == "$expected_names" ]] || fail "the uninstall key holds the values «$names», not «$expected_names»"
for v in "${!entry[@]}"; do
  [[ -z ${entry[$v]} || $(value "$v") == "${entry[$v]}" ]] || fail "the uninstall key's $v is $(value "$v"), not ${entry[$v]}"
done
# EstimatedSize: the installed files' bytes, the subfolders' and the
# uninstaller's included, in KiB rounded up.
size_kib=$((16#$(value EstimatedSize | sed 's/^dword://') ))
bytes=$(files_bytes "$prog_dir")
real_kib=$(((bytes + 1023) / 1024))
((size_kib == real_kib)) ||
  fail "EstimatedSize is $size_kib KiB, the installed files $bytes bytes, $real_kib KiB ($(files_bytes "$prog_dir" -maxdepth 1) bytes without the subfolders)"
step "uninstall key: DisplayName $(value DisplayName), version $(value DisplayVersion), publisher $(value Publisher), $size_kib KiB (the files $bytes bytes), quietly removed by $(value QuietUninstallString); the ${#entry[@]} values it must carry and no other"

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

# As an administrator's script removes it: the command the entry names for a
# silent removal, run as Windows runs a command line, waited for.
cat >"$work/remove.js" <<JS
var shell = WScript.CreateObject("WScript.Shell");
var command = shell.RegRead("${uninstall_key//\\/\\\\}\\\\QuietUninstallString");
WScript.Echo(command);
WScript.Quit(shell.Run(command, 0, true));
JS
step "uninstalling by the entry's QuietUninstallString, $(value QuietUninstallString)"
timeout 300 "$wine" cscript //nologo "$(windows_path "$work/remove.js")" >"$work/uninstall.log" 2>&1
status=$?
((status == 0)) || fail "the silent removal by the entry's command ended with status $status: $(tail -5 "$work/uninstall.log")"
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
# Windows has Tahoma, which stands in for «MS Sans Serif» before Liberation
# Sans: with Wine's own Tahoma installed, the copy is drawn in a stand-in other
# than the last (and Wine's «MS Shell Dlg» is Tahoma then too).
cp /usr/share/wine/fonts/tahoma.ttf /usr/share/wine/fonts/tahomabd.ttf "$fonts/" || fail "no Wine's Tahoma (fonts-wine)"
step "starting the portable copy E:\\$portable_dir\\history-quiz.exe, Tahoma installed"
WINEQT_FORCE_STDERR_LOGGING=1 WINEQT_LOGGING_RULES='qt.qpa.fonts.debug=true' \
  "$wine" "E:\\$portable_dir\\history-quiz.exe" >"$work/quiz.stdout" 2>"$work/quiz.stderr" &
quiz_pid=$!
quiz=$(wait_window 120 "^${quiz_title}\$") || fail "the portable copy showed no window «$quiz_title» within 120 s"
poll 20 has_designed_size "$quiz" || fail "the portable copy's question window is ${w}x${h}, not the installed one's"
expect_quiz_active "the portable copy"
poll 20 settled "$quiz" "$out/portable-question-window.png" || fail "the portable copy's window keeps changing"
end_by_alt_f4 "the portable copy"
# The question window's face: the first stand-in there is, not the last.
faces=$(faces_in 0 '$')
grep -qx Tahoma <<<"$faces" || fail "with Tahoma installed Qt made no font engine for it, only: $(paste -sd ',' <<<"$faces")"
others=$(grep -Eiv "$sans" <<<"$faces" | paste -sd ',')
[[ -z $others ]] || fail "with Tahoma installed Qt drew with faces that are not the known sans ones: $others"
(cd "$work/stick" && find . -print0 | sort -z | xargs -0 ls -ld --time-style=+%s) >"$work/stick-after.txt"
diff "$work/stick-before.txt" "$work/stick-after.txt" >"$work/stick-diff.txt" ||
  fail "the portable copy wrote to its stick: $(head "$work/stick-diff.txt")"
step "portable copy: question window ${w}x${h} in $(paste -sd ',' <<<"$faces" | sed 's/,/, /g'), Alt+F4, status 0, nothing written to the stick"

echo "PASS: installed over an older copy and over a changed one, shortcut and every value of the uninstall entry, 50 answers by keys, score and results list, exit status 0, sans faces, removed by the entry's silent command without a trace, portable copy started in Tahoma ($((SECONDS - started)) s)"
