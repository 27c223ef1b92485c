/*
 * Fills the fields of a PDF save accessory and turns what the user typed into settings for one
 * print job. Populating comes first: it keeps the print info, remembers the author it showed and
 * sets the title, author and keywords. Saving then compares against that remembered author,
 * updates the two preferences, and writes the dictionary and the tags to the kept print info. The
 * dictionary joins the text fields with the passwords and restrictions read from the security
 * window's controls.
 */
#include "JWSavePDFAccessoryController.h"
#include "JWKeywordSource.h"
#include "JWPDFSecurityWindowController.h"
#include "JWPDFStrings.h"
#include "JWTaggingController.h"

#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/printing/JWPDFFile.h"
#include "platform/printing/JWPreferences.h"
#include "platform/printing/JWPrintSettings.h"
#include "platform/printing/JWSession.h"

#include <QCheckBox>
#include <QLineEdit>

#include <pwd.h>
#include <unistd.h>

const QString kJWPDFAuthorPref = QStringLiteral("PDFAuthor");
const QString kJWPDFTitlePref = QStringLiteral("PDFTitle");

JWSavePDFAccessoryController::JWSavePDFAccessoryController(QObject *parent) : HXViewController(parent)
{
    // The outlets are bound before the interface is named below, so that loading it can fill them.
    // They are QPointers and are tested for null at each use.
    bindOutlet(QStringLiteral("titleField"), &m_titleField);
    bindOutlet(QStringLiteral("authorField"), &m_authorField);
    bindOutlet(QStringLiteral("subjectField"), &m_subjectField);
    bindOutlet(QStringLiteral("keywordsField"), &m_keywordsField);
    initWithInterfaceName(QStringLiteral("ui/JWSavePDFAccessory"), FendrelBundle());
    m_security = new JWPDFSecurityWindowController(this);
    m_tagging = new JWTaggingController(this);
}

JWSavePDFAccessoryController::~JWSavePDFAccessoryController() = default;

// Both helpers are tested for null because the constructor creates them only after naming the
// interface.
void JWSavePDFAccessoryController::awakeFromInterface()
{
    JWPDFLocalizeView(viewIfLoaded());
    if (m_tagging)
        m_tagging->setTokenField(m_keywordsField);
    // The dialog's controls are read even before it is first shown: load them now.
    if (m_security)
        m_security->view();
}

QString JWSavePDFAccessoryController::userFullName()
{
    if (const passwd *pw = getpwuid(geteuid())) {
        // The first comma-separated part of the account's comment field is the name: "Full
        // Name,Room 4" gives "Full Name". A blank part falls through to the login name.
        const QString gecos = QString::fromLocal8Bit(pw->pw_gecos ? pw->pw_gecos : "").section(u',', 0, 0).trimmed();
        if (!gecos.isEmpty())
            return gecos;
        return QString::fromLocal8Bit(pw->pw_name);
    }
    // Reached only when the account database has no entry for the effective user.
    return qEnvironmentVariable("USER");
}

void JWSavePDFAccessoryController::populateAccessoryViewWithName(const QString &name, const std::shared_ptr<HXPrintInfo> &printInfo)
{
    // Called for its effect, not its result: the view must exist before its fields can be filled.
    view();
    m_printInfo = printInfo;
    const QString fullName = userFullName();
    QVariant stored = RXBCopyStringPrintingPref(kJWPDFAuthorPref);
    // A stored author equal to the account's full name is dropped, so the default goes on
    // following the account if that name changes later.
    if (stored.isValid() && stored.toString() == fullName) {
        RXBSetPrintingPref(kJWPDFAuthorPref, QVariant());
        stored = QVariant();
    }
    m_author = stored.isValid() ? stored.toString() : fullName;
    if (m_authorField)
        m_authorField->setText(m_author);
    // A stored title that is valid and empty means the user cleared the field last time, so it
    // stays blank. Otherwise the suggested name is used.
    const QVariant title = RXBCopyStringPrintingPref(kJWPDFTitlePref);
    if (m_titleField)
        m_titleField->setText(title.isValid() && title.toString().isEmpty() ? QString() : name);
    if (m_keywordsField)
        m_keywordsField->setText(printInfo ? tagsToKeywordStr(printInfo->davrelTagNames()) : QString());
}

