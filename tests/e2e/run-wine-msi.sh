#!/usr/bin/env bash
# The MSI package as an administrator deploys it, under Wine's msiexec on a
# private X server, in a Wine prefix of its own: installed silently, it puts
# exactly the portable copy's files into Program Files, the shortcut into the
# Start menu of all users and the entry, with every value, among the installed
# programs; the installed program takes the whole quiz by keys; the NSIS
# installer refuses to install over it; a package of a later version, built
# here from the same .wxs, upgrades it in place, and the older one then
# refuses; the silent removal, by the command the entry names, leaves drive C:
# and the registry as they were; and the package refuses to install over the
# NSIS installer's copy.
#
# usage: run-wine-msi.sh history-quiz-1.0.0-x64.msi history-quiz-1.0.0-setup.exe
#                        history-quiz-1.0.0-windows-x64.zip msi-settings.cmake screenshot-dir
set -uo pipefail
here=$(dirname "${BASH_SOURCE[0]}")
source "$here/wine-session.sh"

(($# == 5)) || {
  echo "usage: $0 package.msi setup.exe portable.zip msi-settings.cmake screenshot-dir" >&2
  exit 2
}
msi=$(realpath "$1")
setup=$(realpath "$2")
zip=$(realpath "$3")
settings=$(realpath "$4")
out=$5
mkdir -p "$out"
out=$(realpath "$out")
sources=$(realpath "$here/../..")
for f in "$msi" "$setup" "$zip" "$settings"; do
  [[ -f $f ]] || { echo "FAIL: no $f"; exit 1; }
done

readonly version=1.0.0 later_version=1.0.1
readonly shortcut_name='Тестирование по дисциплине «История» №1.lnk'
readonly install_dir='C:\Program Files\history-quiz'
readonly program="$install_dir\\history-quiz.exe"
readonly uninstall_root='HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Uninstall'
readonly portable_dir=history-quiz-1.0.0-windows-x64
# Windows Installer's status 1603 (a fatal error: here a launch condition
# refused), as a Linux exit status keeps it: its low 8 bits.
readonly refused=$((1603 % 256))
# NSIS's status when its script aborts the installer.
readonly nsis_aborted=2

wine_session hq-wine-msi

mkdir -p "$work/portable"
unzip -q "$zip" -d "$work/portable" || fail "cannot unzip $zip"
portable=$work/portable/$portable_dir
[[ -f $portable/history-quiz.exe ]] || fail "$zip holds no $portable_dir/history-quiz.exe"
prog_dir=$(unix_path "$install_dir")

# --- drive C: and the registry --------------------------------------------------

# What drive C: holds. Left out: the users' Temp folders (an NSIS uninstaller
# runs from a copy there that Windows deletes at the next boot) and the empty
# folder Windows Installer keeps its cache in, which every Windows has.
drive_c_files() {
  (cd "$drive_c" && find . -path './users/*/Temp' -prune -o -print | grep -vx './windows/Installer' | sort)
}
# export_key FILE [KEY]: the registry, or KEY, as regedit writes it (UTF-16),
# in UTF-8 with Linux line ends.
export_key() {
  rm -f "$work/export.reg"
  "$wine" regedit /E "$work_win\\export.reg" ${2:+"$2"} >>"$work/wine.log" 2>&1
  [[ -s $work/export.reg ]] || return 1
  iconv -f UTF-16 -t UTF-8 "$work/export.reg" | tr -d '\r' >"$1"
}
# registry FILE: the whole registry, one key to a paragraph. Left out: the
# display's devices and network cards, Hardware (Windows' record of this boot)
# and the rest of HKLM\System, which Wine's drivers write anew at each start
# and where neither package writes anything; Wine's own Temporary System
# Parameters, which it keeps only while a desktop runs;
# and the empty keys Windows Installer keeps its records in, which every
# Windows has once it has installed a package.
registry() {
  export_key "$work/registry.reg" || return 1
  awk 'BEGIN { RS = ""; ORS = "\n\n" }
    /^\[HKEY_LOCAL_MACHINE\\(Software\\(Wow6432Node\\)?Microsoft\\Windows NT\\CurrentVersion\\NetworkCards|Hardware|System)(\\|\])/ { next }
    /^\[HKEY_[^]\n]*\\Software\\Wine\\Temporary System Parameters(\\|\])/ { next }
    !/\n/ && /\\Installer(\\[^]]*)?\]$/ { next }
    { print }' "$work/registry.reg" >"$1"
}
same_as_before() { # same_as_before WHEN
  drive_c_files >"$work/files-after.txt"
  diff "$work/files-before.txt" "$work/files-after.txt" >"$work/left.txt" ||
    fail "$1: drive C: differs from before: $(head -20 "$work/left.txt")"
  registry "$work/registry-after.txt" || fail "$1: cannot export the registry"
  diff "$work/registry-before.txt" "$work/registry-after.txt" >"$work/left.txt" ||
    fail "$1: the registry differs from before: $(head -30 "$work/left.txt")"
}

