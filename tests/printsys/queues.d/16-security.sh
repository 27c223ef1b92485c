# Job security and fax: two driverless printers that hold jobs for a numeric PIN and bill them to
# an account ID, behind -m everywhere queues (the generated PPDs carry cupsJobPassword,
# cupsJobAccountId and, for the second, cupsMandatory). Fax tests use the base fendrel_fax queue
# (the fax PPD of the fixtures). Each printer runs security/record-job.sh for every job it
# gets, so that tests read the job attributes the printer received in FENDREL_SEC_*_RECEIVED.
# That program sees the job's Job Template attributes only; the PIN (job-password) comes as an
# operation attribute of Create-Job, which the printer takes with the request but does not hand
# to that program (it copies the job group alone into the job). So each
# printer also logs every request it gets (-vv), attribute by attribute, in
# FENDREL_SEC_*_REQUESTS: there the tests read the PIN the printer received.
#
#   fendrel_sec_optional   account ID and a 4-digit PIN, both optional
#   fendrel_sec_mandatory  account ID required, 6-digit PIN optional
#   fendrel_sec_pin        4-digit PIN required, account ID optional

# lpadmin -m everywhere of CUPS 2.4 writes the printer's mandatory attributes as
# *cupsMandatory: ""job-account-id" (a stray quote), which no PPD reader opens; the queue gets
# the line as it should read.
sec_mend_mandatory() {
  local queue=$1 ppd="$SYS/etc/ppd/$1.ppd" fixed="$SYS/ppd/$1.ppd" i
  for (( i = 0; i < 50; i++ )); do
    [[ -f $ppd ]] && break
    sleep 0.1
  done
  grep -q '^\*cupsMandatory: ""' "$ppd" || return 0
  sed 's/^\*cupsMandatory: ""\(.*\)"$/*cupsMandatory: "\1"/' "$ppd" >"$fixed"
  admin -p "$queue" -P "$fixed"
}

sec_start() {
  local name=$1 attrs=$2 queue=$3 info=$4 envname=$5
  local spool="$SYS/ipp/$name-spool"
  mkdir -p "$spool"
  cp "$HERE/security/record-job.sh" "$spool/record-job.sh"
  chmod 0755 "$spool/record-job.sh"
  if (( EUID == 0 )); then chown -R lp:lp "$spool"; fi
  start_ipp_printer "$name" "$attrs" "$SYS/ipp/secure-office.strings" "$info" "Security bench" -vv -c "$spool/record-job.sh"
  admin -p "$queue" -E -v "ipp://127.0.0.1:$IPP_PRINTER_PORT/ipp/print" -m everywhere -D "$info" -L "Security bench"
  sec_mend_mandatory "$queue"
  add_queue "$queue"
  add_env "$envname" "$spool/received"
  add_env "${envname%_RECEIVED}_REQUESTS" "$SYS/log/$name.log"
}

cp "$HERE/security/secure-office.conf" "$SYS/ipp/secure-optional.conf"
{ grep -v '^ATTR integer job-password-supported' "$HERE/security/secure-office.conf"
  cat "$HERE/security/secure-mandatory.conf"; } >"$SYS/ipp/secure-mandatory.conf"
{ cat "$HERE/security/secure-office.conf" "$HERE/security/secure-pin-required.conf"; } >"$SYS/ipp/secure-pin.conf"
# The printers announce English strings whether or not they have a file: they serve this one.
cp "$HERE/security/secure-office.strings" "$SYS/ipp/secure-office.strings"
if (( EUID == 0 )); then
  chown lp:lp "$SYS/ipp/secure-optional.conf" "$SYS/ipp/secure-mandatory.conf" "$SYS/ipp/secure-pin.conf" \
    "$SYS/ipp/secure-office.strings"
fi
sec_start sec-optional "$SYS/ipp/secure-optional.conf" fendrel_sec_optional "Fendrel Secure Optional" FENDREL_SEC_OPTIONAL_RECEIVED
sec_start sec-mandatory "$SYS/ipp/secure-mandatory.conf" fendrel_sec_mandatory "Fendrel Secure Mandatory" FENDREL_SEC_MANDATORY_RECEIVED
sec_start sec-pin "$SYS/ipp/secure-pin.conf" fendrel_sec_pin "Fendrel Secure PIN" FENDREL_SEC_PIN_RECEIVED

