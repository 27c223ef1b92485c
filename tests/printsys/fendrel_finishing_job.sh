#!/bin/sh
# Run by the driverless finishing printer (ippeveprinter -c) for each document it prints, with the
# document's path as argument: keeps the job's attributes, which ippeveprinter hands over as
# IPP_* environment variables, beside the document in the printer's spool ("NAME.env" for the
# document "NAME.ext"), so that tests can read what reached the printer. The document itself is
# not looked at.
doc="${1:?}"
out="${doc%.*}.env"
env | grep '^IPP_' | LC_ALL=C sort >"$out.tmp" && mv "$out.tmp" "$out"
exit 0
