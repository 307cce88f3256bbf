#!/usr/bin/env bash
# The lab's results folder on Windows, under Wine on a private X server, in a
# Wine prefix of its own:
#   the MSI package installed with RESULTSFOLDER and ASKNAME writes the two
#   policy values (as `reg query` shows them); the installed program, taken
#   by keys, leaves exactly one record in that folder, with the score the box
#   showed; the package's removal takes both values away again;
#   the policy set by `reg add` to a folder that cannot be made: the program
#   reads it, the run ends as always and the results window shows its fault
#   in red, and nothing is written;
#   the teacher's window, `history-quiz.exe --results FOLDER`, lists the
#   record and writes the combined class-results.csv beside it.
#
# usage: run-wine-results.sh history-quiz-1.0.0-x64.msi history-quiz-1.0.0-windows-x64.zip screenshot-dir
set -uo pipefail
here=$(dirname "${BASH_SOURCE[0]}")
source "$here/wine-session.sh"

(($# == 3)) || { echo "usage: $0 package.msi portable.zip screenshot-dir" >&2; exit 2; }
msi=$(realpath "$1")
zip=$(realpath "$2")
out=$3
mkdir -p "$out"
out=$(realpath "$out")
for f in "$msi" "$zip"; do
  [[ -f $f ]] || { echo "FAIL: no $f"; exit 1; }
done

readonly policy_key='HKLM\SOFTWARE\Policies\history-quiz'
readonly program='C:\Program Files\history-quiz\history-quiz.exe'
readonly folder_win='C:\results\history'
readonly portable_dir=history-quiz-1.0.0-windows-x64
readonly record_name='^[0-9]{4}-[0-9]{2}-[0-9]{2}_[0-9]{2}-[0-9]{2}-[0-9]{2}_.*\.csv$'
# The fault's red, as the results window draws it.
readonly fault_red='#A00000'

wine_session hq-wine-results

# policy VALUE: the policy value as `reg query` shows it (64-bit view): its
# type and data, or nothing.
policy() {
  "$wine" reg query "$policy_key" /v "$1" /reg:64 2>>"$work/wine.log" | tr -d '\r' |
    awk -v v="$1" '$1 == v { $1 = ""; sub(/^ +/, ""); print }'
}
records_in() { find "$1" -maxdepth 1 -type f -printf '%f\n' | grep -E "$record_name"; }

# --- the MSI's properties ------------------------------------------------------------

folder=$(unix_path 'C:\')results/history
mkdir -p "$folder"
step "installing: msiexec /i $(basename "$msi") /qn RESULTSFOLDER=$folder_win ASKNAME=0"
timeout 300 "$wine" msiexec /i "$(windows_path "$msi")" /qn "RESULTSFOLDER=$folder_win" ASKNAME=0 \
  >"$work/msiexec.out" 2>&1 || fail "msiexec /i ended with status $?: $(tail -5 "$work/msiexec.out")"
[[ $(policy ResultsFolder) == "REG_SZ $folder_win" ]] || fail "ResultsFolder is «$(policy ResultsFolder)», not REG_SZ $folder_win"
[[ $(policy AskName) == 'REG_DWORD 0x0' ]] || fail "AskName is «$(policy AskName)», not REG_DWORD 0x0"
step "reg query $policy_key: ResultsFolder REG_SZ $folder_win, AskName REG_DWORD 0x0"

take_quiz "$program"
mapfile -t records < <(records_in "$folder")
((${#records[@]} == 1)) || fail "${#records[@]} records in $folder_win after one run, not 1: $(ls -A "$folder")"
record=$folder/${records[0]}
[[ -z $(find "$folder" -mindepth 1 -not -name "${records[0]}") ]] || fail "more than the record in $folder_win: $(ls -A "$folder")"
# The mark, the header, then the run: its score and percent as the box showed
# them, of 60, the computer and the user Wine gives.
head -c 3 "$record" | cmp -s - <(printf '\xef\xbb\xbf') || fail "${records[0]} does not start with UTF-8's byte-order mark"
row=$(tail -c +4 "$record" | tr -d '\r' | awk 'NR == 2')
IFS=';' read -r when computer user name got total percent _ <<<"$row"
[[ $got == "$expected_got" && $total == 60 && $percent == "$expected_percent" && -z $name ]] ||
  fail "the record holds «$got;$total;$percent» (name «$name»), not the box's $expected_got;60;$expected_percent: $row"
[[ -n $computer && -n $user && $when =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}\ [0-9]{2}:[0-9]{2}:[0-9]{2}$ ]] ||
  fail "the record's time, computer or user is missing: $row"
cp "$out/results-window.png" "$work/results-saved.png"
step "record ${records[0]}: $when, $computer, $user, $got of $total, $percent%"

# --- the teacher's window ----------------------------------------------------------------

step "the teacher's window: history-quiz.exe --results $folder_win"
"$wine" "$program" --results "$folder_win" >"$work/teacher.stdout" 2>"$work/teacher.stderr" &
quiz_pid=$!
teacher=$(wait_window 120 '^Результаты класса$') || fail "no window «Результаты класса» within 120 s"
combined=$folder/class-results.csv
poll 30 test -s "$combined" || fail "no class-results.csv in $folder_win"
# The combined table: the record's own header and row.
cmp -s "$combined" "$record" || fail "class-results.csv is not the one record's header and row: $(diff <(tr -d '\r' <"$combined") <(tr -d '\r' <"$record"))"
poll 10 is_active "$teacher" || fail "the teacher's window is not active"
keys_to "$teacher"
poll 20 settled "$teacher" "$out/teacher-window.png" || fail "the teacher's window keeps changing"
end_by_alt_f4 "the teacher's window"
step "«Результаты класса»: class-results.csv holds the record; saved $out/teacher-window.png"

step "removing: msiexec /x $(basename "$msi") /qn"
timeout 300 "$wine" msiexec /x "$(windows_path "$msi")" /qn >"$work/msiexec.out" 2>&1 ||
  fail "msiexec /x ended with status $?: $(tail -5 "$work/msiexec.out")"
[[ -z $(policy ResultsFolder)$(policy AskName) ]] || fail "the removal left ResultsFolder «$(policy ResultsFolder)», AskName «$(policy AskName)»"
step "removed: neither value is left"

# --- the policy by reg add, a folder that cannot be made ------------------------------

mkdir -p "$work/portable"
unzip -q "$zip" -d "$work/portable" || fail "cannot unzip $zip"
portable=$work/portable/$portable_dir
[[ -f $portable/history-quiz.exe ]] || fail "$zip holds no $portable_dir/history-quiz.exe"
[[ -f $portable/policy/history-quiz.admx ]] || fail "the portable copy holds no policy\\history-quiz.admx"
missing_win='C:\results\no-such-folder'
"$wine" reg add "$policy_key" /v ResultsFolder /t REG_SZ /d "$missing_win" /reg:64 /f >>"$work/wine.log" 2>&1 ||
  fail "reg add $policy_key ResultsFolder failed"
step "reg add $policy_key /v ResultsFolder /d $missing_win (no such folder)"
take_quiz "$(windows_path "$portable/history-quiz.exe")"
[[ ! -e $(unix_path "$missing_win") ]] || fail "the program made $missing_win"
[[ -z $(records_in "$folder" | grep -vxF "${records[0]}") ]] || fail "a record appeared in $folder_win"
# The fault is the results window's only red: none without it.
red_pixels() { convert "$1" -fill black +opaque "$fault_red" -fill white -opaque "$fault_red" -format '%[fx:int(mean*w*h+0.5)]' info:; }
faulted=$(red_pixels "$out/results-window.png") saved=$(red_pixels "$work/results-saved.png")
((faulted > 50 && saved == 0)) ||
  fail "the results window has $faulted red pixels with the folder missing and $saved with the record saved"
cp "$out/results-window.png" "$out/results-window-not-saved.png"
step "the folder missing: nothing written, the results window's fault in red ($faulted pixels, none when saved)"

echo "PASS: MSI RESULTSFOLDER/ASKNAME in the policy key and gone with the package, the record of a run by keys with the box's score, the teacher's window and class-results.csv, the policy by reg add read and its folder's fault shown ($((SECONDS - started)) s)"
