// A self-describing media size name taken apart: class, base name and size, the size being width,
// "x", height and a two-letter unit ("iso_a4_210x297mm", "na_letter_8.5x11in", "roll_max_8.5x20.00in").
// Names are read and written in the C locale whatever the user's locale, since they are keywords.
#pragma once

#include "platform/hx/HXObject.h"

#include <QString>
#include <cstdint>
#include <memory>

// JWMediaNameUnits
enum JWMediaNameUnits : int32_t {
    kJWMediaNameUnitsNone = 0, // the name did not parse
    kJWMediaNameUnitsInches = 1,
    kJWMediaNameUnitsMillimeters = 2,
};

class JWMediaName : public HXObject {
    struct Passkey {};

public:
    // A parsed media name; never null. A name that does not parse is logged and gives units 0.
    static std::shared_ptr<JWMediaName> jwMediaNameWithString(const QString &name);
    // The same roll cut to heightInPoints: "roll_<base>_<width>x<height with two decimals><unit>".
    // Null (and logged) when rollName does not parse, since it has no unit to cut the roll in.
    static std::shared_ptr<JWMediaName> jwMediaNameWithRollString(const QString &rollName,
                                                                  double heightInPoints);

    JWMediaName(Passkey, const QString &name);

    QString mediaName() const { return m_mediaName; }
    QString mediaClass() const { return m_mediaClass; }
    QString baseName() const { return m_baseName; }
    QString widthStr() const { return m_widthStr; }
    QString heightStr() const { return m_heightStr; }
    double widthInUnits() const { return m_widthInUnits; }
    double heightInUnits() const { return m_heightInUnits; }
    // Hundredths of a millimetre per unit: 2540 for inches, 100 for millimetres, 0 unparsed.
    double conversionFactor() const { return m_conversionFactor; }
    JWMediaNameUnits units() const { return m_units; }

    bool isRoll() const { return m_mediaClass == QLatin1String("roll"); }
    QString unitStr() const;
    // Hundredths of a millimetre.
    double width() const { return m_widthInUnits * m_conversionFactor; }
    double height() const { return m_heightInUnits * m_conversionFactor; }
    double widthInPoints() const { return convertToPointsFromUnits(m_widthInUnits); }
    double heightInPoints() const { return convertToPointsFromUnits(m_heightInUnits); }
    double convertToPointsFromUnits(double value) const;
    // The roll's menu title, "24 inch Roll" or "610 mm Roll", localized.
    QString localizedNameForRoll() const;

private:
    // Fills the parts from name; leaves them at their initial values when it does not parse.
    void parseMediaName(const QString &name);

    QString m_mediaName;
    QString m_mediaClass;
    QString m_baseName;
    QString m_widthStr;
    QString m_heightStr;
    double m_widthInUnits = 0;
    double m_heightInUnits = 0;
    double m_conversionFactor = 0;
    JWMediaNameUnits m_units = kJWMediaNameUnitsNone;
};
