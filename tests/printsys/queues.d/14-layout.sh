# Queues of the layout, two-sided and colour, and paper-handling pane tests.
#
# fendrel_generic_ps: the scheduler's own generic PostScript printer (the colour row shows for it).
# Its duplexer is an installable option: installed here, so that it prints two-sided.
admin -p fendrel_generic_ps -E -v file:///dev/null -m drv:///sample.drv/generic.ppd \
  -D "Fendrel Generic PostScript" -L "Office 4" -o Option1=True
add_queue fendrel_generic_ps

# fendrel_order_de: a German PPD whose "OutputOrder" choices carry texts of its own language.
admin -p fendrel_order_de -E -v file:///dev/null -P "$FIXTURE_PPDS/fendrel-output-order-de.ppd" \
  -D "Fendrel Laserdrucker" -L "Büro 5"
add_queue fendrel_order_de

# fendrel_wide_gamut: the generic PostScript printer offering wide-gamut colour (the colour pop-up).
admin -p fendrel_wide_gamut -E -v file:///dev/null -P "$FIXTURE_PPDS/fendrel-wide-gamut.ppd" \
  -D "Fendrel Wide Gamut" -L "Studio"
add_queue fendrel_wide_gamut
