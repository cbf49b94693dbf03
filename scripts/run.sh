#!/usr/bin/env bash
# Installs what is missing, builds, starts the stand-in content service and the stand-in update
# server on loopback and the program against them. The stand-ins stop when the program ends.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
service=build/standin/kvr-content-service
updater=build/standin/kvr-update-server
program=build/shell/KelVaRon
export KVR_HOME="${KVR_HOME:-$HOME/.local/share/kelvaron}"
mkdir -p "$KVR_HOME/lib"
# The card generator's library files (idiom lists, card layouts) live in the program folder's lib/;
# a file an update installed later is newer and stays.
for entry in data/lib/*; do
  [ "$(basename "$entry")" = tools ] || cp -ru "$entry" "$KVR_HOME/lib/"
done
# The local copies of the service's information pages, made by the build; the program installs them
# into its resource library at start.
mkdir -p "$KVR_HOME/data"
cp -ru build/shell/data/webPage "$KVR_HOME/data/"
# The shipped stroke kinds and pinyin, read from the program folder's data/reslib/ at each start.
mkdir -p "$KVR_HOME/data/reslib"
cp -ru data/reslib/. "$KVR_HOME/data/reslib/"

# The program's settings file (an INI file of the program key "Software\qorv\qokvr\").
settings="${XDG_CONFIG_HOME:-$HOME/.config}/qorv/registry.ini"
# set_setting NAME VALUE [keep]: writes the program setting; with "keep" only when it is empty.
set_setting() {
  local name=$1 value=$2 keep=${3:-}
  mkdir -p "$(dirname "$settings")"
  touch "$settings"
  if [ -n "$keep" ] && grep -qE "^qorv\\\\qokvr\\\\$name=.+" "$settings"; then return; fi
  sed -i "/^qorv\\\\qokvr\\\\$name=/d" "$settings"
  if grep -q '^\[Software\]$' "$settings"; then
    sed -i "/^\[Software\]\$/a qorv\\\\qokvr\\\\$name=$value" "$settings"
  else
    printf '\n[Software]\nqorv\\qokvr\\%s=%s\n' "$name" "$value" >>"$settings"
  fi
}

pids=()
trap 'for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done' EXIT
# start_standin NAME LOG PROGRAM ARGS...: starts it and waits until it prints its address.
start_standin() {
  local name=$1 log=$2
  shift 2
  "$@" >"$log" 2>"$log.err" &
  pids+=($!)
  for _ in $(seq 100); do
    [ -s "$log" ] && break
    kill -0 "${pids[-1]}" 2>/dev/null || { cat "$log.err" >&2; exit 1; }
    sleep 0.1
  done
  echo "$name: $(head -n 1 "$log")"
}

# The program's built-in endpoint setting defaults to port 18080 on loopback.
service_port="${KVR_SERVICE_PORT:-18080}"
[ "$service_port" = 18080 ] || set_setting serviceEndpoint "http://127.0.0.1:$service_port/kelvaronWS/service.asmx"
start_standin "content service" "$KVR_HOME/kvr-content-service.out" "$service" --port "$service_port"

# The update server signs its packs; the program installs only packs signed by a key it trusts.
if [ -x "$updater" ]; then
  update_port="${KVR_UPDATE_PORT:-18081}"
  [ "$update_port" = 18081 ] || set_setting updatePort "$update_port"
  log="$KVR_HOME/kvr-update-server.out"
  start_standin "update server" "$log" "$updater" --port "$update_port"
  key=$(sed -n 2p "$log")
  [ -n "$key" ] && set_setting updatePublicKey "$key" keep
fi

if [ -x "$program" ]; then
  "$program" "$@"
else
  echo "$program is not built yet; the stand-ins keep running until Ctrl-C."
  wait
fi
