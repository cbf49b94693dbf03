#!/usr/bin/env bash
# Installs what is missing, builds, starts the stand-in content service on loopback and the program
# against it. The service stops when the program ends.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
service=build/standin/kvr-content-service
program=build/shell/KelVaRon
export KVR_HOME="${KVR_HOME:-$HOME/.local/share/kelvaron}"
mkdir -p "$KVR_HOME"
log="$KVR_HOME/kvr-content-service.out"
# The program's built-in endpoint setting defaults to this port on loopback.
"$service" --port "${KVR_SERVICE_PORT:-18080}" >"$log" 2>"$log.err" &
service_pid=$!
trap 'kill $service_pid 2>/dev/null' EXIT
# The service prints its address as its first line once it accepts requests.
for _ in $(seq 100); do
  [ -s "$log" ] && break
  kill -0 "$service_pid" 2>/dev/null || { cat "$log.err" >&2; exit 1; }
  sleep 0.1
done
echo "content service: $(head -n 1 "$log")"
if [ -x "$program" ]; then
  "$program" "$@"
else
  echo "$program is not built yet; the content service keeps running until Ctrl-C."
  wait "$service_pid"
fi
