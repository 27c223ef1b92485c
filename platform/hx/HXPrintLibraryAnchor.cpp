// Keeps the toolkit's print-object library non-empty while its classes are being added.
namespace fendrel_hxprint_detail {
int anchor = 0;
}
