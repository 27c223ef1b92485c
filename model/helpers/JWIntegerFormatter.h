// The formatter of whole-number fields (copies, page numbers): while typing, only decimal digits.
#pragma once

#include "platform/hx/HXNumberFormatter.h"

class JWIntegerFormatter : public HXNumberFormatter {
    Q_OBJECT
public:
    explicit JWIntegerFormatter(QObject *parent = nullptr);

    // Accepts an empty text and texts of decimal digits only; anything else beeps and is refused.
    // The proposed text and the error are left untouched.
    bool isPartialStringValid(const QString &partial, QString *newEditingString,
                              QString *errorDescription) override;
};
