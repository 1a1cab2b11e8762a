#!/usr/bin/env bash
# package_test.sh BUILD VERSION: the Debian package made by CPack from the build
# in BUILD. Checks its name, control fields and files and that lintian finds no
# error; then, when asked (QUENVALE_SYSTEM_TESTS=1) and as root, installs it with
# apt-get, runs it, removes it and checks that none of its files is left: that
# half changes the machine it runs on. Not asked or not root, the second half is
# skipped with one line (status 77). The package is removed again whatever step
# fails.
set -euo pipefail
build=$1
version=$2
scratch=$(mktemp -d /tmp/quenvale-package-XXXXXX)
installed=""
cleanup() {
  if [ -n "$installed" ]; then
    apt-get remove -y -qq quenvale >/dev/null 2>&1 || echo "package test: could not remove quenvale again" >&2
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "package test: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$scratch" >"$scratch/cpack.log" 2>&1 || { cat "$scratch/cpack.log"; fail "cpack failed"; }
deb="$scratch/quenvale_${version}_amd64.deb"
[ -f "$deb" ] || fail "no $(basename "$deb"): $(ls "$scratch")"
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"

dpkg-deb -I "$deb" >/dev/null || fail "dpkg-deb -I cannot read it"
dpkg-deb -f "$deb"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = quenvale ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = amd64 ] || fail "Architecture: $(field Architecture)"
[[ "$(field Maintainer)" =~ ^[A-Z][a-z]+\ [A-Z][a-z]+\ \<[^@\ ]+@[^@\ ]+\>$ ]] || fail "Maintainer: $(field Maintainer)"
[ -n "$(field Description)" ] || fail "no Description"
depends=$(field Depends)
for lib in libsdl1.2debian libopenmpt0 libgl1 libglu1-mesa libpng16-16 libc6 libstdc++6; do
  case ", $depends," in *", $lib "* | *", $lib,"* | *"| $lib "* | *"| $lib,"*) ;; *) fail "Depends lacks $lib: $depends" ;; esac
done
[ "$(field Recommends)" = ffmpeg ] || fail "Recommends: $(field Recommends)"

# The files, as cmake --install puts them under /usr (./usr/... in the archive).
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./||' | sort)
want=$(printf '%s\n' usr/bin/quenvale usr/share/applications/quenvale.desktop \
  usr/share/doc/quenvale/changelog.gz usr/share/doc/quenvale/copyright \
  usr/share/icons/hicolor/256x256/apps/quenvale.png usr/share/icons/hicolor/48x48/apps/quenvale.png \
  usr/share/man/man6/quenvale.6.gz | sort)
[ "$files" = "$want" ] || fail "files differ from those expected:
$(diff <(echo "$want") <(echo "$files"))"

command -v lintian >/dev/null || fail "lintian is not installed (Debian package lintian; scripts/setup.sh all installs it)"
lintian --tag-display-limit 0 "$deb" >"$scratch/lintian.txt" 2>&1 || true
echo "lintian:"
sed 's/^/  /' "$scratch/lintian.txt"
! grep -q '^E: ' "$scratch/lintian.txt" || fail "lintian reports errors"

if [ "${QUENVALE_SYSTEM_TESTS:-}" != 1 ]; then
  echo "package test: the package is not installed, run and removed on this machine unless asked (QUENVALE_SYSTEM_TESTS=1)"
  exit 77
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "package test: not root, so the package is not installed, run and removed"
  exit 77
fi
# One run at a time on this machine: the package goes into the system.
exec 9>/run/lock/quenvale-package-test.lock
flock 9
if dpkg-query -W -f='${Status}' quenvale 2>/dev/null | grep -q "ok installed"; then
  echo "package test: quenvale is already installed here; it is left alone, and not installed, run and removed"
  exit 77
fi

installed=1
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$deb" >"$scratch/apt.log" 2>&1 ||
  { cat "$scratch/apt.log"; fail "apt-get install failed"; }
owned=$(dpkg-query -L quenvale)
[ "$(command -v quenvale)" = /usr/bin/quenvale ] || fail "quenvale is not /usr/bin/quenvale"
[ "$(quenvale --version)" = "quenvale $version" ] || fail "--version: $(quenvale --version)"
mkdir "$scratch/run"
(cd "$scratch/run" && quenvale --frame 101000 --out frame.png) || fail "--frame failed"
(cd "$scratch/run" && "$build/quenvale" --frame 101000 --out built.png) || fail "the build's --frame failed"
"$build/sameness" "$scratch/run/frame.png" "$scratch/run/built.png" || fail "the installed program draws another picture"

DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq quenvale >"$scratch/apt.log" 2>&1 ||
  { cat "$scratch/apt.log"; fail "apt-get remove failed"; }
installed=""
status=$(dpkg-query -W -f='${Status}' quenvale 2>/dev/null || true)
case "$status" in "" | *" not-installed") ;; *) fail "after the removal its status is '$status'" ;; esac
left=""
while read -r f; do
  if [ -n "$f" ] && [ -f "$f" ]; then left="$left $f"; fi
done <<<"$owned"
[ -z "$left" ] || fail "left behind:$left"
echo "package test: installed, ran and removed; none of its files is left"
