#!/usr/bin/env bash
# Makes the Debian package from a built build folder in a temporary folder and checks it: its
# name, its file list and owners, its control fields and Depends, the installed files' contents,
# and what the launcher quorvex-station does on a first and a later start.
#   scripts/check-package.sh BUILD_DIR VERSION
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$1
version=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fails=0
fail() {
  echo "FAIL: $*" >&2
  fails=$((fails + 1))
}

deb=$("$top/scripts/make-deb.sh" "$build" "$tmp")
arch=$(dpkg --print-architecture)
[ "${deb##*/}" = "quorvex_${version}_${arch}.deb" ] || fail "package name ${deb##*/}"

# The file list: path -> the type letter dpkg-deb -c shows first (- file, l link, d folder).
dpkg-deb -c "$deb" >"$tmp/list"
declare -A want=(
  [usr/bin/quorvex]=x [usr/bin/quorvex-tncsim]=x [usr/bin/quorvex-station]=x
  [usr/share/applications/de.quorvex.Quorvex.desktop]=-
  [usr/share/icons/hicolor/scalable/apps/quorvex.svg]=-
  [usr/share/icons/hicolor/48x48/apps/quorvex.png]=-
  [usr/share/icons/hicolor/256x256/apps/quorvex.png]=-
  [usr/share/man/man1/quorvex.1.gz]=- [usr/share/man/man1/quorvex-tncsim.1.gz]=-
  [usr/share/man/man1/quorvex-station.1.gz]=l
  [usr/share/quorvex/demo.scn]=- [usr/share/doc/quorvex/README.md]=-
  [usr/share/doc/quorvex/copyright]=- [usr/share/doc/quorvex/changelog.gz]=-
  [usr/share/metainfo/de.quorvex.Quorvex.metainfo.xml]=-
)
for f in "$top"/data/station/*; do want[usr/share/quorvex/station/${f##*/}]=-; done
for path in "${!want[@]}"; do
  line=$(awk -v p="./$path" '$6 == p' "$tmp/list")
  case ${want[$path]}:${line:0:10} in
    x:-rwxr-xr-x | -:-rw-r--r-- | l:l*) ;;
    *) fail "$path: '${line:-missing}'" ;;
  esac
done
awk '$2 != "root/root" { print "FAIL: not owned by root: " $0; bad = 1 } END { exit bad }' \
  "$tmp/list" >&2 || fails=$((fails + 1))
awk '$6 !~ /^\.\/(usr\/(bin|share)\/.*)?$/ && $6 != "./usr/" { print "FAIL: outside /usr/bin and /usr/share: " $0; bad = 1 } END { exit bad }' \
  "$tmp/list" >&2 || fails=$((fails + 1))

# Control fields. Depends comes from dpkg-shlibdeps: every library the binaries link against,
# each with its lowest version; the platform plugins are named by hand.
[ "$(dpkg-deb -f "$deb" Package)" = quorvex ] || fail "Package field"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "Version field"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] || fail "Architecture field"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for pkg in libqt6core6 libqt6gui6 libqt6widgets6 libasound2 libc6 libstdc++6; do
  grep -Eq "(^|, )${pkg//+/\\+} \(>= [0-9]" <<<"$depends" || fail "Depends lacks $pkg (>= ...)"
done
grep -Eq "(^|, )qt6-qpa-plugins(,|$)" <<<"$depends" || fail "Depends lacks qt6-qpa-plugins"

# The contents: the stripped programs run, the pages and the entry are the project's.
root=$tmp/root
dpkg-deb -x "$deb" "$root"
[ "$("$root/usr/bin/quorvex" --version)" = "Quorvex/2 $version" ] || fail "quorvex --version"
"$root/usr/bin/quorvex-tncsim" --help | grep -q "^usage: quorvex-tncsim" || fail "tncsim --help"
zcat "$root/usr/share/man/man1/quorvex.1.gz" | grep -q '^\.TH QUORVEX 1 .*"Quorvex/2 '"$version"'"' ||
  fail "quorvex(1) without its version"
[ "$(readlink "$root/usr/share/man/man1/quorvex-station.1.gz")" = quorvex.1.gz ] ||
  fail "quorvex-station(1) link"
grep -qx "Exec=quorvex-station" "$root/usr/share/applications/de.quorvex.Quorvex.desktop" ||
  fail "desktop entry does not start the launcher"
