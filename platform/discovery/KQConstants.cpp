/*
 * Holds the single definitions behind the two extern string constants.
 */
#include "KQConstants.h"

const QString KQNimboltPrintersChangedNotification = QStringLiteral("KQNimboltPrintersChangedNotification");
const QString KQPrinterKey = QStringLiteral("KQPrinterKey");
