// The save sheet's accessory for PDF files: title, author, subject and keywords, and the button
// of the security dialog. When the panel finishes with a PDF file the values become the print
// setting "PDF_AUX_DICTIONARY" (document information, passwords and permissions) and the
// session's document tags. The author, and a title left empty, are remembered between saves.
#pragma once

#include <QLineEdit>
#include "panel/JWPrintPanelSections.h"
#include "platform/hx/HXViewController.h"
#include "JWPDFSecurityWindowController.h"
#include "JWTaggingController.h"

#include <QPointer>
#include <QStringList>
#include <QVariantMap>

class JWPDFSecurityWindowController;
class JWTaggingController;
class QLineEdit;

extern const QString kJWPDFAuthorPref; // "PDFAuthor"
extern const QString kJWPDFTitlePref;  // "PDFTitle"

class JWSavePDFAccessoryController : public HXViewController, public JWPanelSavePDFAccessory {
    Q_OBJECT
public:
    explicit JWSavePDFAccessoryController(QObject *parent = nullptr);
    ~JWSavePDFAccessoryController() override;

    void awakeFromInterface() override;
    void populateAccessoryViewWithName(const QString &name, const std::shared_ptr<HXPrintInfo> &printInfo) override;
    void saveValuesToPrintSettings() override;
    Q_INVOKABLE void doPDFSecurity();

    // The "PDF_AUX_DICTIONARY" value of the fields and the security dialog as they are now.
    QVariantMap auxiliaryDictionary() const;

    static QStringList stripDocumentTags(const QString &text);
    static QString tagsToKeywordStr(const QStringList &tags);
    // The user's full name from the account database (the login name when it has none).
    static QString userFullName();

    QString author() const { return m_author; }
    QLineEdit *titleField() const { return m_titleField; }
    QLineEdit *authorField() const { return m_authorField; }
    QLineEdit *subjectField() const { return m_subjectField; }
    QLineEdit *keywordsField() const { return m_keywordsField; }
    JWPDFSecurityWindowController *securityWindowController() const { return m_security; }
    JWTaggingController *taggingController() const { return m_tagging; }

private:
    std::shared_ptr<HXPrintInfo> m_printInfo;
    QString m_author;
    QPointer<QLineEdit> m_titleField, m_authorField, m_subjectField, m_keywordsField;
    QPointer<JWPDFSecurityWindowController> m_security;
    QPointer<JWTaggingController> m_tagging;
};