work_win=$(windows_path "$work")
# Asked before the snapshot: cscript registers its own interfaces when first run.
programs_win=$(all_users_programs)
drive_c_files >"$work/files-before.txt"
registry "$work/registry-before.txt" || fail "cannot export the registry"
step "drive C: and the registry before: $(wc -l <"$work/files-before.txt") files and folders, $(grep -c '^\[' "$work/registry-before.txt") keys"

# --- the entry among the installed programs ---------------------------------------

# entries: the names of the keys below Uninstall that were not there before.
entries() {
  export_key "$work/uninstall.reg" "$uninstall_root" || return 1
  sed -n 's/^\[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\\(.*\)\]$/\1/p' "$work/uninstall.reg" |
    grep -vxF -f <(sed -n 's/^\[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\\(.*\)\]$/\1/p' "$work/registry-before.txt") ||
    true
}
# entry_values GUID: the entry's values, one NAME=VALUE a line, as regedit
# writes them but with continued lines joined and REG_EXPAND_SZ (hex(2))
# decoded, from the last export of entries.
entry_values() {
  key="[$uninstall_root\\$1]" awk '
    { sub(/^ +/, "") }
    /^\[/ { inside = ($0 == ENVIRON["key"]); next }
    !inside { next }
    /\\$/ { sub(/\\$/, ""); line = line $0; next }
    { print line $0; line = "" }' "$work/uninstall.reg" |
    grep '^"' | while IFS= read -r line; do
      if [[ $line == *'=hex(2):'* ]]; then
        hex=${line#*=hex(2):}
        printf '%s="%s"\n' "${line%%=*}" "$(printf "$(sed 's/,*$//; s/\([0-9a-f][0-9a-f]\)/\\x\1/g; s/,//g' <<<"$hex")" |
          iconv -f UTF-16LE -t UTF-8 | tr -d '\0')"
      else
        echo "$line"
      fi
    done
}
# check_entry VERSION PACKAGE: the one entry of the installed package, with
# every value Wine's msiexec and the package write, as expected; sets guid.
check_entry() {
  local names got line name want value folder_kib size_kib source
  names=$(entries) || fail "cannot export $uninstall_root"
  [[ $(wc -w <<<"$names") == 1 ]] || fail "$(wc -w <<<"$names") new entries among the installed programs, not 1: ${names:-none}"
  guid=$names
  [[ $guid =~ ^\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\}$ ]] || fail "the entry's key $guid is no upper-case ProductCode"
  got=$(entry_values "$guid") || fail "cannot export the entry $guid"
  source=$(windows_path "$(dirname "$2")")
  # NAME, a tab, the value as regedit shows it, or ~ and an extended regular
  # expression it must match.
  local expected=(
    'AuthorizedCDFPrefix	""'
    'Comments	""'
    'Contact	""'
    'DisplayIcon	"\"C:\\Program Files\\history-quiz\\history-quiz.exe\",0"'
    'DisplayName	"Тестирование по дисциплине \"История\" №1"'
    "DisplayVersion	\"$1\""
    'EstimatedSize	~^dword:[0-9a-f]{8}$'
    'HelpLink	""'
    'HelpTelephone	""'
    'InstallDate	~^"[0-9]{8}"$'
    'InstallLocation	"C:\\Program Files\\history-quiz\\"'
    "InstallSource	\"${source//\\/\\\\}\\\\\""
    'Language	dword:00000419'
    "ModifyPath	\"MsiExec.exe /X$guid\""
    'NoModify	dword:00000001'
    'NoRepair	dword:00000001'
    'Publisher	"history-quiz"'
    "QuietUninstallString	\"MsiExec.exe /X$guid /qn\""
    'ReadMe	""'
    'Size	""'
    "UninstallString	\"MsiExec.exe /X$guid\""
    'URLInfoAbout	""'
    'URLUpdateInfo	""'
    "Version	dword:$(printf '%02x%02x%04x' ${1//./ })"
    "VersionMajor	dword:$(printf '%08x' "${1%%.*}")"
    'VersionMinor	dword:00000000'
    'WindowsInstaller	dword:00000001'
  )
  local have_names want_names
  have_names=$(sed 's/^"\([^"]*\)"=.*/\1/' <<<"$got" | paste -sd ' ')
  want_names=$(printf '%s\n' "${expected[@]}" | cut -f1 | paste -sd ' ')
  [[ $have_names == "$want_names" ]] || fail "the entry's values are $have_names, not $want_names"
  for line in "${expected[@]}"; do
    name=${line%%	*} want=${line#*	}
    value=$(grep "^\"$name\"=" <<<"$got" | cut -d= -f2-)
    if [[ $want == '~'* ]]; then
      [[ $value =~ ${want#\~} ]] || fail "the entry's $name is $value, which does not match ${want#\~}"
    else
      [[ $value == "$want" ]] || fail "the entry's $name is $value, not $want"
    fi
  done
  # The installed files' bytes, the subfolders' included, in KiB rounded up.
  local bytes
  bytes=$(files_bytes "$prog_dir")
  folder_kib=$(((bytes + 1023) / 1024))
  size_kib=$((16#$(grep '^"EstimatedSize"=' <<<"$got" | sed 's/.*dword://')))
  ((size_kib == folder_kib)) ||
    fail "EstimatedSize is $size_kib KiB, the installed files $bytes bytes, $folder_kib KiB ($(files_bytes "$prog_dir" -maxdepth 1) bytes without the subfolders)"
  step "entry $guid: its $(wc -l <<<"$got") values as expected; version $1, $size_kib KiB (the files $bytes bytes)"
}

# --- installing -------------------------------------------------------------------

# msiexec_status ARGS...: runs Wine's msiexec with a log; sets status.
msiexec_status() {
  timeout 300 "$wine" msiexec "$@" /l*v "$(windows_path "$work/msiexec.log")" >"$work/msiexec.out" 2>&1
  status=$?
}
# refused_by PROPERTY VALUE: msiexec's last log shows the launch conditions
# stopping it, with PROPERTY set to VALUE (the reason), before any file was
# installed. Wine's log holds no launch condition's message (Windows' does).
refused_by() {
  local log
  log=$(tr -d '\0\r' <"$work/msiexec.log")
  grep -aqF "Property(S): $1 = $2" <<<"$log" ||
    { echo "no $1 = $2 in msiexec's log: $(grep -a "$1" <<<"$log" | head -5)"; return 1; }
  grep -aq 'Action start .*: LaunchConditions\.' <<<"$log" || { echo "no launch conditions in msiexec's log"; return 1; }
  ! grep -aq 'Action start .*: InstallFiles\.' <<<"$log" || { echo "files installed all the same"; return 1; }
}
same_tree() { # same_tree DIR WHAT: the installed folder holds exactly DIR's files
  diff -r "$1" "$prog_dir" >"$work/diff.txt" || fail "the installed files differ from $2's: $(head -20 "$work/diff.txt")"
}

step "installing: msiexec /i $(basename "$msi") /qn"
msiexec_status /i "$(windows_path "$msi")" /qn
((status == 0)) || fail "msiexec /i /qn ended with status $status: $(tail -5 "$work/msiexec.out")"
[[ -d $prog_dir ]] || fail "nothing in $install_dir"
same_tree "$portable" "the portable copy"
step "installed $(find "$prog_dir" -type f | wc -l) files into $install_dir, exactly the portable copy's"

[[ -n $programs_win ]] || fail "Windows names no Start-menu folder for all users"
lnk=$(unix_path "$programs_win")/$shortcut_name
[[ -f $lnk ]] || fail "no shortcut «$shortcut_name» in $programs_win; shortcuts: $(find "$drive_c" -name '*.lnk' -path '*Тест*')"
target=$(lnk_target "$lnk") || fail "cannot read the target of $lnk: $(od -c "$lnk" | head -5)"
[[ ${target,,} == "${program,,}" ]] || fail "the shortcut points at «$target», not at «$program»"
others=$(find "$drive_c" -name "$shortcut_name" -exec realpath {} + | grep -vxF "$(realpath "$lnk")")
[[ -z $others ]] || fail "the shortcut is also in $others"
step "Start-menu shortcut «$shortcut_name» in $programs_win (all users') only, -> $target"

check_entry "$version" "$msi"
first_guid=$guid

take_quiz "$target"

# --- the NSIS installer over the MSI copy ---------------------------------------------

step "the NSIS installer over it: $(basename "$setup") /S"
timeout 300 "$wine" "$setup" /S >"$work/setup.log" 2>&1
status=$?
((status == nsis_aborted)) || fail "the NSIS installer over the MSI copy ended with status $status, not $nsis_aborted (aborted)"
wait_gone 120 || fail "Wine's processes did not end within 120 s of the NSIS installer"
same_tree "$portable" "the portable copy (after the NSIS installer)"
[[ -z $(entries | grep -vxF "$first_guid") ]] || fail "the NSIS installer made an entry: $(entries)"
step "it refused with status $status: the MSI copy and its entry as they were, no NSIS entry"

# --- a later version upgrades it in place; the earlier one then refuses --------------

# Version 1.0.1 from the same .wxs and the same list of files, of a tree that
# no longer ships one file and ships a new one: the upgrade must take away the
# first, which only the old version's removal does.
later=$work/later/$portable_dir
mkdir -p "$work/later" "$work/later-lists"
cp -a "$portable" "$later"
rm "$later/licenses/THIRD-PARTY.txt" || fail "the portable copy has no licenses/THIRD-PARTY.txt"
echo "history-quiz $later_version" >"$later/NEWS.txt"
later_msi=$work/history-quiz-$later_version-x64.msi
cmake -DSTAGE="$later" -DOUT_DIR="$work/later-lists" -DUPGRADE_CODE="$(sed -n 's/^set(UPGRADE_CODE \(.*\))$/\1/p' "$settings")" \
  -DPROGRAM=history-quiz.exe -P "$sources/cmake/InstallFileLists.cmake" >"$work/later.log" 2>&1 &&
  cmake -DSETTINGS="$settings" -DSTAGE="$later" -DLISTS="$work/later-lists" -DOUT="$later_msi" -DVERSION=$later_version \
    -P "$sources/cmake/WindowsMsi.cmake" >>"$work/later.log" 2>&1 ||
  fail "cannot build the $later_version package: $(tail -5 "$work/later.log")"

step "upgrading: msiexec /i $(basename "$later_msi") /qn"
msiexec_status /i "$(windows_path "$later_msi")" /qn
((status == 0)) || fail "the upgrade ended with status $status: $(tail -5 "$work/msiexec.out")"
same_tree "$later" "version $later_version"
[[ -f $lnk ]] || fail "the upgrade took the shortcut away"
check_entry "$later_version" "$later_msi"
[[ $guid != "$first_guid" ]] || fail "version $later_version has the ProductCode of $version"
step "upgraded in place: licenses/THIRD-PARTY.txt gone, NEWS.txt there, one entry, of $later_version"

step "the older package over it: msiexec /i $(basename "$msi") /qn"
msiexec_status /i "$(windows_path "$msi")" /qn
((status == refused)) || fail "the older package ended with status $status, not $refused (1603, refused)"
why=$(refused_by WIX_DOWNGRADE_DETECTED "$guid") || fail "the older package: $why"
same_tree "$later" "version $later_version (after the older package)"
check_entry "$later_version" "$later_msi"
step "it refused with 1603 (WIX_DOWNGRADE_DETECTED, its launch condition); $later_version as it was"

# --- the silent removal, by the command the entry names --------------------------------

quiet=$(entry_values "$guid" | sed -n 's/^"QuietUninstallString"="\(.*\)"$/\1/p')
step "removing: $quiet"
# shellcheck disable=SC2086
timeout 300 "$wine" $quiet >"$work/remove.log" 2>&1
status=$?
((status == 0)) || fail "«$quiet» ended with status $status"
wait_gone 120 || fail "Wine's processes did not end within 120 s of the removal"
[[ ! -e $prog_dir && ! -e $lnk ]] || fail "the removal left $install_dir or the shortcut"
same_as_before "after the removal"
step "removed: drive C: and the registry as before the package"

# --- the MSI package over the NSIS installer's copy ----------------------------------------

step "the NSIS installer: $(basename "$setup") /S, then the package over its copy"
timeout 300 "$wine" "$setup" /S >"$work/setup.log" 2>&1
status=$?
((status == 0)) || fail "the NSIS installer ended with status $status"
msiexec_status /i "$(windows_path "$msi")" /qn
((status == refused)) || fail "the package over the NSIS copy ended with status $status, not $refused (1603, refused)"
# As Wine holds it (its log shows), the value lacks its closing quote.
why=$(refused_by NSIS_COPY "\"$install_dir\\uninstall.exe") || fail "the package over the NSIS copy: $why"
[[ -z $(entries | grep -vx 'history-quiz') ]] || fail "the package made an entry over the NSIS copy: $(entries)"
diff -r -x uninstall.exe "$portable" "$prog_dir" >"$work/diff.txt" || fail "the NSIS copy changed: $(head "$work/diff.txt")"
timeout 300 "$wine" "$install_dir\\uninstall.exe" /S >"$work/uninstall.log" 2>&1 || fail "the NSIS uninstaller failed"
wait_gone 300 || fail "Wine's processes did not end within 300 s of the NSIS uninstaller"
same_as_before "after the NSIS installer and its uninstaller"
step "it refused with 1603 (NSIS_COPY, its launch condition); the NSIS copy as it was, then removed by its own uninstaller"

echo "PASS: MSI package installed silently, files, all-users shortcut, entry, 50 answers by keys, NSIS refused, upgraded to $later_version in place, downgrade refused, removed without a trace, refused over the NSIS copy ($((SECONDS - started)) s)"
