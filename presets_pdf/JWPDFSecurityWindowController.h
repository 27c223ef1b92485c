// The PDF security dialog of the save accessory: a password to open the document, and one that
// guards copying and printing, each typed twice. OK remembers the values for as long as the
// dialog lives (one print panel); Cancel goes back to them. The accessory reads the controls,
// which after every closing show exactly the remembered values. Passwords are held in memory
// only: never logged, stored in preferences or shown in clear.
#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include "platform/hx/HXViewController.h"

#include <QPointer>
#include <QVariantMap>

class QAbstractButton;
class QCheckBox;
class QDialog;
class QLabel;
class QLineEdit;

// The remembered values' restriction keys; each value is its own name.
extern const QString restrictOpenDocKey;
extern const QString restrictCopyKey;
extern const QString restrictPrintKey;

class JWPDFSecurityWindowController : public HXViewController {
    Q_OBJECT
public:
    explicit JWPDFSecurityWindowController(QObject *parent = nullptr);
    ~JWPDFSecurityWindowController() override;

    // The dialog around the description's view; null when it does not load.
    QDialog *window();
    void awakeFromInterface() override;

    // Runs the dialog application-modally; 1 after OK, 0 after Cancel.
    uint32_t showPDFSecurityWindow();
    Q_INVOKABLE void doOK();
    Q_INVOKABLE void doCancel();
    void doDialogDone(int code);
    Q_INVOKABLE void togglesUserPasswordEntry();
    Q_INVOKABLE void toggleOwnerPasswordEntry();
    // A verify field finished editing: check its pair, empty allowed.
    void validatePassword(QLineEdit *field);

    bool verifyUserPassword(bool emptyOK);
    bool verifyOwnerPassword(bool emptyOK);
    bool verifyNotSamePassword();
    bool isValidPassword(const QString &password, bool emptyOK);

    void saveCurrentValues();
    void restoreValues();
    void clearValues();

    QString badPasswordReason() const { return m_badPasswordReason; }
    uint32_t result() const { return m_result; }
    QVariantMap currentValues() const { return m_currentValues; }

    // What the accessory reads.
    QLineEdit *userPasswordTextField() const { return m_userPassword; }
    QLineEdit *ownerPasswordTextField() const { return m_ownerPassword; }
    QCheckBox *restrictOpenDoc() const { return m_restrictOpenDoc; }
    QCheckBox *restrictCopyCheckbox() const { return m_restrictCopy; }
    QCheckBox *restrictPrintCheckbox() const { return m_restrictPrint; }

    QLineEdit *userVerifyPassword() const { return m_userVerify; }
    QLineEdit *ownerVerifyPassword() const { return m_ownerVerify; }
    QLabel *userArrow() const { return m_userArrow; }
    QLabel *userVerifyArrow() const { return m_userVerifyArrow; }
    QLabel *ownerArrow() const { return m_ownerArrow; }
    QLabel *ownerVerifyArrow() const { return m_ownerVerifyArrow; }
    QLabel *openNoMatchText() const { return m_openNoMatch; }
    QLabel *copyprintNoMatchText() const { return m_copyprintNoMatch; }
    QAbstractButton *okButton() const { return m_ok; }
    QAbstractButton *cancelButton() const { return m_cancel; }

private:
    bool verifyPair(QLineEdit *password, QLineEdit *verify, QLabel *mark, QLabel *verifyMark, bool emptyOK);
    static void setFieldsEnabled(QLineEdit *a, QLineEdit *b, bool enabled);

    QPointer<QDialog> m_window;
    QPointer<QCheckBox> m_restrictOpenDoc, m_restrictCopy, m_restrictPrint;
    QPointer<QLineEdit> m_userPassword, m_userVerify, m_ownerPassword, m_ownerVerify;
    QPointer<QLabel> m_userArrow, m_userVerifyArrow, m_ownerArrow, m_ownerVerifyArrow, m_openNoMatch, m_copyprintNoMatch;
    QPointer<QAbstractButton> m_ok, m_cancel;
    QString m_badPasswordReason;
    QVariantMap m_currentValues;
    uint32_t m_result = 0;
};
