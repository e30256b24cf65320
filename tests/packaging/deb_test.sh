#!/usr/bin/env bash
# The Debian package of a build: made by CPack into a scratch directory, its control
# data and contents read by dpkg-deb, unpacked into a scratch root and its program
# run from there.
# Usage: deb_test.sh BUILD_DIR CPACK
set -euo pipefail
build=$(realpath "$1") cpack=$2
top=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh" deb

if ! "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log" >&2
  exit 1
fi
debs=("$scratch"/out/kelvanor_*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || { echo "FAIL: no single package in ${debs[*]}" >&2; exit 1; }
deb=${debs[0]}

field() { dpkg-deb --field "$deb" "$1"; }
version=$(field Version)
[[ $(field Package) == kelvanor ]] || fail "Package: $(field Package)"
[[ $(field Architecture) == "$(dpkg --print-architecture)" ]] || fail "Architecture: $(field Architecture)"
[[ $(field Section) == utils ]] || fail "Section: $(field Section)"
[[ $(field Maintainer) == *'<'*@*'>' ]] || fail "Maintainer: $(field Maintainer)"
[[ $(field Description) == 'software inventory for the terminal'$'\n'* ]] ||
  fail "Description has no synopsis and long description"
# The shared libraries the program links, named by the packages that hold them.
depends=$(field Depends)
for package in libc6 libsqlite3-0 libpq5 libtinfo6 libcsv3; do
  [[ ", $depends," == *", $package "[,\(]* || ", $depends," == *", $package,"* ]] ||
    fail "Depends lacks $package: $depends"
done
dpkg-deb --info "$deb" >"$scratch/info" || fail "dpkg-deb --info failed"
grep -q ' md5sums' "$scratch/info" || fail "no md5sums in the control archive"

# Every file where Debian puts it, owned by root.
dpkg-deb --contents "$deb" >"$scratch/contents"
for path in ./usr/bin/kelvanor ./usr/share/man/man1/kelvanor.1.gz ./usr/share/doc/kelvanor/copyright \
  ./usr/share/doc/kelvanor/changelog.gz ./usr/share/doc/kelvanor/README.md \
  ./usr/share/bash-completion/completions/kelvanor; do
  grep -q " $path\$" "$scratch/contents" || fail "the package lacks $path"
done
awk '$2 != "root/root" { print }' "$scratch/contents" | grep . >&2 && fail "files not owned by root/root"

dpkg-deb -x "$deb" "$scratch/root"
usr=$scratch/root/usr
readelf -S "$usr/bin/kelvanor" | grep -q '\.symtab' && fail "the program is not stripped"
readelf -d "$usr/bin/kelvanor" | grep -qE 'RPATH|RUNPATH' && fail "the program keeps a library path"
# gzip -9n: no file name and no time stamp in the header (bytes 3 to 7 zero).
for gz in "$usr/share/man/man1/kelvanor.1.gz" "$usr/share/doc/kelvanor/changelog.gz"; do
  [[ $(od -An -tx1 -j3 -N5 "$gz" | tr -d ' \n') == 0000000000 ]] || fail "${gz##*/} holds a name or a time stamp"
  gzip -t "$gz" || fail "${gz##*/} is not whole"
done
zcat "$usr/share/man/man1/kelvanor.1.gz" | cmp -s - "$top/doc/kelvanor.1" || fail "the manual page is not doc/kelvanor.1"
# The manual page as man formats it (tables included), without a warning.
warnings=$(zcat "$usr/share/man/man1/kelvanor.1.gz" | groff -t -man -Tutf8 -ww -z 2>&1) || fail "groff failed"
[[ -z $warnings ]] || fail "the manual page does not format cleanly:"$'\n'"$warnings"
zcat "$usr/share/doc/kelvanor/changelog.gz" >"$scratch/changelog"
[[ $(dpkg-parsechangelog -l "$scratch/changelog" -S Version) == "$version" ]] ||
  fail "the changelog's last version is not the package's $version"

# The program runs from the scratch root, found on PATH, in a directory of its own.
mkdir "$scratch/elsewhere"
got=$(cd "$scratch/elsewhere" && PATH="$usr/bin:$PATH" kelvanor --version) || fail "the installed program failed"
[[ $got == "KELVANOR Release $version" ]] || fail "installed kelvanor --version: '$got', package version $version"

finish
