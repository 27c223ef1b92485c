# Queue of the vendor options pane (sourced by printsys.sh start).
#
# fendrel_vendor: a PPD naming sample extension bundles of the build's printer-extension folder
# (<build>/Printers, FENDREL_VENDOR_PRINTERS), one of them twice, and one bundle outside it.
# A printing system started elsewhere (the demo's, in a temporary folder) names the folder the
# panel uses in FENDREL_VENDOR_PRINTERS_DIR and the build tree in FENDREL_VENDOR_BUILD_DIR.
vendor_build=${FENDREL_VENDOR_BUILD_DIR:-$(dirname "$DIR")}
vendor_printers=${FENDREL_VENDOR_PRINTERS_DIR:-$vendor_build/Printers}
sed -e "s|@PRINTERS@|$vendor_printers|g" -e "s|@OUTSIDE@|$vendor_build/demo/PlugIns|g" \
  "$FIXTURE_PPDS/fendrel-vendor.ppd" >"$SYS/ppd/fendrel_vendor.ppd"
admin -p fendrel_vendor -E -v file:///dev/null -P "$SYS/ppd/fendrel_vendor.ppd" -D "Fendrel Vendor" -L "Office 6"
add_queue fendrel_vendor
add_env FENDREL_VENDOR_PRINTERS "$vendor_printers"
