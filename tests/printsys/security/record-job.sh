#!/bin/sh
# Run by the PIN and accounting test printers (ippeveprinter -c) for every document they get:
# keeps the job attributes the printer received (IPP_* in the environment) where the tests read
# them, one file per job. The document itself is not needed.
dir=$(dirname "$0")/received
mkdir -p "$dir"
name="job-${IPP_JOB_ID:-$$}"
env | grep '^IPP_' | sort >"$dir/$name.tmp" && mv "$dir/$name.tmp" "$dir/$name.env"
exit 0
