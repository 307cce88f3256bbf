#!/usr/bin/env bash
# The Debian archive's address as scripts/lib/debian-mirror.sh reads it from
# APT's entries: each folder here is a machine's /etc/apt, in the deb822
# format, the one-line format, both, or with no Debian entry at all.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/lib/debian-mirror.sh"
unset HQ_MIRROR HQ_SECURITY_MIRROR
export HQ_CODENAME=bookworm

err_file=$(mktemp)
trap 'rm -f "$err_file"' EXIT
failed=0
# case  kind  override  expected (- for none: a failure that names HQ_MIRROR or HQ_SECURITY_MIRROR)
while read -r case kind override want; do
  [[ -z $case || $case == '#'* ]] && continue
  got=$(
    export HQ_APT_DIR=$here/$case
    [[ $override != - ]] && export "${override%%=*}=${override#*=}"
    debian_mirror "$kind" 2>"$err_file"
  )
  status=$?
  err=$(<"$err_file")
  var=HQ_MIRROR; [[ $kind == security ]] && var=HQ_SECURITY_MIRROR
  if [[ $want == - ]]; then
    ((status != 0)) && [[ -z $got && $err == *"$var"* ]] && continue
    echo "FAIL: $case $kind: wanted a failure naming $var, got status $status, '$got', '$err'"
  else
    ((status == 0)) && [[ $got == "$want" ]] && continue
    echo "FAIL: $case $kind (${override}): wanted '$want', got status $status, '$got' $err"
  fi
  failed=1
done <<'TABLE'
deb822    archive   -                                  http://mirror.school.example/debian
deb822    security  -                                  http://mirror.school.example/debian-security
one-line  archive   -                                  http://proxy.school.example:3142/debian
one-line  security  -                                  http://proxy.school.example:3142/debian-security
both      archive   -                                  http://from-sources.example/debian
both      security  -                                  http://from-list.example/debian-security
none      archive   -                                  -
none      security  -                                  -
# No entries at all, not even the folder.
absent    archive   -                                  -
# The variables win over the entries, and stand in where there are none.
deb822    archive   HQ_MIRROR=http://own.example/debian/  http://own.example/debian
deb822    security  HQ_MIRROR=http://own.example/debian   http://mirror.school.example/debian-security
none      security  HQ_SECURITY_MIRROR=http://own.example/ds  http://own.example/ds
TABLE

# Another release than the entries' finds none.
if out=$(HQ_APT_DIR=$here/deb822 HQ_CODENAME=trixie debian_mirror 2>/dev/null); then
  echo "FAIL: a trixie machine took the bookworm entry '$out'"
  failed=1
fi
((failed)) || echo "ok: the Debian entry found in every format, and none where there is none"
exit "$failed"
