# shellcheck shell=bash
# Sourced by the scripts that fetch from Debian's archive: they take its
# address from the machine's own APT entries, so that a school's mirror or
# proxy is used as apt itself uses it, and no address is written here.
#
# debian_mirror [archive|security]: prints the URI of the machine's Debian
# entry for the archive (the default) or for its security updates. HQ_MIRROR,
# or HQ_SECURITY_MIRROR, set wins. The entries read: the deb822 files
# (sources.list.d/*.sources), then sources.list and sources.list.d/*.list, in
# that order, the first that fits. A Debian entry is one of type deb, enabled,
# with a suite that is the machine's release (VERSION_CODENAME of os-release)
# less a -updates, -backports or -security ending; the security one is the
# entry with a -security suite. Aliases such as "stable" are not taken: other
# vendors' entries use them too. Fails, with a word on HQ_MIRROR, if there is
# none.
#   HQ_APT_DIR   the folder of the entries (default /etc/apt), for the tests
#   HQ_CODENAME  the release (default: os-release's), for the tests
#   HQ_OS_RELEASE  the os-release file read for it (default /etc/os-release)
debian_mirror() {
  local kind=${1:-archive} override
  case $kind in
    archive) override=${HQ_MIRROR:-} ;;
    security) override=${HQ_SECURITY_MIRROR:-} ;;
    *) echo "debian_mirror: archive or security, not '$kind'" >&2; return 2 ;;
  esac
  if [[ -n $override ]]; then
    echo "${override%/}"
    return
  fi
  local dir=${HQ_APT_DIR:-/etc/apt} codename=${HQ_CODENAME:-}
  [[ -n $codename ]] || codename=$(. "${HQ_OS_RELEASE:-/etc/os-release}" 2>/dev/null && echo "${VERSION_CODENAME:-}")
  local files=() f uri="" prog
  for f in "$dir"/sources.list.d/*.sources "$dir"/sources.list "$dir"/sources.list.d/*.list; do
    [[ -f $f ]] && files+=("$f")
  done
  if ((${#files[@]})); then
    prog=$(cat <<'AWK'
# Whether SUITE is a Debian one of the kind asked for.
function fits(suite,   base, security) {
  base = suite
  security = sub(/-security$/, "", base)
  sub(/-(updates|backports|proposed-updates)$/, "", base)
  if (codename == "" || base != codename) return 0
  return kind == "security" ? security : !security
}
# The end of a deb822 stanza: its first URI, if the stanza fits.
function stanza_end(   n, i, types, suites, deb) {
  if (uris != "" && tolower(enabled) != "no") {
    n = split(types_f, types, /[ \t]+/)
    for (i = 1; i <= n; i++) if (types[i] == "deb") deb = 1
    n = split(suites_f, suites, /[ \t]+/)
    for (i = 1; deb && i <= n; i++) if (fits(suites[i])) { print uris; found = 1; exit }
  }
  uris = types_f = suites_f = enabled = field = ""
}
FNR == 1 { if (deb822) stanza_end(); deb822 = FILENAME ~ /\.sources$/; field = "" }
deb822 && /^[ \t]*#/ { next }
deb822 && /^[ \t]*$/ { stanza_end(); next }
deb822 && /^[ \t]/ {
  # A field's continuation line: more suites, or the URIs begun on it.
  if (field == "suites") suites_f = suites_f " " $0
  else if (field == "uris" && uris == "") { uris = $1 }
  next
}
deb822 {
  field = tolower($0); sub(/:.*/, "", field)
  value = $0; sub(/^[^:]*:[ \t]*/, "", value); sub(/[ \t]+$/, "", value)
  if (field == "types") types_f = value
  else if (field == "uris") { uris = value; sub(/[ \t].*/, "", uris) }
  else if (field == "suites") suites_f = value
  else if (field == "enabled") enabled = value
  next
}
# One-line format: deb [options] URI SUITE COMPONENTS...
$1 == "deb" {
  i = 2
  if ($2 ~ /^\[/) { while (i <= NF && $i !~ /\]$/) i++; i++ }
  if (i + 1 <= NF && fits($(i + 1))) { print $i; found = 1; exit }
}
END { if (deb822 && !found) stanza_end() }
AWK
    )
    uri=$(awk -v kind="$kind" -v codename="$codename" "$prog" "${files[@]}")
  fi
  if [[ -z $uri ]]; then
    echo "no Debian $kind entry (release ${codename:-unknown}) in $dir/sources.list or $dir/sources.list.d/;" \
      "set $([[ $kind == archive ]] && echo HQ_MIRROR || echo HQ_SECURITY_MIRROR) to its address" >&2
    return 1
  fi
  echo "${uri%/}"
}
