/*
 * Wraps an embedded, non-native QFileDialog in a sheet with a tag field, a hide-extension box and
 * an optional accessory view. Choosing a file stores its full path in m_chosenPath, remembers its
 * folder for the next panel and accepts the sheet; cancelling the chooser rejects it. The name and
 * URL getters prefer that stored path and otherwise read the chooser's current selection, so they
 * also work when the sheet is answered from code. The allowed type should be set before URL() is
 * read, because that is where a missing extension is added.
 */
#include "JWPrintPanelController_SavePanel.h"

#include "model/helpers/JWHelpers.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QLineEdit>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {
// Where the next save panel opens: the folder of the last save in this process, else the
// user's documents folder (their home folder when there is none).
QString &nextSaveFolder()
{
    // Returned by reference so that the constructor's fileSelected handler can assign the new
    // folder. The fallback is worked out only while the string is empty.
    static QString folder;
    if (folder.isEmpty()) {
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        folder = !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
    }
    return folder;
}
} // namespace

JWPrintPanelSavePanel::JWPrintPanelSavePanel(QWidget *parent)
    : QDialog(parent), m_chooser(new QFileDialog(this)), m_tags(new QLineEdit(this)),
      m_hideExtension(new QCheckBox(jwGetLocalizedString(QStringLiteral("Hide extension")), this)),
      m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("JWPrintPanelSavePanel"));
    // The chooser is a part of this sheet, not a window of its own.
    m_chooser->setOption(QFileDialog::DontUseNativeDialog, true);
    m_chooser->setWindowFlags(Qt::Widget);
    m_chooser->setAcceptMode(QFileDialog::AcceptSave);
    m_chooser->setFileMode(QFileDialog::AnyFile);
    m_chooser->setDirectory(nextSaveFolder());
    auto *tagsRow = new QFormLayout;
    tagsRow->addRow(jwGetLocalizedString(QStringLiteral("Tags:")), m_tags);
    m_tags->setPlaceholderText(jwGetLocalizedString(QStringLiteral("Separate tags with commas")));
    m_layout->addLayout(tagsRow);
    m_layout->addWidget(m_chooser);
    m_layout->addWidget(m_hideExtension);
    m_tags->setVisible(false);
    connect(m_chooser, &QFileDialog::fileSelected, this, [this](const QString &path) {
        // Stored before accept(), since whoever handles the accepted sheet may read URL() at once.
        m_chosenPath = path;
        nextSaveFolder() = QFileInfo(path).absolutePath();
        accept();
    });
    connect(m_chooser, &QFileDialog::rejected, this, &QDialog::reject);
}

// Gives the file name without its folder, or an empty string when nothing is stored or selected.
QString JWPrintPanelSavePanel::nameFieldStringValue() const
{
    if (!m_chosenPath.isEmpty())
        return QFileInfo(m_chosenPath).fileName();
    const QStringList chosen = m_chooser->selectedFiles();
    return chosen.isEmpty() ? QString() : QFileInfo(chosen.first()).fileName();
}

void JWPrintPanelSavePanel::setNameFieldStringValue(const QString &name)
{
    // A path left from an earlier choice would take precedence over the new name in both getters.
    m_chosenPath.clear();
    m_chooser->selectFile(name);
}

void JWPrintPanelSavePanel::setAllowedFileType(const QString &extension, const QString &label)
{
    m_extension = extension;
    // With "pdf" and "PDF document" the filter reads "PDF document (*.pdf)".
    m_chooser->setNameFilters({QStringLiteral("%1 (*.%2)").arg(label, extension)});
    m_chooser->setDefaultSuffix(extension);
}

QString JWPrintPanelSavePanel::directory() const
{
    return m_chooser->directory().absolutePath();
}

void JWPrintPanelSavePanel::setDirectory(const QString &directory)
{
    // The name is read before the folder changes and selected again after, so moving to another
    // folder does not lose it.
    const QString name = nameFieldStringValue();
    m_chooser->setDirectory(directory);
    if (!name.isEmpty())
        m_chooser->selectFile(name);
}

// Splits at commas, trims each piece and drops blank ones: "work, , tax " gives "work" and "tax".
QStringList JWPrintPanelSavePanel::tagNames() const
{
    QStringList tags;
    for (const QString &t : m_tags->text().split(u','))
        if (!t.trimmed().isEmpty())
            tags << t.trimmed();
    return tags;
}

void JWPrintPanelSavePanel::setTagNames(const QStringList &tags)
{
    m_tags->setText(tags.join(QStringLiteral(", ")));
}

void JWPrintPanelSavePanel::setShowsTagField(bool shows)
{
    m_showsTagField = shows;
    m_tags->setVisible(shows);
}

bool JWPrintPanelSavePanel::isExtensionHidden() const
{
    return m_hideExtension->isChecked();
}

void JWPrintPanelSavePanel::setExtensionHidden(bool hidden)
{
    m_hideExtension->setChecked(hidden);
}

// Only shows or hides the box; isExtensionHidden() still reports its checked state.
void JWPrintPanelSavePanel::setCanSelectHiddenExtension(bool can)
{
    m_hideExtension->setVisible(can);
}

void JWPrintPanelSavePanel::setAccessoryView(QWidget *view)
{
    if (m_accessory == view)
        return;
    if (m_accessory) {
        // The old view is neither deleted nor given another parent, so a caller that wants it to
        // outlive the panel must detach it.
        m_layout->removeWidget(m_accessory);
        m_accessory->hide();
    }
    m_accessory = view;
    if (view) {
        m_layout->addWidget(view);
        view->show();
    }
}

// For example, folder "/tmp", name "Report" and type "pdf" give "/tmp/Report.pdf". Without any
// name the URL is empty. The hide-extension choice does not change the result.
QUrl JWPrintPanelSavePanel::URL() const
{
    QString path = m_chosenPath;
    if (path.isEmpty()) {
        const QString name = nameFieldStringValue();
        if (name.isEmpty())
            return QUrl();
        path = QDir(directory()).filePath(name);
    }
    // The one allowed type's extension, added when the name lacks it.
    if (!m_extension.isEmpty() && !path.endsWith(u'.' + m_extension))
        path += u'.' + m_extension;
    return QUrl::fromLocalFile(path);
}
