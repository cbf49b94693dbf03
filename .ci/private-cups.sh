# Sourced: start_cups starts a CUPS scheduler of this run alone, with a CUPS-PDF queue "PDF", a queue
# "Refusing" that takes no jobs and a stopped queue "Stopped" that holds them, and exports
# CUPS_SERVER so that lpstat, the tests and the program reach it; stop_cups stops it and removes its
# folder. Its configuration, spool (with the filters' temporary files, which the scheduler makes
# writable for them), logs and socket live in a temporary folder, so it depends on nothing the
# machine's own scheduler holds. Needs root, as the CUPS-PDF backend does.
cups_dir=""
cups_pid=""

stop_cups() {
  if [ -n "$cups_pid" ]; then
    kill "$cups_pid" 2>/dev/null || true
    wait "$cups_pid" 2>/dev/null || true
    cups_pid=""
  fi
  if [ -n "$cups_dir" ]; then
    rm -rf "$cups_dir"
    cups_dir=""
  fi
}

start_cups() {
  cups_dir="$(mktemp -d /tmp/kvr-cups-XXXXXX)"
  chmod 755 "$cups_dir"  # the filters run as the scheduler's user lp
  cat >"$cups_dir/cupsd.conf" <<CONF
LogLevel warn
Listen $cups_dir/cups.sock
Browsing No
WebInterface No
DefaultAuthType None
<Location />
  Order deny,allow
</Location>
<Policy default>
  JobPrivateAccess default
  JobPrivateValues default
  SubscriptionPrivateAccess default
  SubscriptionPrivateValues default
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
  cat >"$cups_dir/cups-files.conf" <<CONF
ServerRoot $cups_dir
RequestRoot $cups_dir/spool
StateDir $cups_dir/state
CacheDir $cups_dir/cache
ErrorLog $cups_dir/error_log
AccessLog $cups_dir/access_log
PageLog $cups_dir/page_log
SystemGroup root
FileDevice Yes
CONF
  cupsd -f -c "$cups_dir/cupsd.conf" -s "$cups_dir/cups-files.conf" &
  cups_pid=$!
  export CUPS_SERVER="$cups_dir/cups.sock"
  local answered=""
  for _ in $(seq 100); do
    if lpstat -r 2>/dev/null | grep -q "scheduler is running"; then
      answered=yes
      break
    fi
    sleep 0.1
  done
  if [ -z "$answered" ]; then
    echo "the private CUPS scheduler did not answer within 10 s" >&2
    cat "$cups_dir/error_log" >&2 || true
    return 1
  fi
  lpadmin -p PDF -E -v cups-pdf:/ -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
  # The two others never print: what reaches them goes nowhere.
  lpadmin -p Refusing -E -v file:/dev/null -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
  cupsreject Refusing
  lpadmin -p Stopped -E -v file:/dev/null -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
  cupsdisable Stopped
  lpstat -v PDF
}
