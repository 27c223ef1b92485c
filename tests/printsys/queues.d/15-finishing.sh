# Queues of the media-and-quality and finishing panes (sourced by printsys.sh start).
#
# fendrel_finishing: a driverless printer with a finisher (staple, punch, fold, trim, booklet
# maker), finishing templates, four trays without "auto", paper and non-paper media types and
# three qualities, behind a -m everywhere queue. Its command keeps each job's attributes as
# "<document>.env" in its spool (FENDREL_FINISHING_SPOOL).
start_ipp_printer finishing "$HERE/fendrel_finishing.conf" "$HERE/fendrel_finishing.strings" \
  "Fendrel Finisher" "Print Room" -c "$HERE/fendrel_finishing_job.sh"
admin -p fendrel_finishing -E -v "ipp://127.0.0.1:$IPP_PRINTER_PORT/ipp/print" -m everywhere \
  -D "Fendrel Finisher" -L "Print Room"
add_queue fendrel_finishing
add_env FENDREL_FINISHING_SPOOL "$SYS/ipp/finishing-spool"
add_env FENDREL_FINISHING_URI "ipp://127.0.0.1:$IPP_PRINTER_PORT/ipp/print"

# PPD queues from Debian's packages: a German Kyocera whose output bins do not start with "None"
# and whose media names are translated (among them "Envelope"), and the cups-filters Ricoh PDF
# printer, whose stapler and trays ("Auto" last) use PPD spellings of the IPP keywords.
"$OP_DRIVER" cat "openprinting-ppds:0/ppd/openprinting/Kyocera/de/Kyocera_FS-9000_de.ppd" \
  >"$SYS/ppd/fendrel_kyocera_de.ppd"
admin -p fendrel_kyocera_de -E -v file:///dev/null -P "$SYS/ppd/fendrel_kyocera_de.ppd" \
  -D "Fendrel Kyocera (de)" -L "Office 4"
add_queue fendrel_kyocera_de
admin -p fendrel_ricoh_pdf -E -v file:///dev/null -P /usr/share/ppd/cupsfilters/Ricoh-PDF_Printer-PDF.ppd \
  -D "Fendrel Ricoh PDF" -L "Office 5"
add_queue fendrel_ricoh_pdf
