#!/usr/bin/env bash
# A blind student takes the whole quiz with the real Orca: its own X server,
# window manager, session bus, speech-dispatcher with espeak-ng and Orca with
# default preferences in a temporary home; keys only, through xdotool. What
# Orca says is read from its debug log, and each step waits for the speech it
# expects.
#
# usage: run-orca.sh path/to/history-quiz [name-and-fault]
#   name-and-fault: with the administrator's setting (its file at the fixed
#     path, in a mount namespace, as root) asking the name and naming a folder
#     that is not there: Orca reads the name window's prompt, and with the
#     results the fault that the record was not saved.
#   HQ_ORCA_KEEP=1 keeps the logs (Orca's among them) in the temporary folder.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/xserver.sh"
source "$(dirname "${BASH_SOURCE[0]}")/setting.sh"
export LC_ALL=C.UTF-8

(($# == 1)) || [[ $# == 2 && $2 == name-and-fault ]] || {
  echo "usage: $0 path/to/history-quiz [name-and-fault]" >&2
  exit 2
}
bin=$(realpath "$1")
mode=${2:-plain}
[[ $mode == plain ]] || setting_namespace "$0" "$@"

readonly quiz_title='Тестирование по дисциплине "История" №1'
readonly results_title='Список неправильно отвеченных вопросов'

work=$(mktemp -d /tmp/hq-orca.XXXXXX)
log=$work/orca.log
display='' quiz_pid='' quiz_status=''
# Every process this test starts, and every one those start in turn (the
# accessibility bus, speech-dispatcher's modules), carries this in its
# environment; the clean-up ends exactly those.
export HQ_ORCA_RUN=$work

cleanup() {
  trap - EXIT
  end_tagged "HQ_ORCA_RUN=$work"
  [[ $mode == plain ]] || umount /etc/xdg "$work/xdg" 2>/dev/null
  if [[ -n ${HQ_ORCA_KEEP:-} ]]; then
    echo "logs kept in $work"
  else
    rm -rf "$work"
  fi
}
trap cleanup EXIT
trap 'fail "interrupted"' INT TERM HUP

fail() {
  echo "FAIL: $*"
  echo "--- what Orca said ---"
  utterances 0 | tail -n 40
  echo "--- program's stderr ---"
  tail -n 30 "$work/quiz.stderr" 2>/dev/null
  exit 1
}

step() { echo "-- $*"; }

# utterances FROM: what Orca said after line FROM of its log, one a line,
# each prefixed by its line number in the log and a tab.
utterances() { orca_utterances "$log" "$1"; }

# said ERE: true once Orca has said, after line $from, an utterance that
# matches ERE as a whole; sets $heard to it and moves $from past it.
from=0 heard=''
said() {
  local hit
  hit=$(utterances "$from" | RE="$1" awk -F '\t' '$2 ~ ENVIRON["RE"] { print; exit }')
  [[ -n $hit ]] || return 1
  from=${hit%%$'\t'*}
  heard=${hit#*$'\t'}
}
# expect SECONDS ERE WHAT
expect() { poll "$1" said "$2" || fail "Orca did not say $3 within $1 s (expected /$2/)"; }
mark() { from=$(wc -l <"$log"); }
key() { xdotool key --clearmodifiers "$@"; }

# A text field's text as the program reported it to Orca on its way in: its
# length, and the first 100 characters, all that Orca's log keeps of it.
reported_text() {
  local shown=$1
  ((${#shown} > 100)) && shown="${shown:0:100} (...)"
  grep -aqF "OBJECT EVENT: object:text-changed:insert (0, ${#1}, $shown)" "$log"
}

# --- X server, window manager, session bus, speech, Orca -----------------------

start_xvfb "$work/xvfb.log" || fail "could not start Xvfb"
step "Xvfb on $display"

private_home "$work"
start_session_bus "$work" || fail "the session bus did not start"
start_openbox "$work" || fail "openbox did not come up"
step "session bus and openbox up"
start_speech "$work" || fail "speech-dispatcher did not start: $(tail -n 5 "$work/speechd.out")"
start_orca "$work" "$log"
poll 90 said "^Screen reader on\\.\$" || fail "Orca did not start: $(tail -n 5 "$work/orca.out")"
step "Orca speaking"

# --- the quiz ------------------------------------------------------------------

if [[ $mode == name-and-fault ]]; then
  private_xdg "$work" || fail "no private /etc/xdg"
  quiz_setting '[results]' "folder=$work/absent" 'askName=true'
fi
mark
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$bin" >"$work/quiz.stdout" 2>"$work/quiz.stderr" &
quiz_pid=$!

if [[ $mode == name-and-fault ]]; then
  # The name window: its title, then its field by the prompt.
  expect 60 "^${quiz_title} dialog\.\$" "the name window's title"
  expect 30 '^Фамилия и имя text\.$' "the name window's prompt"
  step "the name window: «$heard»"
  # Latin letters: a change of layout under Orca upsets its keys; a Cyrillic
  # name is typed in the other tests.
  xdotool type --delay 30 'Ivanov'
  expect 30 '^v ?$' "the name's last letter typed"
  key Return
fi

declare -A question # what Orca said each question is
# hear_question N: Orca reads question N whole, as the program filled it in.
hear_question() {
  expect 60 "^Вопрос №$1\\. .+ read only text\\.\$" "question $1"
  local text=${heard#"Вопрос №$1. "}
  text=${text%" read only text."}
  # Question 1 is in the field before the window shows, so no insertion is
  # reported for it: the field's name, which the program gives it from the
  # same text, stands in.
  { (($1 == 1)) && grep -aqF "name='Вопрос №1. $text' role='text'" "$log"; } || poll 30 reported_text "$text" ||
    fail "Orca read question $1 as «$text», not as the program's text of it"
  question[$1]=$text
  echo "   question $1: «$text»"
}
# tick K: the digit K ticks its box, and Orca reads the box by its caption.
tick() {
  key "$1"
  expect 30 '^.+ check box checked\.$' "box $1's caption and tick"
  [[ $heard != 'check box checked.' ]] || fail "box $1 read without its caption"
}

expect 60 "^${quiz_title} frame\\.\$" "the window's title"
hear_question 1
step "at start: $(printf '«%s» ' "$quiz_title frame." "Вопрос №1. ${question[1]} read only text.")"

tick 1
step "on the digit 1: «$heard»"
key Return
hear_question 2

# Keypad Enter is Orca's "where am I": it reads where the student is and
# leaves the answer alone; Return then accepts question 2, not 3.
tick 2
key KP_Enter
expect 30 '^Вопрос №2 .+ check box checked\.$' "where am I"
step "keypad Enter, where am I: «$heard»"
# A keypad Enter that reaches the program anyway accepts nothing either:
# Orca's "bypass" command passes the next key on, as Qt does by itself with a
# key Orca answers too late for. "Where am I" then still finds question 2
# with box 2 ticked.
key Insert+BackSpace
expect 30 '^Bypass mode enabled\.$' "that it lets the next key through"
key KP_Enter
expect 30 '^return $' "the key let through"
key KP_Enter
expect 30 '^Вопрос №2 .+ check box checked\.$' "where am I, after a keypad Enter let through"
key Return
hear_question 3

# Nothing ticked: the warning is read, and the same question goes on.
key Return
expect 30 '^alert Warning\.$' "the warning's title"
expect 30 '^Ответ не выбран\.$' "the warning's text"
step "the empty answer: «Ответ не выбран.»"
key Return
# Back in the question window, as Orca tells: keys pressed before that would
# go to the closing box.
expect 30 "^${quiz_title} frame\\.\$" "the question window's title again"
# Accepted from the question field itself, twice running: the focus is
# already there, and each new question must still be read.
for n in 3 4; do
  tick 1
  key shift+Tab
  expect 30 "^Вопрос №$n\\. .+ read only text\\.\$" "question $n again, back in its field"
  key Return
  hear_question $((n + 1))
  step "accepted from the question field: «Вопрос №$((n + 1)). ${question[$((n + 1))]} read only text.»"
done
for n in $(seq 5 49); do
  tick 1
  key Return
  hear_question $((n + 1))
done

tick 1
key Return
expect 60 '^alert Warning\.$' "the score box's title"
# The box shows the score on two lines; Orca says them as one, which its log
# keeps on two lines.
expect 30 '^Правильных ответов: [0-9]+$' "the score"
percent=$(sed -n "$((from + 1)){s/^ *//;s/'.*//;p}" "$log")
[[ $percent =~ ^[0-9]+%\.?$ ]] || fail "the score read without its percentage: «$heard» «$percent»"
step "the score: «$heard $percent»"
key Return
expect 60 "^${results_title} frame\\.\$" "the results window's title"
expect 30 '^№[0-9]+ .+$' "the first missed question"
n=${heard%% *}
n=${n#№}
[[ $heard == "№$n ${question[$n]}" ]] || fail "the first missed question read as «$heard»"
step "the results: «${results_title} frame.» … «$heard»"
if [[ $mode == name-and-fault ]]; then
  expect 30 '^Результат НЕ сохранён для учителя: покажите его учителю\.?$' "the record's fault"
  step "the fault: «$heard»"
fi

key alt+F4
quiz_ended() { ! kill -0 "$quiz_pid" 2>/dev/null; }
poll 60 quiz_ended || fail "the program did not end on Alt+F4"
wait "$quiz_pid"
quiz_status=$?
((quiz_status == 0)) || fail "the program ended with status $quiz_status"
echo "keys Qt waited on Orca for in vain: $(grep -c 'keyEventError' "$work/quiz.stderr")"
echo PASS
