/*
 * Gives rows null summaries until a subclass overrides them.
 */
#include "JWPrintOptionItemViewController.h"

QString JWPrintOptionItemViewController::summary()
{
    return QString();
}

QString JWPrintOptionItemViewController::summaryForPreset()
{
    return QString();
}
