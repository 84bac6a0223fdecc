# A private CUPS server with one virtual PDF queue, for the end-to-end printing tests.
# Source this file, then:
#   cups_start [PPD]      starts the server (own socket in a temp folder), exports
#                         CUPS_SERVER and makes a PDF queue the default destination
#                         (from PPD when given, for other margins); every PDF printed
#                         lands in $CUPS_OUT
#   cups_pdfs             lists the PDFs that arrived, oldest job first
#   cups_wait_pdfs N S    waits up to S seconds for N PDFs; false on time-out
#   cups_remove_default   leaves the server without any destination
#   cups_stop             stops the server and removes everything (also run on exit)
# Runs as root: cupsd starts its filters and the PDF backend from its own user.

CUPS_DIR=""
CUPS_OUT=""
CUPS_QUEUE=""
CUPS_PID=""

cups_log() { echo "cups_lib: $*" >&2; }

cups_start() {
    CUPS_DIR=$(mktemp -d /tmp/micrometro-cups.XXXXXX)
    chmod 755 "$CUPS_DIR"
    CUPS_OUT="$CUPS_DIR/out"
    CUPS_QUEUE="micrometro_e2e_$$"
    mkdir -p "$CUPS_DIR"/{spool,tmp,cache,state,log,ppd,pdf-spool} "$CUPS_OUT"
    chmod 1777 "$CUPS_DIR/tmp" "$CUPS_OUT" "$CUPS_DIR/pdf-spool"
    # The scheduler expects its run folder; a machine without systemd has none.
    mkdir -p /run/cups
    local socket="$CUPS_DIR/cups.sock"
    cat >"$CUPS_DIR/cupsd.conf" <<CONF
Listen $socket
LogLevel info
Browsing Off
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Location /admin>
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
    cat >"$CUPS_DIR/cups-files.conf" <<CONF
ServerRoot $CUPS_DIR
RequestRoot $CUPS_DIR/spool
TempDir $CUPS_DIR/tmp
CacheDir $CUPS_DIR/cache
StateDir $CUPS_DIR/state
ErrorLog $CUPS_DIR/log/error_log
AccessLog $CUPS_DIR/log/access_log
PageLog $CUPS_DIR/log/page_log
SystemGroup root
Printcap $CUPS_DIR/printcap
CONF
    # The PDF backend reads its settings from the system folder, by queue name.
    cat >"/etc/cups/cups-pdf-$CUPS_QUEUE.conf" <<CONF
Out $CUPS_OUT
AnonDirName $CUPS_OUT
Spool $CUPS_DIR/pdf-spool
Label 2
Log $CUPS_DIR/log
CONF
    trap cups_stop EXIT
    cupsd -f -c "$CUPS_DIR/cupsd.conf" -s "$CUPS_DIR/cups-files.conf" &
    CUPS_PID=$!
    export CUPS_SERVER="$socket"
    local i
    for i in $(seq 1 100); do
        if lpstat -r 2>/dev/null | grep -q "is running"; then break; fi
        sleep 0.1
    done
    if ! lpstat -r 2>/dev/null | grep -q "is running"; then
        cups_log "the server did not start"
        cat "$CUPS_DIR/log/error_log" >&2 2>/dev/null
        return 1
    fi
    local model=(-m lsb/usr/cups-pdf/CUPS-PDF_opt.ppd)
    if [ -n "${1:-}" ]; then model=(-P "$1"); fi
    lpadmin -p "$CUPS_QUEUE" -v "cups-pdf:/$CUPS_QUEUE" -E "${model[@]}" 2>/dev/null &&
        lpadmin -d "$CUPS_QUEUE" || {
        cups_log "the PDF queue could not be made"
        return 1
    }
}

# PDFs that arrived, in job order (the backend appends -job_ID to each name).
cups_pdfs() {
    find "$CUPS_OUT" -name '*-job_*.pdf' 2>/dev/null |
        sed -E 's/.*-job_([0-9]+)\.pdf$/\1 &/' | sort -n | cut -d' ' -f2-
}

# The backend creates the file first and writes it at the end of the job: a PDF is only
# counted once the server has no unfinished job left.
cups_wait_pdfs() {
    local want=$1 seconds=$2 waited=0
    until [ "$(cups_pdfs | wc -l)" -ge "$want" ] && [ -z "$(lpstat -o 2>/dev/null)" ]; do
        if [ "$waited" -ge $((seconds * 10)) ]; then return 1; fi
        sleep 0.1
        waited=$((waited + 1))
    done
}

cups_remove_default() {
    lpadmin -x "$CUPS_QUEUE"
}

cups_stop() {
    if [ -n "$CUPS_PID" ]; then
        kill "$CUPS_PID" 2>/dev/null
        wait "$CUPS_PID" 2>/dev/null
        CUPS_PID=""
    fi
    if [ -n "$CUPS_QUEUE" ]; then rm -f "/etc/cups/cups-pdf-$CUPS_QUEUE.conf"; fi
    if [ -n "$CUPS_DIR" ] && [ -d "$CUPS_DIR" ]; then rm -rf "$CUPS_DIR"; fi
    CUPS_DIR=""
}
