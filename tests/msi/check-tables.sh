#!/usr/bin/env bash
# Checks of our own on the MSI package's tables, as msitools' msiinfo reads
# them, where Windows has ICE validation and Linux none: every component has
# a key path that is its own file or registry value and the 64-bit flag; the
# GUIDs are upper-case; the icon of the installed programs' entry is in the
# Icon table, byte for byte the program's; the Cyrillic names are right in
# the Property, Shortcut and LaunchCondition tables; both Start-menu
# shortcuts are there; the policy values are written only when their
# properties are given; the summary information is ASCII; the File table
# holds the install tree, file for file, and the entry's EstimatedSize is
# that tree's size.
#
# usage: check-tables.sh PACKAGE.msi INSTALL-TREE ICON.ico VERSION
set -uo pipefail
(($# == 4)) || { echo "usage: $0 package.msi install-tree icon.ico version" >&2; exit 2; }
msi=$1 stage=$2 ico=$3 version=$4
[[ -f $msi ]] || { echo "FAIL: no package $msi"; exit 1; }
[[ -d $stage && -f $ico ]] || { echo "FAIL: no install tree $stage or icon $ico"; exit 1; }
msi=$(realpath "$msi") stage=$(realpath "$stage") ico=$(realpath "$ico")
here=$(realpath "$(dirname "${BASH_SOURCE[0]}")")
# msiinfo export writes a table's binary columns into files where it runs.
scratch=$(mktemp -d /tmp/check-tables.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1

readonly title='Тестирование по дисциплине "История" №1'
readonly shortcut_name='Тестирование по дисциплине «История» №1'
readonly results_shortcut_name='Результаты класса'
readonly publisher=history-quiz

source "$here/../lib/checks.sh"
# table NAME: the table's rows, tab-separated, without the three lines of
# column names, types and keys.
table() { msiinfo export "$msi" "$1" | tr -d '\r' | tail -n +4; }
# column TABLE NAME: the column's number in TABLE.
column() { msiinfo export "$msi" "$1" | tr -d '\r' | head -n 1 | tr '\t' '\n' | grep -nx "$2" | cut -d: -f1; }
property() { table Property | awk -F '\t' -v p="$1" '$1 == p { print $2 }'; }
equals() { # equals WHAT EXPECTED ACTUAL
  [[ $3 == "$2" ]] || { echo "    $1 is «$3», not «$2»"; return 1; }
}

# --- the summary information and the code page ----------------------------------
suminfo=$(msiinfo suminfo "$msi") || { echo "FAIL: msiinfo cannot read $msi"; exit 1; }
ascii_summary() {
  ! LC_ALL=C grep -q '[^ -~]' <<<"$suminfo" || { echo "    not ASCII: $(LC_ALL=C grep '[^ -~]' <<<"$suminfo")"; return 1; }
  grep -q '^Template: x64;' <<<"$suminfo" || { echo "    no x64 template: $(grep Template <<<"$suminfo")"; return 1; }
}
check "the summary information is ASCII, for x64" ascii_summary
codepage=$(msiinfo export "$msi" _ForceCodepage | tr -d '\r\0' | awk -F '\t' '$2 == "_ForceCodepage" { print $1 }')
check "the database's code page is 1251 (Cyrillic)" equals "_ForceCodepage" 1251 "$codepage"

# --- the product ------------------------------------------------------------------
product() {
  equals ProductName "$title" "$(property ProductName)" &&
    equals Manufacturer "$publisher" "$(property Manufacturer)" &&
    equals ProductVersion "$version" "$(property ProductVersion)" &&
    equals ProductLanguage 1049 "$(property ProductLanguage)" &&
    equals ALLUSERS 1 "$(property ALLUSERS)"
}
check "Property: ProductName, Manufacturer, ProductVersion $version, Russian, per machine" product

# --- the icon of the installed programs' entry -----------------------------------
icon() {
  local name
  name=$(property ARPPRODUCTICON)
  [[ -n $name ]] || { echo "    no ARPPRODUCTICON"; return 1; }
  table Icon | cut -f 1 | grep -qxF "$name" || { echo "    no $name in the Icon table"; return 1; }
  msiinfo extract "$msi" "Icon.$name" | cmp -s - "$ico" || { echo "    Icon $name is not $ico"; return 1; }
}
check "ARPPRODUCTICON names an icon of the Icon table, the program's own" icon

# --- the shortcuts ----------------------------------------------------------------
# shortcut NAME ARGUMENTS: one shortcut of that name in the Start menu, to the
# program with those arguments.
shortcut() {
  local row program_component
  row=$(table Shortcut | awk -F '\t' -v c="$(column Shortcut Name)" -v n="$1" '$c == n')
  [[ $(grep -c . <<<"$row") == 1 ]] || { echo "    no one shortcut «$1» in: $(table Shortcut | cut -f "$(column Shortcut Name)")"; return 1; }
  program_component=$(table File | awk -F '\t' '$3 == "history-quiz.exe" { print $2 }')
  equals "the shortcut's folder" ProgramMenuFolder "$(cut -f "$(column Shortcut Directory_)" <<<"$row")" &&
    equals "the shortcut's component" "$program_component" "$(cut -f "$(column Shortcut Component_)" <<<"$row")" &&
    equals "the shortcut's arguments" "$2" "$(cut -f "$(column Shortcut Arguments)" <<<"$row")"
}
two_shortcuts() { [[ $(table Shortcut | wc -l) == 2 ]] || { echo "    $(table Shortcut | wc -l) shortcuts, not 2"; return 1; }; }
check "Shortcut: two in all" two_shortcuts
check "Shortcut: «$shortcut_name», in the Start menu, history-quiz.exe" shortcut "$shortcut_name" ""
check "Shortcut: «$results_shortcut_name», in the Start menu, history-quiz.exe --results" \
  shortcut "$results_shortcut_name" --results

refusals() {
  local rows
  rows=$(table LaunchCondition)
  grep -q $'^NOT WIX_DOWNGRADE_DETECTED\tУже установлена более новая версия' <<<"$rows" &&
    grep -q $'NSIS_COPY\tЭта программа уже установлена установщиком history-quiz-setup.exe' <<<"$rows" ||
    { echo "    LaunchCondition: $rows"; return 1; }
}
check "LaunchCondition: the refusals of a downgrade and of the NSIS copy, in Russian" refusals

# --- the components -----------------------------------------------------------------
components() {
  local bad
  # Component, ComponentId, Directory_, Attributes, Condition, KeyPath; a key
  # path is a registry value of the component's (attribute 4) or its file.
  bad=$(awk -F '\t' '
    FNR == 1 { part++ }
    part == 1 { file_of[$1] = $2; next }
    part == 2 { reg_of[$1] = $6; next }
    {
      why = ""
      if ($6 == "") why = "no key path"
      else if (int($4 / 256) % 2 != 1) why = "not 64-bit (attributes " $4 ")"
      else if (int($4 / 4) % 2 == 1 && reg_of[$6] != $1) why = "key path " $6 " is no registry value of its own"
      else if (int($4 / 4) % 2 == 0 && file_of[$6] != $1) why = "key path " $6 " is no file of its own"
      if ($2 !~ /^\{[0-9A-F-]+\}$/ || length($2) != 38) why = why " GUID " $2
      if (why != "") print "    " $1 ": " why
    }' <(table File) <(table Registry) <(table Component))
  [[ -z $bad ]] || { echo "$bad"; return 1; }
  [[ -n $(table Component) ]]
}
check "Component: each with its own key path, 64-bit, an upper-case GUID" components

upper_guids() {
  local all lower
  all=$(for t in $(msiinfo tables "$msi" | tr -d '\r'); do
    [[ $t == _* ]] || table "$t"
  done
  echo "$suminfo")
  lower=$(grep -oiE '[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}' <<<"$all" | grep '[a-f]')
  [[ -z $lower ]] || { echo "    lower-case: $lower"; return 1; }
  for p in ProductCode UpgradeCode; do
    [[ $(property $p) =~ ^\{[0-9A-F-]{36}\}$ ]] || { echo "    $p is «$(property $p)»"; return 1; }
  done
}
check "every GUID of every table and of the summary information is upper-case" upper_guids

# --- the administrator's settings -----------------------------------------------
# Each policy value the program reads, in its own component, written only
# when its property is given (or at the removal, which takes it away):
# RESULTSFOLDER as REG_SZ, ASKNAME, 0 or 1, as REG_DWORD; both properties
# secure, so that a managed install keeps them.
readonly policy_key='SOFTWARE\Policies\history-quiz'
policy_value() { # policy_value NAME VALUE CONDITION
  local row component
  row=$(table Registry | awk -F '\t' -v n="$(column Registry Name)" -v k="$(column Registry Key)" \
    -v key="$policy_key" -v name="$1" '$n == name && $k == key')
  [[ $(grep -c . <<<"$row") == 1 ]] || { echo "    no one value $policy_key\\$1: $row"; return 1; }
  equals "$1's root" 2 "$(cut -f "$(column Registry Root)" <<<"$row")" &&
    equals "$1's value" "$2" "$(cut -f "$(column Registry Value)" <<<"$row")" || return 1
  component=$(cut -f "$(column Registry Component_)" <<<"$row")
  equals "$1's component's condition" "$3" \
    "$(table Component | awk -F '\t' -v c="$component" '$1 == c' | cut -f "$(column Component Condition)")"
}
check "Registry: HKLM\\$policy_key ResultsFolder = [RESULTSFOLDER], only when given" \
  policy_value ResultsFolder '[RESULTSFOLDER]' 'RESULTSFOLDER OR REMOVE~="ALL"'
check "Registry: HKLM\\$policy_key AskName = #[ASKNAME], only when 0 or 1" \
  policy_value AskName '#[ASKNAME]' 'ASKNAME="0" OR ASKNAME="1" OR REMOVE~="ALL"'
secure() {
  local p secure
  secure=";$(property SecureCustomProperties);"
  for p in RESULTSFOLDER ASKNAME WIX_UPGRADE_DETECTED; do
    [[ $secure == *";$p;"* ]] || { echo "    SecureCustomProperties «$secure» lacks $p"; return 1; }
  done
}
check "Property: RESULTSFOLDER and ASKNAME secure, beside the upgrade's own" secure

# --- the files ----------------------------------------------------------------------
# The File table's files, each as its path below INSTALLDIR and its size, by
# the Directory table's parents.
msi_files() {
  awk -F '\t' '
    FNR == 1 { part++ }
    part == 1 { parent[$1] = $2; n = split($3, names, "|"); name[$1] = names[n]; next }
    part == 2 { dir[$1] = $2; next }
    {
      path = $3; n = split(path, names, "|"); path = names[n]
      for (d = dir[$2]; d != "INSTALLDIR"; d = parent[d]) {
        if (d == "") { path = "?/" path; break }
        path = name[d] "/" path
      }
      print path, $4
    }' <(table Directory) <(table Component | cut -f 1,3) <(table File) | sort
}
tree_files() { (cd "$stage" && find . -type f -printf '%P %s\n' | sort); }
same_files() {
  diff <(tree_files) <(msi_files) >"$scratch/files.diff" && return
  echo "    install tree (<) and File table (>) differ:"
  head -n 20 "$scratch/files.diff" | sed 's/^/    /'
  return 1
}
check "File: the install tree's $(tree_files | wc -l) files, each in its folder with its size" same_files

# The entry's EstimatedSize, written by the package itself: the install
# tree's bytes, the subfolders' included, in KiB rounded up.
estimated_size() {
  local bytes value
  bytes=$(tree_files | awk '{ s += $NF } END { print s + 0 }')
  value=$(table Registry | awk -F '\t' -v n="$(column Registry Name)" -v v="$(column Registry Value)" \
    '$n == "EstimatedSize" { print $v }')
  equals "EstimatedSize ($bytes bytes)" "#$(((bytes + 1023) / 1024))" "$value"
}
check "Registry: EstimatedSize, the install tree's KiB rounded up" estimated_size

((failures == 0)) || { echo "$failures of the checks failed on $msi"; exit 1; }
echo "PASS: $msi ($(stat -c %s "$msi") bytes)"
