#!/usr/bin/env bash
# A blind student takes the whole quiz of the web page with the real Orca in
# Firefox ESR: its own X server, window manager, session bus, speech-dispatcher
# with espeak-ng and Orca with default preferences in a temporary home, the
# page opened from disk in a fresh profile, keys only, through xdotool. What
# Orca says is read from its debug log, each step waits for the speech it
# expects, and every text is held against the native quiz core's: question 1
# read whole on arrival and each next one after Enter (once from the question
# field itself), every box by its caption and state on Tab and Space, several
# digits on one question each ticking or unticking its box, the warning's text
# once on an empty answer (twice on one question, closed by Enter, then by Esc,
# once from «Принять ответ») and the question heard again after it, the score
# once when its box opens, the results list by its name from its first line, a
# fresh question 1 after it with nothing else said before it, and the focus
# never on the page's body, and «Выход» twice from the question field, the
# question heard each time. The window is 800 by 700, so that questions wrap.
#
# usage: run-orca-web.sh path/to/history-quiz.html path/to/quiz-dump
#   quiz-dump: the native core's texts (tests/wasm/quiz-dump.cpp)
#   HQ_ORCA_KEEP=1 keeps the logs (Orca's among them) in the temporary folder.
set -uo pipefail
here=$(dirname "$(realpath "${BASH_SOURCE[0]}")")
source "$here/xserver.sh"
export LC_ALL=C.UTF-8

