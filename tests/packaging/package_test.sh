#!/usr/bin/env bash
# Builds the Debian package from a built tree (BUILD_DIR VERSION) and checks it: the files it
# installs and their modes, the control data, the unit, the maintainer scripts, and lintian.
set -euo pipefail
build=$1
version=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) || {
  cat "$out/cpack.log"
  fail "cpack"
}
deb=$(ls "$out"/syncserver_"$version"_*.deb) || fail "no package syncserver_${version}_*.deb"

contents=$(dpkg-deb -c "$deb")
while read -r mode path; do
  grep -Eq "^$mode root/root .* \\./$path\$" <<<"$contents" || fail "$mode $path not in: $contents"
done <<'LIST'
-rwxr-xr-x usr/bin/syncserver
-rw-r--r-- lib/systemd/system/SyncServiceQZ.service
drwxr-xr-x etc/syncserver/
-rw-r--r-- usr/share/man/man1/syncserver.1.gz
-rw-r--r-- usr/share/doc/syncserver/copyright
-rw-r--r-- usr/share/doc/syncserver/changelog.gz
-rw-r--r-- usr/share/doc/syncserver/operations.md
-rw-r--r-- usr/share/doc/syncserver/examples/nginx-syncserver.conf
LIST

info=$(dpkg-deb -I "$deb")
for field in "Package: syncserver" "Version: $version" "Section: net" "Depends: .*adduser" \
  "Depends: .*init-system-helpers" "Depends: .*libsqlite3"; do
  grep -Eq "^ $field" <<<"$info" || fail "control lacks '$field': $info"
done
for script in postinst prerm postrm; do
  grep -Eq "^ +[0-9]+ bytes, +[0-9]+ lines +\\* +$script " <<<"$info" ||
    fail "$script missing or not executable: $info"
done

unit=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./lib/systemd/system/SyncServiceQZ.service)
for line in "Type=notify" "WatchdogSec=30" "User=syncserver" "Group=syncserver" \
  "ExecStart=/usr/bin/syncserver --dir /var/lib/syncserver" "LimitNOFILE=65536"; do
  grep -qx "$line" <<<"$unit" || fail "unit lacks '$line': $unit"
done

dpkg-deb -e "$deb" "$out/control"
for script in postinst prerm postrm; do
  sh -n "$out/control/$script" || fail "$script does not parse"
done
grep -q "adduser --system --group" "$out/control/postinst" || fail "postinst makes no system user"

# Lintian refuses nothing and warns of nothing (it may still print informational tags).
lintian --fail-on error,warning "$deb" || fail "lintian"
echo "package $deb: OK"
