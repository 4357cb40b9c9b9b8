#!/usr/bin/env bash
# Builds the release packages with scripts/package.sh and checks them as a
# user meets them: the .deb is lintian clean, holds exactly its files,
# installs with dpkg into a scratch root, and there tolvin --version, the
# manual page and the completion work; the zip holds the Windows programs,
# which import nothing newer than Windows XP and carry the version in their
# resources, a CRLF README.txt and matching checksums. A second packaging run
# of the built trees gives the same bytes, and no shipped program holds a
# path of the build machine.
# Usage: tests/package/check_packages.sh WORK_DIR VERSION
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$1
version=$2
rm -rf "$work/dist" "$work/again" "$work/root" "$work/zip"
mkdir -p "$work"

fail() {
  echo "check_packages: $*" >&2
  exit 1
}

bash "$root/scripts/package.sh" "$work/dist" "$work/trees"
arch=$(dpkg --print-architecture)
deb="$work/dist/tolvin_${version}_${arch}.deb"
zip="$work/dist/tolvin-$version-win32.zip"
[ -f "$deb" ] && [ -f "$zip" ] || fail "package.sh made $(ls "$work/dist")"

# The same commit packaged again from the same trees: the same bytes.
bash "$root/scripts/package.sh" "$work/again" "$work/trees" >/dev/null
cmp "$work/dist/SHA256SUMS" "$work/again/SHA256SUMS" || fail "a second packaging run gave other bytes"

(cd "$work/dist" && sha256sum --quiet -c SHA256SUMS) || fail "dist/SHA256SUMS does not match"

# --- the Debian package ------------------------------------------------------------
lintian --fail-on error,warning "$deb" || fail "lintian finds errors or warnings"

expected="./usr/bin/tolvin
./usr/share/bash-completion/completions/tolvin
./usr/share/doc/tolvin/README.md.gz
./usr/share/doc/tolvin/changelog.gz
./usr/share/doc/tolvin/copyright
./usr/share/man/man8/tolvin.8.gz"
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort)
[ "$files" = "$expected" ] || fail "the package holds"$'\n'"$files"$'\n'"instead of"$'\n'"$expected"

# dpkg -i into a scratch root with a dpkg database of its own (the
# dependencies are this machine's, which the root does not list).
scratch="$work/root"
mkdir -p "$scratch/var/lib/dpkg/info" "$scratch/var/lib/dpkg/updates"
touch "$scratch/var/lib/dpkg/status" "$scratch/var/lib/dpkg/available"
dpkg --root="$scratch" --force-not-root --force-depends --log=/dev/null -i "$deb" >/dev/null
dpkg --root="$scratch" -s tolvin | grep -qx "Status: install ok installed" || fail "dpkg did not install tolvin"
installed="$scratch/usr/bin/tolvin"
shown=$("$installed" --version)
[ "$(head -n1 <<<"$shown")" = "tolvin $version" ] || fail "the installed tolvin --version says: $shown"

page=$(MANWIDTH=80 LC_ALL=C man --warnings -l "$scratch/usr/share/man/man8/tolvin.8.gz" 2>&1 | col -b)
grep -q "warning" <<<"$page" && fail "man warns:"$'\n'"$page"
grep -q "^NAME" <<<"$page" && grep -q "tolvin version" <<<"$page" || fail "man -l shows:"$'\n'"$page"

# The completion, as bash loads it, offers the commands that tolvin help lists.
commands=$("$installed" help | sed -n 's/^  tolvin \([a-z-]*\).*/\1/p' | sort)
[ -n "$commands" ] || fail "tolvin help lists no commands"
offered=$(bash -c 'source "$1"; complete -p tolvin >/dev/null || exit 1
                   COMP_WORDS=(tolvin ""); COMP_CWORD=1; _tolvin; printf "%s\n" "${COMPREPLY[@]}"' \
               bash "$scratch/usr/share/bash-completion/completions/tolvin" | grep -v '^--' | sort) ||
  fail "the completion script registers no completion for tolvin"
[ "$offered" = "$commands" ] || fail "the completion offers"$'\n'"$offered"$'\n'"for the commands"$'\n'"$commands"

# --- the Windows zip -----------------------------------------------------------------
folder="tolvin-$version-win32"
members=$(python3 -m zipfile -l "$zip" | awk 'NR > 1 { print $1 }' | sort)
[ "$members" = "$(printf '%s\n' "$folder/README.txt" "$folder/SHA256SUMS" "$folder/TOLVIN.exe" "$folder/tolvin.exe")" ] ||
  fail "the zip holds"$'\n'"$members"
python3 -m zipfile -e "$zip" "$work/zip"
cd "$work/zip/$folder"
tr -d '\r' < SHA256SUMS | sha256sum --quiet -c - || fail "the zip's SHA256SUMS does not match its files"
[ "$(grep -c $'\r$' README.txt)" = "$(wc -l < README.txt)" ] || fail "README.txt has lines without CRLF"
grep -q "TOLVIN $version for Windows" README.txt || fail "README.txt names no version"
bash "$root/tests/win32/xp_imports.sh" TOLVIN.exe tolvin.exe
for program in TOLVIN.exe tolvin.exe; do
  resources=$(i686-w64-mingw32-windres -i "$program" -O rc)
  grep -q "VALUE \"FileVersion\", \"$version\"" <<<"$resources" &&
    grep -q "VALUE \"OriginalFilename\", \"$program\"" <<<"$resources" ||
    fail "$program carries no version resource of $version"
done
# No path of the build machine in the shipped programs.
for program in "$scratch/usr/bin/tolvin" "$work/zip/$folder/TOLVIN.exe" "$work/zip/$folder/tolvin.exe"; do
  ! grep -qaF -e "$root" -e "$work" "$program" || fail "$program holds a path of the build machine"
done
echo "check_packages: $(basename "$deb") and $(basename "$zip") are as they should be"