for f in "$top"/data/station/*; do
  cmp -s "$f" "$root/usr/share/quorvex/station/${f##*/}" || fail "sample ${f##*/} differs"
done
# The README is the users' one, not the developers' scripts; the changelog is of this version.
cmp -s "$top/data/doc/README.md" "$root/usr/share/doc/quorvex/README.md" || fail "installed README"
! grep -Eq '\./(run|test|package)\.sh' "$root/usr/share/doc/quorvex/README.md" ||
  fail "the installed README names the developers' scripts"
zcat "$root/usr/share/doc/quorvex/changelog.gz" | head -1 | grep -qx "quorvex ($version) unstable; urgency=medium" ||
  fail "changelog does not start with $version"
[ "$(dpkg-deb -f "$deb" Recommends)" = "cups-client, qt6-translations-l10n | qttranslations5-l10n" ] ||
  fail "Recommends: $(dpkg-deb -f "$deb" Recommends)"

# lintian finds no error but the made-up maintainer address; the AppStream metadata is valid
# (appstreamcli fails on errors and warnings) and names the desktop entry that is installed.
lintian --no-tag-display-limit "$deb" >"$tmp/lintian" 2>&1 || true
grep -E '^E: ' "$tmp/lintian" | grep -Ev ' bogus-mail-host(-in-debian-changelog)? ' >"$tmp/errors" &&
  fail "lintian: $(cat "$tmp/errors")"
for tag in hardening-no-fortify-functions hardening-no-bindnow binary-has-unneeded-section; do
  lintian -I --no-tag-display-limit "$deb" 2>/dev/null | grep -q " $tag " && fail "lintian: $tag"
done
appstreamcli validate-tree --no-net "$root" >"$tmp/appstream" 2>&1 ||
  fail "appstreamcli: $(cat "$tmp/appstream")"
grep -q '<launchable type="desktop-id">de.quorvex.Quorvex.desktop</launchable>' \
  "$root/usr/share/metainfo/de.quorvex.Quorvex.metainfo.xml" || fail "metainfo without its launchable"
grep -q "<release version=\"$version\"" "$root/usr/share/metainfo/de.quorvex.Quorvex.metainfo.xml" ||
  fail "metainfo without release $version"

# The launcher runs the real program, the one beside it; --help and --version only print and
# make no folder.
launcher=$root/usr/bin/quorvex-station
home=$tmp/home
mkdir "$home"
station=$home/.local/share/quorvex/station
out=$(env -u XDG_DATA_HOME -u QVRX_STATION HOME="$home" PATH=/usr/bin:/bin "$launcher" --version 2>&1) ||
  fail "launcher: $out"
grep -qx "Quorvex/2 $version" <<<"$out" || fail "launcher did not run quorvex: $out"
env -u XDG_DATA_HOME -u QVRX_STATION HOME="$home" "$launcher" --help 2>&1 | grep -q "^Usage: quorvex" ||
  fail "launcher --help"
env -u XDG_DATA_HOME HOME="$home" QVRX_STATION="$tmp/named" "$launcher" --com1 /dev/null --version \
  >/dev/null 2>&1 || fail "launcher --com1 DEVICE --version"
[ -z "$(find "$home" -mindepth 1)" ] && [ ! -e "$tmp/named" ] ||
  fail "--help or --version made a folder: $(find "$home" "$tmp/named" 2>/dev/null)"

# From here on a stand-in program prints where it runs and with which arguments.
cat >"$root/usr/bin/quorvex" <<'STUB'
#!/bin/sh
pwd
printf '<%s>' "$@"
echo
STUB

# First start: the station directory is made from the samples.
out=$(env -u XDG_DATA_HOME -u QVRX_STATION HOME="$home" PATH=/usr/bin:/bin "$launcher" 2>&1) ||
  fail "launcher: $out"
grep -qx "$station" <<<"$out" || fail "launcher did not run in $station: $out"
for f in "$top"/data/station/*; do
  cmp -s "$f" "$station/${f##*/}" || fail "first start: ${f##*/} not copied"
done
[ -z "$(find "$home/.local/share/quorvex" -name '.station.*')" ] || fail "temporary folder left"

# A later start leaves the operator's directory as it is: changed files stay, removed ones
# are not brought back.
printf 'operator\r\n' >"$station/TNC.INI"
rm "$station/QVRX.CTX"
env -u XDG_DATA_HOME -u QVRX_STATION HOME="$home" "$launcher" >/dev/null 2>&1 ||
  fail "launcher, second start"
[ "$(cat "$station/TNC.INI")" = $'operator\r' ] || fail "second start replaced TNC.INI"
[ ! -e "$station/QVRX.CTX" ] || fail "second start brought QVRX.CTX back"

# Where it runs the program, and with which arguments.
cases=(
  # HOME | XDG_DATA_HOME | QVRX_STATION | expected directory
  "$tmp/h1|||$tmp/h1/.local/share/quorvex/station"
  "$tmp/h2|$tmp/xdg||$tmp/xdg/quorvex/station"
  "$tmp/h3|$tmp/xdg2|$tmp/own/st|$tmp/own/st"
)
for c in "${cases[@]}"; do
  IFS='|' read -r h x q expect <<<"$c"
  envs=(HOME="$h")
  unsets=(-u XDG_DATA_HOME -u QVRX_STATION)
  [ -n "$x" ] && envs+=(XDG_DATA_HOME="$x")
  [ -n "$q" ] && envs+=(QVRX_STATION="$q")
  got=$(env "${unsets[@]}" "${envs[@]}" "$launcher" --com1 "/dev/tty X" tcp:h:1 2>/dev/null) ||
    fail "launcher ($c)"
  [ "$got" = "$expect"$'\n'"<--com1></dev/tty X><tcp:h:1>" ] || fail "launcher ($c): $got"
  [ -f "$expect/TNC.EXI" ] || fail "launcher ($c): no samples in $expect"
done

if [ "$fails" -ne 0 ]; then
  echo "$fails check(s) failed; file list:" >&2
  cat "$tmp/list" >&2
  exit 1
fi
echo "ok: ${deb##*/}, $(wc -l <"$tmp/list") entries"
