# Queues of the layout, two-sided and colour, and paper-handling pane tests.
#
# fendrel_generic_ps: the scheduler's own generic PostScript printer (the colour row shows for it).
admin -p fendrel_generic_ps -E -v file:///dev/null -m drv:///sample.drv/generic.ppd \
  -D "Fendrel Generic PostScript" -L "Office 4"
add_queue fendrel_generic_ps

# fendrel_order_de: a German PPD whose "OutputOrder" choices carry texts of its own language.
admin -p fendrel_order_de -E -v file:///dev/null -P "$FIXTURE_PPDS/fendrel-output-order-de.ppd" \
  -D "Fendrel Laserdrucker" -L "Büro 5"
add_queue fendrel_order_de

# fendrel_booklet: a second driverless two-sided colour printer, one that makes booklets itself
# (finishing 13, booklet-maker) and prints wide-gamut Adobe RGB.
sed -e 's/^ATTR enum finishings-supported .*/ATTR enum finishings-supported 3,4,5,13,20,28,74/' \
    -e 's/SRGB24/SRGB24,ADOBERGB24/' \
    -e 's/^ATTR keyword pwg-raster-document-type-supported .*/&,adobe-rgb_8/' \
    "$SYS/ipp/printer.conf" >"$SYS/ipp/booklet.conf"
start_ipp_printer fendrel_booklet_ipp "$SYS/ipp/booklet.conf" "$SYS/ipp/en.strings" "Fendrel Booklet IPP" "Bindery"
admin -p fendrel_booklet -E -v "ipp://127.0.0.1:$IPP_PRINTER_PORT/ipp/print" -m everywhere \
  -D "Fendrel Booklet IPP" -L "Bindery"
add_queue fendrel_booklet
