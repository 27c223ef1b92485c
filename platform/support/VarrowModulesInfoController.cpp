/*
 * Builds a sheet that lists driver programs between a title and a message. The factory stores the
 * texts and the module list; window() turns the list into lines through moduleLines() when it
 * builds the dialog, then hands out that same dialog until it is deleted. OK accepts the dialog,
 * and nothing is reported from here.
 */
#include "VarrowModulesInfoController.h"

#include "VarrowBundle.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

VarrowModulesInfoController *VarrowModulesInfoController::modulesInfoControllerUsingModules(
    const QVariantList &modules, const QString &title, const QString &message, QObject *parent)
{
    return new VarrowModulesInfoController(modules, title, message, parent);
}

VarrowModulesInfoController::VarrowModulesInfoController(QVariantList modules, QString title,
                                                         QString message, QObject *parent)
    : QObject(parent), m_modules(std::move(modules)), m_title(std::move(title)), m_message(std::move(message))
{
}

VarrowModulesInfoController::~VarrowModulesInfoController()
{
    // The dialog has no parent, so it is deleted here; the QPointer is null if it has already
    // gone.
    delete m_window.data();
}

QStringList VarrowModulesInfoController::moduleLines() const
{
    QStringList lines;
    for (const QVariant &m : m_modules) {
        // A record with name "rastertofoo", version "1.2" and path "/opt/foo" gives "rastertofoo
        // 1.2 (/opt/foo)". Anything else is listed by its text.
        if (m.typeId() == QMetaType::QVariantMap) {
            const QVariantMap r = m.toMap();
            QString line = r.value(QStringLiteral("name")).toString();
            const QString version = r.value(QStringLiteral("version")).toString();
            if (!version.isEmpty())
                line += QStringLiteral(" ") + version;
            const QString path = r.value(QStringLiteral("path")).toString();
            // Skips the path when it would only repeat the line, as for a record whose name is the
            // path and which has no version.
            if (!path.isEmpty() && path != line)
                line += QStringLiteral(" (%1)").arg(path);
            // A record without name, version and path adds no blank row.
            if (!line.isEmpty())
                lines << line;
        } else if (!m.toString().isEmpty()) {
            lines << m.toString();
        }
    }
    return lines;
}

QDialog *VarrowModulesInfoController::window()
{
    if (m_window)
        return m_window;
    auto *dialog = new QDialog;
    dialog->setObjectName(QStringLiteral("VarrowModulesInfoWindow"));
    auto *layout = new QVBoxLayout(dialog);
    auto *title = new QLabel(m_title, dialog);
    title->setObjectName(QStringLiteral("titleTextField"));
    title->setWordWrap(true);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    auto *list = new QListWidget(dialog);
    list->setObjectName(QStringLiteral("modulesList"));
    list->addItems(moduleLines());
    layout->addWidget(list);
    auto *message = new QLabel(m_message, dialog);
    message->setObjectName(QStringLiteral("messageTextField"));
    message->setWordWrap(true);
    layout->addWidget(message);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(VarrowLocalizedString(QStringLiteral("OK")));
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    layout->addWidget(buttons);
    m_window = dialog;
    return dialog;
}
