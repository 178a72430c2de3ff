#!/usr/bin/env bash
# End-to-end device list and I/O link on the test LAN: the tool's real main
# window (offscreen) in txhost against tarvex-sim devices in txdevN. Needs
# root; without it the test is skipped (exit 77). The LAN is taken down on
# every exit, and every simulator must end cleanly.
#   e2e_devices.sh BIN_DIR devices   search, password tile, restart, basic settings, list kept
#   e2e_devices.sh BIN_DIR io        connect, read, outputs, PWM, configure, time-out, inputs
#   e2e_devices.sh BIN_DIR iofaults  garbage and unasked counts on the I/O link, plain device
#                                    texts, a password that is never written
#   e2e_devices.sh BIN_DIR watch     the inputs panel's watch sees an input flipped on the device
#   e2e_devices.sh BIN_DIR batch     gateway and mask applied to three selected devices, one
#                                    with another password
set -uo pipefail

bin=${1:?usage: e2e_devices.sh BIN_DIR devices|io|iofaults|watch|batch}
mode=${2:?usage: e2e_devices.sh BIN_DIR devices|io|iofaults|watch|batch}
here=$(cd "$(dirname "$0")" && pwd)

case "$mode" in
    devices) client=e2e_devices_client ;;
    io) client=e2e_io_client ;;
    iofaults) client=e2e_iofaults_client ;;
    watch) client=e2e_watch_client ;;
    batch) client=e2e_batch_client ;;
    *) echo "e2e_devices.sh: unknown mode $mode" >&2; exit 2 ;;
esac

lan_name=e2e_$mode
. "$here/lanlib.sh"

lan_require_root
lan_lock

if [ "$mode" = devices ]; then
    lan_up 4
    sim 1 --name Bench1 --mac D8:B0:4C:00:00:21 --outputs 4 --inputs 4 --pwms 2 --id 101 --http-port 8080
    sim 2 --name Bench2 --mac D8:B0:4C:00:00:22 --outputs 6 --inputs 3 --pwms 1 --id 102
    sim 3 --name Bench3 --mac D8:B0:4C:00:00:23 --outputs 8 --inputs 8 --pwms 2 --id 103 --id-type 12 --password s3cret
    sim 4 --module Lamp7 --mac AC:CF:23:00:00:24
elif [ "$mode" = batch ]; then
    lan_up 3
    sim 1 --name Batch1 --mac D8:B0:4C:00:00:61
    sim 2 --name Batch2 --mac D8:B0:4C:00:00:62 --password pump42
    sim 3 --name Batch3 --mac D8:B0:4C:00:00:63
elif [ "$mode" = iofaults ]; then
    lan_up 3
    sim 1 --name Garbage --mac D8:B0:4C:00:00:51 --garbage-tcp 4000000
    sim 2 --name Pusher --mac D8:B0:4C:00:00:52 --outputs 4 --inputs 4 --pwms 2 \
        --push-counts FEFFFFFF,FE201002,FE040407 --push-every 700
    sim 3 --name '<b>x</b>' --mac D8:B0:4C:00:00:53 --outputs 6 --inputs 3 --pwms 1 --password pump42
elif [ "$mode" = watch ]; then
    lan_up 1
    sim 1 --name Watched --mac D8:B0:4C:00:00:41 --outputs 4 --inputs 4 --pwms 2 --control "$work/sim1.ctl"
else
    lan_up 3
    sim 1 --name IoOne --mac D8:B0:4C:00:00:31 --outputs 4 --inputs 4 --pwms 2 \
        --outputs-on 2 --inputs-on 1 --pwm 50@1000,25@14000 --control "$work/sim1.ctl"
    sim 2 --name Muted --mac D8:B0:4C:00:00:32 --mute-tcp
    # A prompt device: replies leave at once, back to back.
    sim 3 --name IoTwo --mac D8:B0:4C:00:00:33 --outputs 6 --inputs 3 --pwms 1 --reply-gap 0
fi

lan_wait_sims

# Garbage churns through memory; a small quarantine keeps AddressSanitizer's
# own hold on freed blocks from passing for growth of the tool's.
[ "$mode" = iofaults ] && export ASAN_OPTIONS="${ASAN_OPTIONS:-}${ASAN_OPTIONS:+:}quarantine_size_mb=16"

lan_run "$client"
rc=$?
lan_end_sims || rc=1
exit "$rc"