QVariantMap JWSavePDFAccessoryController::auxiliaryDictionary() const
{
    auto text = [](const QLineEdit *f) { return f ? f->text() : QString(); };
    QVariantMap dict;
    dict.insert(kJWPDFContextAuthorKey, text(m_authorField));
    dict.insert(kJWPDFContextTitleKey, text(m_titleField));
    dict.insert(kJWPDFContextSubjectKey, text(m_subjectField));
    if (!m_security)
        return dict;
    const QString user = text(m_security->userPasswordTextField());
    const QString owner = text(m_security->ownerPasswordTextField());
    // Permissions travel only with a password: when both fields are empty, ticked restrictions are
    // left out too.
    if (user.isEmpty() && owner.isEmpty())
        return dict;
    // A checkbox that is absent or only partly checked counts as no restriction.
    auto restricted = [](const QCheckBox *box) { return box && box->checkState() == Qt::Checked; };
    const bool noCopy = restricted(m_security->restrictCopyCheckbox());
    const bool noPrint = restricted(m_security->restrictPrintCheckbox());
    dict.insert(kJWPDFContextKeyLengthKey, 128);
    if (!user.isEmpty())
        dict.insert(kJWPDFContextUserPasswordKey, user);
    // The restrictions decide which password goes here. With user "a" and owner "b", restricting
    // copying gives "b"; restricting nothing gives "a".
    dict.insert(kJWPDFContextOwnerPasswordKey, !noCopy && !noPrint ? user : owner);
    // The boxes say what is forbidden and the keys what is allowed, hence the negation.
    dict.insert(kJWPDFContextAllowsPrintingKey, !noPrint);
    dict.insert(kJWPDFContextAllowsCopyingKey, !noCopy);
    return dict;
}

void JWSavePDFAccessoryController::saveValuesToPrintSettings()
{
    const QString title = m_titleField ? m_titleField->text() : QString();
    // Only the fact that the title was left empty is remembered; a title with text clears the
    // preference and its text is not stored.
    RXBSetPrintingPref(kJWPDFTitlePref, title.isEmpty() ? QVariant(QStringLiteral("")) : QVariant());
    const QString author = m_authorField ? m_authorField->text() : QString();
    // Compared with the author shown at populating, so an untouched default is not stored as if
    // the user had chosen it.
    if (author != m_author)
        RXBSetPrintingPref(kJWPDFAuthorPref, author);

    QVariantMap dict = auxiliaryDictionary();
    // The preferences above are kept even without a print info; the tags and the dictionary need
    // one.
    if (!m_printInfo)
        return;
    const QStringList tags = stripDocumentTags(m_keywordsField ? m_keywordsField->text() : QString());
    // The saved file carries the keywords the user typed: the session's tags reach no job.
    if (const QString keywords = tagsToKeywordStr(tags); !keywords.isEmpty())
        dict.insert(kJWPDFContextKeywordsKey, keywords);
    JWSessionSetDocumentTags(m_printInfo->JWPrintSession(), tags);
    if (m_tagging && m_tagging->tagQuery())
        m_tagging->tagQuery()->noteKeywordsUsed(tags);
    // One job's value: the preset store leaves it out of presets and the last used settings.
    JWPrintSettingsSetValue(m_printInfo->JWPrintSettings(), kJWPDFAuxDictionaryKey, dict, false);
}

void JWSavePDFAccessoryController::doPDFSecurity()
{
    if (m_security)
        m_security->showPDFSecurityWindow();
}

// Splits at commas and passes each piece, spaces included, through the tagging controller's
// conversion: "a, b" hands over "a" and " b".
QStringList JWSavePDFAccessoryController::stripDocumentTags(const QString &text)
{
    if (text.isNull())
        return {};
    QStringList out;
    for (const QString &piece : text.split(u','))
        out << JWTaggingController::tokenFieldRepresentedObjectForEditingString(piece);
    return out;
}

QString JWSavePDFAccessoryController::tagsToKeywordStr(const QStringList &tags)
{
    return tags.join(QStringLiteral(", "));
}
