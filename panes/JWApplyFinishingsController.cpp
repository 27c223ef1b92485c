/*
 * Offers the ways a job can be finished, limited to those the current printer supports. The pop-up
 * is rebuilt from scratch whenever the printer or the stored selection changes, and each item
 * carries its apply type as data, so positions have no meaning. A choice is written to the print
 * info, whose change notice leads back to a rebuild.
 */
#include "JWApplyFinishingsController.h"

#include "panel/JWPopUpButton.h"

#include "model/HXPrinterWrapper.h"
#include "model/JWPrintInfoTypes.h"
#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXPrintInfo.h"

#include <QAction>

JWApplyFinishingsController::JWApplyFinishingsController(QObject *parent) : JWOptionRowController(parent)
{
    bindOutlet(QStringLiteral("applyFinishingsPopup"), &m_applyFinishingsPopup);
}

JWApplyFinishingsController::~JWApplyFinishingsController() = default;

int64_t JWApplyFinishingsController::effectiveApplyType(const std::shared_ptr<HXPrintInfo> &printInfo)
{
    if (!printInfo)
        return kJWApplyNoFinishings;
    // The stored value is only read, never corrected. If templates are stored and the user moves
    // to a printer without any, the answer is no finishings, but the stored choice takes effect
    // again on going back to a printer that has them.
    const int64_t stored = printInfo->finishingOptionSelection();
    const auto printer = printInfo->currentPrinter();
    if (!printer)
        return kJWApplyNoFinishings;
    if (stored == kJWApplyFinishingTemplates && !printer->finishingTemplates().isEmpty())
        return stored;
    if (stored == kJWApplyFinishingOptions && !printer->finishingOptions().isEmpty())
        return stored;
    return kJWApplyNoFinishings;
}

void JWApplyFinishingsController::updateFinishingChoices()
{
    JWPopUpButton *popup = m_applyFinishingsPopup;
    const auto info = printInfo();
    if (!popup || !info)
        return;
    popup->removeAllItems();
    const auto printer = info->currentPrinter();
    QPointer<JWApplyFinishingsController> self(this);
    auto add = [&](const char *title, int64_t type) {
        QAction *item = popup->addItemWithTitle(text(QString::fromLatin1(title)));
        item->setData(qlonglong(type));
        connect(item, &QAction::triggered, this, [self] {
            // The handler reads the pop-up's selection rather than the triggered item, so the
            // selection must already have moved when it runs.
            if (self)
                self->selectApplyFinishingsType(self->m_applyFinishingsPopup);
        });
    };
    add("None", kJWApplyNoFinishings);
    if (printer && !printer->finishingTemplates().isEmpty())
        add("Finishing Templates", kJWApplyFinishingTemplates);
    if (printer && !printer->finishingOptions().isEmpty())
        add("Printer Options", kJWApplyFinishingOptions);
    // This type always has an item: the tests above for adding templates and options are the same
    // ones that effectiveApplyType makes.
    const int64_t effective = effectiveApplyType(info);
    for (QAction *item : popup->itemArray())
        if (item->data().toLongLong() == effective)
            popup->selectItem(item);
}

void JWApplyFinishingsController::selectApplyFinishingsType(JWPopUpButton *popup)
{
    QAction *item = popup ? popup->selectedItem() : nullptr;
    // The type is taken out of the item before the setter runs, because the resulting notice can
    // rebuild the menu and remove that item.
    if (const auto info = printInfo(); item && info)
        info->setFinishingOptionSelection(item->data().toLongLong());
}
