// The cover page's subject and message rows of the fax pane: twins that differ in the print-info
// key they edit, their summary format and preset key, and in what an absent value does to the
// field (the subject empties it, the message keeps its text). Both store the text when editing
// ends and are enabled only while the cover page is on.
#pragma once

#include "JWOptionRowController.h"
#include "JWSecurityFaxWatermarkStrings.h"

#include <QLineEdit>
#include <QPointer>

class JWFaxCoverPageTextViewController : public JWOptionRowController {
    Q_OBJECT
public:
    void setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo) override;
    void doUpdate() override;
    // The field's text into the print info, also when it is empty.
    void fieldEndedEditing();
    QString summary() override;
    QString summaryForPreset() override;
    QString stringsTable() const override { return JWSecurityFaxWatermarkTable(); }

    QLineEdit *textField() const { return m_textField; }

protected:
    struct Kind {
        const char *fieldOutlet;  // the field's objectName
        const char *key;          // the print-info key
        const char *format;       // summary format
        const char *presetKey;
        bool emptiesWithoutValue; // the subject's field empties when the print info has none
    };
    JWFaxCoverPageTextViewController(const Kind &kind, QObject *parent);
    ~JWFaxCoverPageTextViewController() override;
    QStringList observedKeys() const override;
    // The text's own key refreshes the row; the cover page switch only enables the message.
    void observeValueForKeyPath(const QString &key) override;

private:
    QString value() const;
    void setValue(const QString &text);
    void updateEnabling();

    Kind m_kind;
    QPointer<QLineEdit> m_textField;
};

class JWFaxCoverPageSubjectViewController : public JWFaxCoverPageTextViewController {
    Q_OBJECT
public:
    explicit JWFaxCoverPageSubjectViewController(QObject *parent = nullptr);
    QLineEdit *coverPageSubjectTextField() const { return textField(); }
};

class JWFaxCoverPageMessageViewController : public JWFaxCoverPageTextViewController {
    Q_OBJECT
public:
    explicit JWFaxCoverPageMessageViewController(QObject *parent = nullptr);
    QLineEdit *coverPageMessageTextField() const { return textField(); }
};
