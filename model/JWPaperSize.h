// One paper of a printer as the paper pop-ups show it: the printing library's paper with its
// display name, size text, a tool-tip description with the margins and its ticket as a
// dictionary. Two objects stand for the same paper when their paper identifiers are equal; the
// object keeps no dimensions of its own (they are the library paper's).
#pragma once

#include "platform/hx/HXObject.h"
#include "platform/printing/JWTypes.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <memory>

class JWObjectWrapper;

class JWPaperSize : public HXObject {
    struct Passkey {};

public:
    // The only way to make one. A null name is logged and shown as "Unknown Paper Name"; a name
    // that is a UUID text (custom papers) is replaced by the paper's size text.
    static std::shared_ptr<JWPaperSize> initWithJWPaper(JWPaper paper, const QString &paperName,
                                                        bool isCurrent);

    JWPaperSize(Passkey, JWPaper paper, const QString &paperName, bool isCurrent);
    ~JWPaperSize() override;

    // Same paper identifier; a paper without identifier equals nothing.
    bool isEqualTo(const JWPaperSize *other) const;
    bool isEqualTo(const std::shared_ptr<JWPaperSize> &other) const { return isEqualTo(other.get()); }

    // The library paper, borrowed from the wrapper (valid as long as this object).
    JWPaper jwPaper() const;
    // The paper's identifier; a null string when the library gives none.
    QString paperID() const;

    bool isCurrent() const { return m_isCurrent; }
    void setIsCurrent(bool current) { m_isCurrent = current; }
    bool isCustomPaper() const { return m_isCustomPaper; }
    void setIsCustomPaper(bool custom) { m_isCustomPaper = custom; }
    QString paperName() const { return m_paperName; }
    // Renames the paper; the description keeps the name it was made with.
    void setPaperName(const QString &name) { m_paperName = name; }
    QString paperSizeString() const { return m_paperSizeString; }
    void setPaperSizeString(const QString &text) { m_paperSizeString = text; }
    QString paperDescriptionString() const { return m_paperDescriptionString; }
    void setPaperDescriptionString(const QString &text) { m_paperDescriptionString = text; }
    // The paper's ticket as a dictionary; empty when no ticket could be made.
    QVariantMap paperDict() const { return m_paperDict; }
    void setPaperDict(const QVariantMap &dict) { m_paperDict = dict; }
    // Same-named variants grouped under this entry.
    QList<std::shared_ptr<JWPaperSize>> subPaperSizes() const { return m_subPaperSizes; }
    void setSubPaperSizes(const QList<std::shared_ptr<JWPaperSize>> &papers) { m_subPaperSizes = papers; }
    std::shared_ptr<JWObjectWrapper> jwPaperWrapper() const { return m_jwPaperWrapper; }
    void setJwPaperWrapper(std::shared_ptr<JWObjectWrapper> wrapper);

    // Whether text is a UUID other than the all-zero one.
    static bool isUUIDName(const QString &text);
    // "<name>: <size>\n  Top t  Bottom b\n  Left l  Right r", localized; reads paperName.
    QString getPaperDescString(JWPaper paper) const;
    // The paper's four margins as texts in the unit of the user's region.
    static void getPaperMarginsStringBase(JWPaper paper, QString *top, QString *left, QString *bottom,
                                          QString *right);

    // Margin numbers: two fraction digits in the user's locale and the unit's suffix.
    struct MarginNumberFormatter {
        QString suffix; // " mm" or " in", localized
        QString stringFromNumber(double value) const;
    };
    // The shared formatter for millimetres (metric) or inches; each keeps its own suffix, so the
    // suffix always names the unit the numbers are in.
    static const MarginNumberFormatter &marginNumberFormatter(bool metric);

    static double convertToInches(double points) { return points / 72.0; }
    static double convertToMMs(double points) { return points / 2.834645669291339; }
    // "w x h" in millimetres or inches by the user's region, localized numbers.
    static QString getDimensionalName(JWPaper paper);

private:
    bool m_isCurrent = false;
    bool m_isCustomPaper = false;
    QString m_paperName;
    QString m_paperSizeString;
    QString m_paperDescriptionString;
    QVariantMap m_paperDict;
    QList<std::shared_ptr<JWPaperSize>> m_subPaperSizes;
    std::shared_ptr<JWObjectWrapper> m_jwPaperWrapper;
};
