#!/usr/bin/env bash
# The Debian archive's address as scripts/lib/debian-mirror.sh reads it from
# APT's entries: each folder here is a machine's /etc/apt, in the deb822
# format, the one-line format, both, or with no Debian entry at all; os-release/
# holds the machine's release file, with its codename and without.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/lib/debian-mirror.sh"
unset HQ_MIRROR HQ_SECURITY_MIRROR
export HQ_CODENAME=bookworm

err_file=$(mktemp)
trap 'rm -f "$err_file"' EXIT
failed=0
# case  kind  override  expected (- for none: a failure that names HQ_MIRROR or HQ_SECURITY_MIRROR)
# An override os-release=NAME reads the release from os-release/NAME in place of HQ_CODENAME.
while read -r case kind override want; do
  [[ -z $case || $case == '#'* ]] && continue
  got=$(
    export HQ_APT_DIR=$here/$case
    if [[ $override == os-release=* ]]; then
      export HQ_CODENAME='' HQ_OS_RELEASE=$here/os-release/${override#*=}
    elif [[ $override != - ]]; then
      export "${override%%=*}=${override#*=}"
    fi
    debian_mirror "$kind" 2>"$err_file"
  )
  status=$?
  err=$(<"$err_file")
  var=HQ_MIRROR; [[ $kind == security ]] && var=HQ_SECURITY_MIRROR
  if [[ $want == - ]]; then
    ((status != 0)) && [[ -z $got && $err == *"$var"* ]] && continue
    echo "FAIL: $case $kind ($override): wanted a failure naming $var, got status $status, '$got', '$err'"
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
# The release read from os-release; without its codename (as on Debian's
# unstable) no entry is known to be Debian's, and another vendor's, first in
# each of these folders, must not be taken.
deb822    archive   os-release=bookworm               http://mirror.school.example/debian
one-line  security  os-release=bookworm               http://proxy.school.example:3142/debian-security
deb822    archive   os-release=no-codename            -
deb822    security  os-release=no-codename            -
one-line  archive   os-release=no-codename            -
both      archive   os-release=no-codename            -
TABLE

# Another release than the entries' finds none.
if out=$(HQ_APT_DIR=$here/deb822 HQ_CODENAME=trixie debian_mirror 2>/dev/null); then
  echo "FAIL: a trixie machine took the bookworm entry '$out'"
  failed=1
fi
((failed)) || echo "ok: the Debian entry found in every format, and none where there is none"
exit "$failed"
