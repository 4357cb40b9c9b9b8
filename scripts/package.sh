#!/usr/bin/env bash
# Builds the release packages of the checked-out commit into dist/:
#   tolvin_<version>_<arch>.deb   the tolvin command with its manual page, bash
#                                 completion, README and copyright
#   tolvin-<version>-win32.zip    TOLVIN.exe, tolvin.exe, README.txt (CRLF line
#                                 ends) and their SHA256SUMS
#   SHA256SUMS                    the checksums of both
# Two runs on one commit give the same bytes: every time stamp is the last
# commit's (SOURCE_DATE_EPOCH), archive members are sorted and owned by root,
# and the programs are built without the paths of this machine in them.
# Usage: scripts/package.sh [DIST_DIR [BUILD_DIR]]   (default dist/ and build-dist/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
dist=$(realpath -m "${1:-$root/dist}")
work=$(realpath -m "${2:-$root/build-dist}")
jobs=$(nproc)

SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C.UTF-8
umask 022
maintainer="TOLVIN maintainers <maintainers@users.noreply.c-seed-5ceb8b6c.example>"

# The programs: release builds without tests. The native one takes Debian's
# hardening flags (all of them: bindnow too); both keep the source and build
# paths out of the binaries.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
release_options=(-G Ninja --no-warn-unused-cli -DCMAKE_BUILD_TYPE=Release -DTOLVIN_TESTS=OFF -DTOLVIN_WERROR=ON
                 -DTOLVIN_REPRODUCIBLE=ON)
# (Given on every run: a tree keeps the flags of its first configuration
# otherwise.) No debug information: the package strips it anyway, and its file
# names, which differ with where the build tree lies, would change the build ID.
cxxflags=$(dpkg-buildflags --get CXXFLAGS | sed -E 's/(^| )(-g|-ffile-prefix-map=[^ ]*)( |$)/ /g')
cmake -S . -B "$work/native" "${release_options[@]}" \
      -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $cxxflags" \
      -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$work/native" -j "$jobs" --target tolvin
cmake -S . -B "$work/win" "${release_options[@]}" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake >/dev/null
cmake --build "$work/win" -j "$jobs" --target TOLVIN tolvin
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$work/native/CMakeCache.txt")
tolvin="$work/native/tolvin"

rm -rf "$dist" "$work/deb" "$work/zip"
mkdir -p "$dist"

# Every file of a tree dated at the commit, so that no build time gets in.
stamp() { find "$1" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +; }

# --- Debian package -----------------------------------------------------------
arch=$(dpkg --print-architecture)
stage="$work/deb/tolvin"
doc="$stage/usr/share/doc/tolvin"
install -d "$stage/DEBIAN" "$stage/usr/bin" "$stage/usr/share/man/man8" \
           "$stage/usr/share/bash-completion/completions" "$doc"
install -m 0755 "$tolvin" "$stage/usr/bin/tolvin"
strip --strip-unneeded --remove-section=.comment --remove-section=.note "$stage/usr/bin/tolvin"
"$tolvin" --man-page | gzip -9n > "$stage/usr/share/man/man8/tolvin.8.gz"
"$tolvin" --bash-completion > "$stage/usr/share/bash-completion/completions/tolvin"
gzip -9n < README.md > "$doc/README.md.gz"
install -m 0644 scripts/package/copyright "$doc/copyright"
{
  printf 'tolvin (%s) unstable; urgency=medium\n\n  * Release %s.\n\n' "$version" "$version"
  printf ' -- %s  %s\n' "$maintainer" "$(date -R -d "@$SOURCE_DATE_EPOCH")"
} | gzip -9n > "$doc/changelog.gz"
chmod 0644 "$stage/usr/share/bash-completion/completions/tolvin"

# Depends: the shared libraries the binary links, as dpkg-shlibdeps finds them
# (it reads debian/control of its working folder).
shlibs="$work/deb/shlibs"
mkdir -p "$shlibs/debian"
printf 'Source: tolvin\n\nPackage: tolvin\nArchitecture: any\n' > "$shlibs/debian/control"
depends=$(cd "$shlibs" && dpkg-shlibdeps -O "$stage/usr/bin/tolvin" | sed -n 's/^shlibs:Depends=//p')
installed_size=$(du -sk --apparent-size --exclude=DEBIAN "$stage" | cut -f1)
cat > "$stage/DEBIAN/control" <<EOF
Package: tolvin
Version: $version
Architecture: $arch
Maintainer: $maintainer
Installed-Size: $installed_size
Depends: $depends, fonts-dejavu-core
Section: admin
Priority: optional
Description: configurator of the TOLVIN boot manager for PCs
 TOLVIN is a multi-system boot manager: a graphic menu of up to 8 entries,
 shown at power-on from the master boot record, each booting a partition's
 boot sector, a file on a FAT or NTFS partition, or a run of sectors, with
 hotkeys and partitions to activate or hide.
 .
 The tolvin command lists disks and partitions, installs such a menu on a
 disk or a disk image (keeping a backup of the sectors it overwrites), shows,
 exports and previews an installed menu, and writes the conventional MBR
 program back.
EOF
(cd "$stage" && find usr -type f | sort | xargs md5sum) > "$stage/DEBIAN/md5sums"
chmod 0644 "$stage/DEBIAN/control" "$stage/DEBIAN/md5sums"
stamp "$stage"
deb="$dist/tolvin_${version}_${arch}.deb"
dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" >/dev/null

# --- Windows zip ----------------------------------------------------------------
folder="tolvin-$version-win32"
zipdir="$work/zip/$folder"
mkdir -p "$zipdir"
for program in win32/TOLVIN.exe tolvin.exe; do
  i686-w64-mingw32-strip --strip-unneeded -o "$zipdir/$(basename "$program")" "$work/win/$program"
done
sed "s/@VERSION@/$version/" scripts/package/README-windows.txt | sed 's/$/\r/' > "$zipdir/README.txt"
(cd "$zipdir" && sha256sum TOLVIN.exe tolvin.exe README.txt | sed 's/$/\r/') > "$zipdir/SHA256SUMS"
zip="$dist/$folder.zip"
python3 - "$work/zip" "$folder" "$zip" <<'EOF'
# A zip whose bytes depend on the files only: sorted names, the commit's time,
# the same attributes for every member.
import os, sys, time, zipfile
base, folder, out = sys.argv[1:]
when = time.gmtime(int(os.environ["SOURCE_DATE_EPOCH"]))[:6]
with zipfile.ZipFile(out, "w") as archive:
    for name in sorted(os.listdir(os.path.join(base, folder))):
        member = zipfile.ZipInfo(folder + "/" + name, date_time=when)
        member.external_attr = 0o644 << 16
        member.compress_type = zipfile.ZIP_DEFLATED
        with open(os.path.join(base, folder, name), "rb") as f:
            archive.writestr(member, f.read(), compresslevel=9)
EOF

(cd "$dist" && sha256sum "$(basename "$deb")" "$(basename "$zip")") > "$dist/SHA256SUMS"
echo "package: $(cd "$dist" && ls)"
