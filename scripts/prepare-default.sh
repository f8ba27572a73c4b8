#!/usr/bin/env bash
# Prepares, once, the embedded default: a stand-in service "xe" with the
# account SYSTEM under a freshly generated password, and a settings file
# (readable by its owner only) that fills the [Server] and [Password] boxes.
# Usage: scripts/prepare-default.sh <folder holding selvane-standin-admin>
set -euo pipefail

bin="$1"
config_dir="${XDG_CONFIG_HOME:-$HOME/.config}/selvane"
settings="$config_dir/selvane.ini"

[ -f "$settings" ] && exit 0
[ -x "$bin/selvane-standin-admin" ] || exit 0

password=$(head -c 4 /dev/urandom | od -An -tx1 | tr -d ' \n' | cut -c1-6)
"$bin/selvane-standin-admin" create-service xe >/dev/null 2>&1 || true
printf '%s\n' "$password" | "$bin/selvane-standin-admin" add-account xe SYSTEM >/dev/null 2>&1 \
  || printf '%s\n' "$password" | "$bin/selvane-standin-admin" set-password xe SYSTEM >/dev/null

mkdir -p "$config_dir"
umask 077
cat >"$settings" <<INI
; Selvane settings: the initial texts of the connection boxes.
[Connection]
Server=localhost
Password=$password
INI
chmod 600 "$settings"
echo "Prepared the stand-in service \"xe\" and $settings"
