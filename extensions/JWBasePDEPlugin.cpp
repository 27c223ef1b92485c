/*
 * Gives neutral answers for a wrapper without a panel, and does the actual attaching and detaching
 * of the view. Both show and hide work on the view and parent set beforehand, held as weak
 * pointers, so either may be missing or already destroyed and the call still returns 0.
 */
#include "JWBasePDEPlugin.h"

#include <QVBoxLayout>

const QString kJWSummaryTitleKey = QStringLiteral("SummaryTitle");
const QString kJWSummaryPDEKindKey = QStringLiteral("SummaryPDEKind");
const QString kJWSummaryInfoListKey = QStringLiteral("SummaryInfoList");
const QString kJWSummaryInfoKey = QStringLiteral("SummaryInfo");
const QString kJWSummaryGroupTitleKey = QStringLiteral("SummaryGroupTitle");

JWBasePDEPlugin::JWBasePDEPlugin(QWidget *parentView) : m_parentView(parentView) {}

JWBasePDEPlugin::~JWBasePDEPlugin() = default;

QWidget *JWBasePDEPlugin::pdeView()
{
    return m_pluginView;
}

QString JWBasePDEPlugin::title()
{
    return {};
}

QString JWBasePDEPlugin::pdeKind()
{
    return {};
}

HXBundle *JWBasePDEPlugin::pluginBundle() const
{
    return nullptr;
}

QStringList JWBasePDEPlugin::getSupportedPPDOptionKeys()
{
    return {};
}

JWPDEPanel *JWBasePDEPlugin::plugin() const
{
    return nullptr;
}

int32_t JWBasePDEPlugin::show()
{
    QWidget *view = m_pluginView;
    QWidget *parent = m_parentView;
    if (view && parent) {
        auto *layout = qobject_cast<QVBoxLayout *>(parent->layout());
        // A vertical layout is made only for a parent that has none. With a layout of another kind
        // the view becomes a child of the parent but is not added to that layout.
        if (!layout && !parent->layout()) {
            layout = new QVBoxLayout(parent);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(0);
        }
        if (view->parentWidget() != parent)
            view->setParent(parent);
        if (layout && layout->indexOf(view) < 0)
            layout->addWidget(view, 0, Qt::AlignHCenter);
    }
    if (view)
        view->show();
    return 0;
}

int32_t JWBasePDEPlugin::hide(bool)
{
    if (QWidget *view = m_pluginView) {
        view->hide();
        // Uses the parent the view has now, which need not be the one set for the wrapper.
        if (QWidget *parent = view->parentWidget()) {
            if (parent->layout())
                parent->layout()->removeWidget(view);
            // The view loses its Qt owner but is not deleted, and the wrapper still points to it,
            // so a later show can attach it again.
            view->setParent(nullptr);
        }
    }
    return 0;
}