(($# == 2)) || {
  echo "usage: $0 path/to/history-quiz.html path/to/quiz-dump" >&2
  exit 2
}
# Debian's Firefox ESR, Orca and what they run on; nothing is fetched when
# they are there already.
"$here/../../scripts/install-deps.sh" firefox-esr orca speech-dispatcher espeak-ng speech-dispatcher-espeak-ng \
  at-spi2-core dbus-daemon dbus-bin xvfb openbox xdotool x11-utils imagemagick python3 >&2 ||
  exit 1
page=$(realpath "$1")
dump=$(realpath "$2")
[[ -f $page && -x $dump ]] || {
  echo "no page at $1 or no quiz-dump at $2" >&2
  exit 2
}

readonly quiz_title='Тестирование по дисциплине "История" №1'
readonly results_title='Список неправильно отвеченных вопросов'

work=$(mktemp -d /tmp/hq-orca-web.XXXXXX)
log=$work/orca.log
display='' orca_pid=''
# Every process this test starts, and every one those start in turn (the
# accessibility bus, speech-dispatcher's modules, Firefox's content
# processes), carries this in its environment; the clean-up ends exactly those.
export HQ_ORCA_WEB_RUN=$work

cleanup() {
  trap - EXIT
  end_tagged "HQ_ORCA_WEB_RUN=$work"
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
  orca_utterances "$log" 0 | tail -n 40
  local quiet
  quiet=$(($(date +%s) - $(stat -c %Y "$log" 2>/dev/null || date +%s)))
  if [[ -n $orca_pid ]] && kill -USR1 "$orca_pid" 2>/dev/null; then
    sleep 1
    echo "--- where Orca stands, $quiet s after it last wrote its log ---"
    tail -n 40 "$log" | grep -a -A2 '^  File \|^Thread\|^Current thread'
  fi
  [[ -n $display ]] && import -display "$display" -window root "$work/screen.png" 2>/dev/null &&
    echo "(the screen at that moment: $work/screen.png, kept with HQ_ORCA_KEEP=1)"
  exit 1
}

step() { echo "-- $*"; }

# said HOW TEXT: true once Orca has said, after line $from, an utterance that
# is TEXT (HOW = is), begins with it (starts) or holds it (has), or matches the
# ERE TEXT as a whole (matches); sets $heard to it and moves $from past it.
from=0 heard=''
said() {
  local hit
  hit=$(orca_utterances "$log" "$from" | HOW=$1 TEXT=$2 awk -F '\t' '
    function hit(s, t) {
      if (ENVIRON["HOW"] == "is") return s == t
      if (ENVIRON["HOW"] == "starts") return index(s, t) == 1
      if (ENVIRON["HOW"] == "has") return index(s, t) > 0
      return s ~ t
    }
    hit($2, ENVIRON["TEXT"]) { print; exit }')
  [[ -n $hit ]] || return 1
  from=${hit%%$'\t'*}
  heard=${hit#*$'\t'}
}
# expect SECONDS HOW TEXT WHAT
expect() { poll "$1" said "$2" "$3" || fail "Orca did not say $4 within $1 s (expected $2 «$3»)"; }
mark() { from=$(wc -l <"$log"); }
key() { xdotool key --clearmodifiers "$@"; }

# --- what the page must show: the native core's texts --------------------------

# Each question n gets option tick[n] ticked, which Tab reaches from the
# question field in tick[n] steps, or on a few questions the digits digits[n],
# each one ticking or unticking its option; the score for that is the core's.
declare -A question option tick count
declare -A digits=([7]="1 2" [14]="1 2 3" [42]="2 4 2")
# texts TICKS...: the native core's questions, one a line («N, count,
# question, options» by tabs), then «score» and the score's two lines.
texts() {
  "$dump" bank >"$work/bank.json" && "$dump" run "$@" >"$work/run.json" &&
    python3 -c '
import json, sys
bank, run = (json.load(open(f, encoding="utf-8")) for f in sys.argv[1:])
for n, q in enumerate(bank, 1):
    print("\t".join([str(n), str(q["count"]), q["text"]] + q["options"][: q["count"]]))
print("score\t" + run["score"].replace("\r", "\t"))
print("missed\t" + (run["missed"] or [""])[0])
' "$work/bank.json" "$work/run.json"
}
ticks=()
while IFS=$'\t' read -r n c _; do
  [[ $n == score || $n == missed ]] && continue
  t=00000
  if [[ -n ${digits[$n]:-} ]]; then
    for k in ${digits[$n]}; do
      ((k <= c)) || { echo "FAIL: question $n has no option $k" && exit 1; }
      t="${t:0:k-1}$((1 - ${t:k-1:1}))${t:k}"
    done
  else
    k=$(((n - 1) % c + 1))
    t="${t:0:k-1}1${t:k}"
  fi
  ticks+=("$t")
done < <(texts $(printf '10000 %.0s' $(seq 1 50)))
((${#ticks[@]} == 50)) || fail "the core gave ${#ticks[@]} questions, not 50"
while IFS=$'\t' read -r n c q rest; do
  [[ $n == score ]] && { score_line=$c score_percent=$q; continue; }
  [[ $n == missed ]] && { first_missed=$c; continue; }
  question[$n]=$q
  count[$n]=$c
  IFS=$'\t' read -r -a opts <<<"$rest"
  for k in $(seq 1 "$c"); do option[$n,$k]=${opts[k - 1]}; done
  tick[$n]=$(((n - 1) % c + 1))
done < <(texts "${ticks[@]}")
[[ $score_line == "Правильных ответов: "* && -n $score_percent ]] || fail "the core gave no score"
[[ -n $first_missed ]] || fail "the core's list of missed questions is empty for this run"

# --- X server, window manager, session bus, speech, Orca --------------------------

start_xvfb "$work/xvfb.log" || fail "could not start Xvfb"
step "Xvfb on $display"
private_home "$work"
start_session_bus "$work" || fail "the session bus did not start"
start_openbox "$work" || fail "openbox did not come up"
start_speech "$work" || fail "speech-dispatcher did not start: $(tail -n 5 "$work/speechd.out")"
start_orca "$work" "$log"
orca_pid=$!
poll 90 said is "Screen reader on." || fail "Orca did not start: $(tail -n 5 "$work/orca.out")"
step "Orca speaking"

# --- Firefox ESR, a fresh profile that shows only the page ---------------------------

profile=$work/profile
mkdir -p "$profile"
cat >"$profile/user.js" <<'EOF'
user_pref("browser.shell.checkDefaultBrowser", false);
user_pref("browser.startup.homepage_override.mstone", "ignore");
user_pref("startup.homepage_welcome_url", "");
user_pref("startup.homepage_welcome_url.additional", "");
user_pref("browser.aboutwelcome.enabled", false);
user_pref("browser.newtab.preload", false);
user_pref("browser.newtabpage.enabled", false);
user_pref("datareporting.policy.dataSubmissionEnabled", false);
user_pref("datareporting.policy.firstRunURL", "");
user_pref("datareporting.healthreport.uploadEnabled", false);
user_pref("toolkit.telemetry.enabled", false);
user_pref("toolkit.telemetry.unified", false);
user_pref("toolkit.telemetry.archive.enabled", false);
user_pref("toolkit.telemetry.server", "");
user_pref("app.update.auto", false);
user_pref("app.update.disabledForTesting", true);
user_pref("app.normandy.enabled", false);
user_pref("app.shield.optoutstudies.enabled", false);
user_pref("extensions.update.enabled", false);
user_pref("browser.translations.enable", false);
user_pref("browser.translations.automaticallyPopup", false);
user_pref("browser.safebrowsing.malware.enabled", false);
user_pref("browser.safebrowsing.phishing.enabled", false);
user_pref("browser.safebrowsing.downloads.enabled", false);
user_pref("network.captive-portal-service.enabled", false);
user_pref("network.connectivity-service.enabled", false);
user_pref("browser.sessionstore.resume_from_crash", false);
user_pref("toolkit.startup.max_resumed_crashes", -1);
user_pref("browser.tabs.warnOnClose", false);
EOF
# The window 800 by 700, as Firefox keeps a window's size in the profile: on
# a screen that size questions wrap in the field.
cat >"$profile/xulstore.json" <<'EOF'
{"chrome://browser/content/browser.xhtml": {"main-window":
  {"screenX": "0", "screenY": "0", "width": "800", "height": "700", "sizemode": "normal"}}}
EOF
mark
MOZ_CRASHREPORTER_DISABLE=1 firefox-esr --no-remote --new-instance --profile "$profile" "file://$page" \
  >"$work/firefox.out" 2>&1 &

# Firefox gives the focus to the document, which Orca hears as the page's
# body, only when no control has it: from question 1 on it must never.
question_one_at=''
focus_kept() {
  [[ -n $question_one_at ]] || return 0
  local lost
  lost=$(sed -n "$((question_one_at + 1)),\$p" "$log" |
    grep -a 'object:state-changed:focused for \[document web .*(1, 0, 0)' | head -n 3)
  [[ -z $lost ]] || fail "the focus went to the page's body: $lost"
}
# hear_question N [WHY]: Orca reads question N whole, «Вопрос №N. <question>»:
# the question field's name as the focus comes to it, its role after it.
# A question whose line at the caret, read after the field's role, is not
# the whole text wraps in the field.
declare -A wrapped=()
hear_question() {
  expect 60 starts "Вопрос №$1. ${question[$1]}" "question $1 whole${2:+ $2}"
  echo "   question $1: «$heard»"
  local line=${heard#*" read only entry "}
  [[ $line != "$heard" && $line != "${question[$1]}" ]] && wrapped[$1]=1
  focus_kept
}
# to_box N K: Tab from the question field through the boxes to box K of
# question N, each read by its caption as not ticked.
to_box() {
  local k
  for k in $(seq 1 "$2"); do
    key Tab
    expect 60 is "${option[$1,$k]} check box not checked." "box $k of question $1 by its caption"
  done
}
# back_on_question N WHY: the focus is back on question N's field, as
# Firefox tells Orca. Orca may say nothing of it: when it takes the closing
# box's key after the box is gone, it puts itself on the field at once, and
# the focus that follows is no news to it.
back_on_question() {
  focus_on_question() {
    local hit
    hit=$(grep -anF "object:state-changed:focused for [entry | Вопрос №$1. ${question[$1]}] in" "$log" |
      awk -F: -v from="$from" '$1 > from && /\(1, 0, 0\)/ { print $1; exit }')
    [[ -n $hit ]] && from=$hit
  }
  poll 60 focus_on_question "$1" || fail "the focus did not come back to question $1's field $2"
  echo "   back on question $1's field $2"
  focus_kept
}
# spoken_after SENT: seconds from SENT (date +%s.%N) to the utterance at
# line $from of Orca's log, which stamps each line with the time of day.
delays=()
spoken_after() {
  local at
  at=$(sed -n "${from}s/ - SPEECH OUTPUT.*//p" "$log")
  awk -v a="$(date -d "$(date -d "@${1%.*}" +%F) $at" +%s.%N)" -v b="$1" 'BEGIN { printf "%.3f\n", a - b }'
}
space() {
  key space
  expect 60 is "$1" "«$1» on Space"
}

# flaw WHAT: a fault in what the student hears that leaves the run able to go
# on; the run goes on, so that one run tells them all, and fails at its end.
flaws=()
flaw() {
  echo "FLAW: $*"
  flaws+=("$*")
}
# quiet_for SECONDS: Orca has written nothing to its log for that long.
quiet_for() {
  local size
  size=$(wc -l <"$log")
  sleep "$1"
  ((size == $(wc -l <"$log")))
}
# said_since LINE [TO]: what Orca said after line LINE of its log (and before
# line TO), one a line, each quoted.
said_since() {
  orca_utterances "$log" "$1" | awk -F '\t' -v to="${2:-0}" 'to == 0 || $1 < to { print "«" $2 "»" }'
}
# said_once LINE TEXT WHAT: once Orca is quiet, TEXT is in one utterance only
# of those after line LINE.
said_once() {
  # Quiet for 2 s: what Orca had to say is all said.
  poll 60 quiet_for 2 || fail "Orca did not fall quiet $3"
  local times
  times=$(said_since "$1" | grep -cF -- "$2")
  ((times == 1)) || flaw "Orca said «$2» $times times $3: $(said_since "$1" | grep -F -- "$2" | paste -sd ' ')"
}
# names_control: a line of Orca's that names a control or a place on the
# page; its «leaving panel.» as the focus leaves the group is none, nor the
# echo of a key.
names_control() { grep -v '^«leaving ' | grep -qE 'check box|push button|panel|main content|entry|dialog'; }
# nothing_before LINE WHAT: Orca named no control and no place on the page
# between line LINE and the utterance at line $from.
nothing_before() {
  local before
  before=$(said_since "$1" "$from")
  [[ -n $before ]] && echo "   before it: $(paste -sd ' ' <<<"$before")"
  names_control <<<"$before" && flaw "Orca said $(paste -sd ' ' <<<"$before") $2"
  return 0
}
# refuse N CLOSE WHY: Enter with nothing ticked: the warning's text said once
# as it opens, the box closed by the key CLOSE, and question N heard again,
# once, with nothing else said between the box's close and the question.
refuse() {
  local opened closed
  mark
  opened=$from
  key Return
  expect 60 has "Ответ не выбран" "the warning's text when it opens $3"
  step "the empty answer $3: «$heard»"
  said_once "$opened" "Ответ не выбран" "as the warning opened $3"
  mark
  closed=$from
  key "$2"
  back_on_question "$1" "after the warning closed $3"
  from=$closed
  if poll 60 said starts "Вопрос №$1. ${question[$1]}"; then
    echo "   question $1 again: «$heard»"
    nothing_before "$closed" "before question $1 after the warning closed $3"
    said_once "$closed" "Вопрос №$1. ${question[$1]}" "after the warning closed $3"
  else
    flaw "Orca did not say question $1 again after the warning closed $3"
  fi
  mark
}
# tick_by_digits N: the digits digits[N], each ticking or unticking its box,
# which takes the focus and is read by its caption and new state; the first,
# from the question field, enters the group, read by its name first.
tick_by_digits() {
  local k state before entered=''
  declare -A on=()
  for k in ${digits[$1]}; do
    if [[ -n ${on[$k]:-} ]]; then unset "on[$k]"; state="not checked"; else on[$k]=1; state=checked; fi
    before=$from
    key "$k"
    expect 60 is "${option[$1,$k]} check box $state." "«$state» on the digit $k at question $1"
    step "the digit $k at question $1: «$heard»"
    [[ -n $entered ]] && continue
    entered=1
    said_since "$before" "$from" | grep -qxF "«Вопрос №$1 panel.»" ||
      flaw "the group not read as «Вопрос №$1» as the digit $k entered it: $(said_since "$before" "$from" | paste -sd ' ')"
  done
}

# Question 1 is read whole either as the focus comes to its field, or, when
# the focus came before Orca had taken in the loaded page, by that reading
# of the page, which says the field's name first.
question_one_read() {
  said starts "Вопрос №1. ${question[1]} read only entry" ||
    grep -aqF "WEB SAY ALL: [entry | Вопрос №1. ${question[1]}] 'Вопрос №1. ${question[1]}'" "$log"
}
poll 180 question_one_read || fail "Orca did not say question 1 whole on arrival"
firefox_window=$(wait_window 60 'Mozilla Firefox$') || fail "no Firefox window"
eval "$(xdotool getwindowgeometry --shell "$firefox_window")"
[[ $WIDTH == 800 && $HEIGHT == 700 ]] || fail "the Firefox window is ${WIDTH}x$HEIGHT, not 800x700"
step "the window: ${WIDTH}x$HEIGHT"
# On a page's load Orca reads it all from the top (its "say all on load"). A
# key pressed before that reading ends stops it there and moves the focus to
# the spot reached (the menu's «Выход», say), whatever the page does, so the
# student listens to the end first. The reading ends, or stops for good when
# the speech of the focus coming to the question cuts it, which leaves no
# mark in the log but silence: no speech, no events, while no key is pressed,
# for 5 s.
poll 120 quiet_for 5 || fail "Orca's reading of the page on its load did not end"
mark
question_one_at=$from
echo "   question 1: «Вопрос №1. ${question[1]}»"
step "Orca read the page through on its load"
grep -aqF "[document web | $quiz_title]" "$log" || fail "the page's title is not «$quiz_title»"
step "the page's title: «$quiz_title»"

# When the focus's speech cut Orca's reading of the page short, the first key
# after it ends that reading for good, and Orca moves the focus to where the
# reading stood (the page's top: its heading, «Выход»), unannounced: the
# student hears nothing, and Tabs on bring the question back. Orca does so on
# any page that gives the focus on its load.
key Tab
if ! poll 60 said is "${option[1,1]} check box not checked."; then
  step "Orca's reading of the page ended by the first Tab, the focus left where it stood"
  for i in 1 2 3; do
    key Tab
    poll 20 said starts "Вопрос №1. ${question[1]}" && break
    ((i < 3)) || fail "three Tabs more did not bring question 1 back"
  done
  to_box 1 1
fi

for n in $(seq 1 50); do
  case $n in
    3) # Nothing ticked: the warning is read, and the same question goes on;
      # twice, as the same question told twice must still be heard twice.
      refuse 3 Return "by Enter"
      refuse 3 Return "by Enter, a second time on question 3"
      ;;
    7) # The same, the box closed by Esc.
      refuse 7 Escape "by Esc"
      ;;
    21) # The same from «Принять ответ», past every box.
      to_box 21 "${count[21]}"
      key Tab
      expect 60 is "Принять ответ push button." "«Принять ответ» after the last box"
      refuse 21 Return "from «Принять ответ»"
      ;;
  esac
  if [[ -n ${digits[$n]:-} ]]; then
    tick_by_digits "$n"
  else
    # Question 1's box 1 has the focus already.
    ((n == 1)) || to_box "$n" "${tick[$n]}"
    space checked
  fi
  if ((n % 10 == 5)); then
    # A tick taken back and given again, the state read each time.
    space "not checked"
    space checked
  fi
  if ((n == 11)); then
    # Back to the question (its box 1 ticked) to read it again, and accepted
    # from there: the focus is already in the field, and the new question
    # must still be read.
    key shift+Tab
    hear_question 11 "again, back in its field"
  fi
  ((n == 50)) && break
  sent=$(date +%s.%N)
  key Return
  hear_question $((n + 1)) "after Enter"
  delays+=("$(spoken_after "$sent")")
done
step "50 questions read whole, every box read by its caption and its state"
((${#wrapped[@]})) || fail "no question wraps in the field: the window is too wide for this test"
step "questions that wrap in the field: ${#wrapped[@]} (№$(printf '%s\n' "${!wrapped[@]}" | sort -n | paste -sd ' '))"
printf '%s\n' "${delays[@]}" | sort -n | awk '{ d[NR] = $1 } END {
  printf "figures: Enter to the next question spoken, %d questions: median %.2f s, worst %.2f s\n",
    NR, d[int((NR + 1) / 2)], d[NR] }'

mark
opened=$from
key Return
expect 60 has "$score_line" "the score box's text when it opens"
# The box shows the score on two lines; Orca says them as one, after the
# box's title, which its log keeps on one line or, with the line break said,
# on two: the percentage then stands at the start of the next.
percent=$(sed -n "$((from + 1)){s/^ *//;p}" "$log")
score_said=${heard#Warning }
[[ $score_said == "$score_line $score_percent"* || ($score_said == "$score_line" && $percent == "$score_percent"*) ]] ||
  fail "the score read as «$heard» «$percent», not «$score_line» «$score_percent»"
step "the score: «$heard»"
said_once "$opened" "$score_line" "as the score box opened"

# The list, by its name, from its first line: the start of the first missed
# question.
mark
key Return
expect 60 has "read only entry" "the results list as the score box closed"
step "the results list: «$heard»"
first_line=${heard#"$results_title read only entry "}
first_line=${first_line%"${first_line##*[! ]}"}
if [[ $heard != "$results_title read only entry "* ]]; then
  flaw "the results list not named «$results_title»: «$heard»"
elif [[ -z $first_line || $first_missed != "$first_line"* ]]; then
  flaw "the results list not read from its first line «$first_missed»: «$first_line»"
fi
# Closed by its close box, one step back from the list; then question 1,
# once, with nothing said before it, nor after it of another control.
key shift+Tab
expect 60 starts "Закрыть" "the results window's close box"
step "its close box: «$heard»"
mark
closed=$from
key space
hear_question 1 "after the results window closed"
nothing_before "$closed" "between the results window's close and question 1"
said_once "$closed" "Вопрос №1. ${question[1]}" "after the results window closed"
said_since "$from" | names_control &&
  flaw "after question 1, the results window closed: $(said_since "$from" | paste -sd ' ')"
step "a fresh start after the results window"

# «Выход» (Alt with the key of В) from the question field, twice: the focus
# stays on the field, so each fresh question 1 is told through the live
# region, and the same text told twice must be heard twice.
for i in 1 2; do
  mark
  key alt+d
  expect 60 starts "Вопрос №1. ${question[1]}" "question 1 after «Выход» from its field, time $i"
  step "«Выход» from the question field, time $i: «$heard»"
done

focus_kept
step "the focus never on the page's body"

if ((${#flaws[@]})); then
  echo "FAIL: ${#flaws[@]} faults in what the student hears:"
  printf '  %s\n' "${flaws[@]}"
  exit 1
fi
echo PASS
