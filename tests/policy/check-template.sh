#!/usr/bin/env bash
# The administrative template (ADMX, with its ADML for each language) as
# Windows' Group Policy editor would take it and as the program reads what it
# sets: each file valid against policy-definitions.xsd; every policy a
# machine policy under the key the program reads, its value named as the
# program names it, a folder as REG_SZ text and the name's question as
# REG_DWORD 1 or 0; every string and presentation the template refers to
# defined in each language's ADML, and each text box of a presentation tied
# to its policy's text.
#
# usage: check-template.sh POLICY-DIR PROGRAM-SETTINGS-SOURCE
set -uo pipefail
(($# == 2)) || { echo "usage: $0 policy-dir resultsettings.cpp" >&2; exit 2; }
dir=$1 source=$2
here=$(dirname "${BASH_SOURCE[0]}")
admx=$dir/history-quiz.admx
languages=(ru-RU en-US)
[[ -f $admx && -f $source ]] || { echo "FAIL: no $admx or $source"; exit 1; }

source "$here/../lib/checks.sh"
# xpath FILE EXPR: the values EXPR selects, one a line; the files' namespace
# is the default one, so elements are named by local-name().
xpath() { xmllint --xpath "$2" "$1" 2>/dev/null | sed -E 's/^ *[a-zA-Z]+="(.*)"$/\1/'; }
el() { echo "*[local-name()='$1']"; }

valid() { xmllint --noout --schema "$here/policy-definitions.xsd" "$@" 2>&1 | grep -v ' validates$'; ((PIPESTATUS[0] == 0)); }
admls=()
for lang in "${languages[@]}"; do admls+=("$dir/$lang/history-quiz.adml"); done
check "the template and its ${#languages[@]} languages are valid" valid "$admx" "${admls[@]}"

# The program's own names, as its source spells them: the machine's key
# with its backslashes doubled in a C++ string (a machine policy's key is
# below HKEY_LOCAL_MACHINE).
program_key=$(grep -oE '"HKEY_LOCAL_MACHINE(\\\\[A-Za-z0-9_-]+)+"' "$source" | head -n 1 | tr -d '"' |
  sed 's/\\\\/\\/g; s/^HKEY_LOCAL_MACHINE\\//')
program_names() { grep -oE '"[A-Za-z]+"' "$source" | tr -d '"' | sort -u; }

policies=$(xpath "$admx" "//$(el policy)/@name")
policy_attr() { xpath "$admx" "//$(el policy)[@name='$1']/@$2"; }
policy_value() { # policy_value POLICY: the name of the value it sets
  local name
  name=$(policy_attr "$1" valueName)
  [[ -n $name ]] || name=$(xpath "$admx" "//$(el policy)[@name='$1']//$(el text)/@valueName")
  echo "$name"
}

keys() {
  local p ok=0
  [[ -n $program_key ]] || { echo "    no registry key in $source"; return 1; }
  for p in $policies; do
    [[ $(policy_attr "$p" key) == "$program_key" ]] || { echo "    $p: key $(policy_attr "$p" key), not $program_key"; ok=1; }
    [[ $(policy_attr "$p" class) == Machine ]] || { echo "    $p: class $(policy_attr "$p" class)"; ok=1; }
  done
  return $ok
}
check "every policy a machine policy under the program's key $program_key" keys

value_names() {
  local p name ok=0
  for p in $policies; do
    name=$(policy_value "$p")
    program_names | grep -qxF "$name" || { echo "    $p sets «$name», a name $source does not read"; ok=1; }
  done
  return $ok
}
check "every policy's value named as $source reads it" value_names

# The two kinds of value: the folder's text (a plain REG_SZ, required when
# the policy is on), the question's number (REG_DWORD 1 on, 0 off).
folder=$(for p in $policies; do [[ -n $(xpath "$admx" "//$(el policy)[@name='$p']//$(el text)/@id") ]] && echo "$p"; done)
switch=$(for p in $policies; do [[ -n $(policy_attr "$p" valueName) ]] && echo "$p"; done)
value_types() {
  [[ $(wc -w <<<"$folder") == 1 && $(wc -w <<<"$switch") == 1 ]] ||
    { echo "    text policies «$folder», on/off policies «$switch»: one of each expected"; return 1; }
  local text="//$(el policy)[@name='$folder']//$(el text)"
  [[ $(xpath "$admx" "$text/@required") == true && -z $(xpath "$admx" "$text/@expandable") ]] ||
    { echo "    $folder: not a required plain text"; return 1; }
  [[ $(xpath "$admx" "//$(el policy)[@name='$switch']/$(el enabledValue)/$(el decimal)/@value") == 1 &&
     $(xpath "$admx" "//$(el policy)[@name='$switch']/$(el disabledValue)/$(el decimal)/@value") == 0 ]] ||
    { echo "    $switch: not a REG_DWORD of 1 on and 0 off"; return 1; }
}
check "the folder a REG_SZ text, the name's question a REG_DWORD of 1 and 0" value_types

# Each reference of the template, $(string.X) or $(presentation.X), defined in
# each language; each presentation's text box the text of its policy.
references() { grep -oE "\\\$\\($1\\.[A-Za-z0-9_.-]+\\)" "$admx" | sed -E "s/^\\\$\\($1\\.(.*)\\)$/\\1/" | sort -u; }
defined() {
  local lang adml id p box ok=0
  for lang in "${languages[@]}"; do
    adml=$dir/$lang/history-quiz.adml
    for id in $(references string); do
      [[ -n $(xpath "$adml" "//$(el string)[@id='$id']") ]] || { echo "    $lang: no string $id"; ok=1; }
    done
    for id in $(references presentation); do
      [[ -n $(xpath "$adml" "//$(el presentation)[@id='$id']") ]] || { echo "    $lang: no presentation $id"; ok=1; }
    done
    for p in $policies; do
      id=$(policy_attr "$p" presentation | sed -E 's/^\$\(presentation\.(.*)\)$/\1/')
      [[ -n $id ]] || continue
      for box in $(xpath "$adml" "//$(el presentation)[@id='$id']/$(el textBox)/@refId"); do
        [[ -n $(xpath "$admx" "//$(el policy)[@name='$p']//$(el text)[@id='$box']") ]] ||
          { echo "    $lang: presentation $id's box $box is no text of $p"; ok=1; }
      done
    done
  done
  return $ok
}
check "every string and presentation the template names defined in ${languages[*]}" defined

((failures == 0)) || { echo "$failures of the checks failed on $admx"; exit 1; }
echo "PASS: $admx: $(wc -w <<<"$policies") policies"
