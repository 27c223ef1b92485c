#!/usr/bin/env python3
# Writes every PPD the openprinting-ppds driver makes to standard output, each as a line
# "<name> <length>" followed by the PPD's bytes; <name> is the key `openprinting-ppds cat` takes
# after its scheme. `cat` unpacks the driver's whole archive for every single PPD (seconds each);
# this unpacks it once, with the driver's own reader, and hands out each PPD as it is reached.
import base64
import importlib.machinery
import importlib.util
import lzma
import sys

driver_path = sys.argv[1] if len(sys.argv) > 1 else "/usr/lib/cups/driver/openprinting-ppds"
loader = importlib.machinery.SourceFileLoader("openprinting_driver", driver_path)
spec = importlib.util.spec_from_loader(loader.name, loader)
driver = importlib.util.module_from_spec(spec)
loader.exec_module(driver)

ppds = driver.load()
archive = base64.b64decode(ppds.pop("ARCHIVE").encode("ascii"))
out = sys.stdout.buffer
unpacker = lzma.LZMADecompressor()
data = bytearray()
base = 0  # offset of data[0] in the unpacked archive
first = True
for name, entry in sorted(ppds.items(), key=lambda item: item[1][0]):
    start, length = entry[0], entry[1]
    while base + len(data) < start + length:
        more = unpacker.decompress(archive if first else b"", 1 << 24)
        first = False
        if not more and unpacker.eof:
            sys.exit("the archive ends before %s" % name)
        data += more
    if start > base:
        del data[:start - base]
        base = start
    out.write(b"%s %d\n" % (name.encode("utf-8"), length))
    out.write(data[start - base:start - base + length])
out.flush()
