# Queues of the custom paper sizes tests: a real openprinting laser PPD that takes custom sizes
# (210 to 612 by 330 to 1147 points, 12-point hardware margins), a real one that takes none, and
# the first one again for a queue this user may not print to.
CP_PPD_DIR="$HERE/../fixtures/ppd"
admin -p fendrel_cp_variable -E -v file:///dev/null -D "Custom Sizes Laser" -P "$CP_PPD_DIR/openprinting-Brother-BRHL14_1_GPL.ppd"
add_queue fendrel_cp_variable
admin -p fendrel_cp_fixed -E -v file:///dev/null -D "Fixed Sizes Printer" -P "$CP_PPD_DIR/openprinting-NRG-MP_W6700_PDF.ppd"
add_queue fendrel_cp_fixed
admin -p fendrel_cp_denied -E -v file:///dev/null -D "Not Yours" -P "$CP_PPD_DIR/openprinting-Brother-BRHL14_1_GPL.ppd" -u allow:nobody
add_queue fendrel_cp_denied
