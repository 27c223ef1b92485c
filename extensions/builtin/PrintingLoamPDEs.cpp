// The printing-support library's built-in option panels, a bundle like any vendor's: colour
// matching, the paper feed, the printer's own PPD features not handled elsewhere, and, for a fax
// queue, the fax modem. Built against the public plug-in header only (and libcups for the PPD).
#include "extensions/JWPDEPlugIn.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <cups/ppd.h>

#include <QHash>

#include <algorithm>
#include <vector>

namespace {

// A panel that owns its view until the host takes it.
class LoamPanel : public JWPDEPanel {
public:
    LoamPanel(QString name, QString kind, JWPDEHostInfo *host) : m_name(std::move(name)), m_kind(std::move(kind)), m_host(host) {}
    // m_view is a QPointer, which turns null when Qt deletes the view together with a parent
    // widget. The view is therefore deleted here only while it still exists, and never twice.
    ~LoamPanel() override
    {
        if (m_view)
            delete m_view.data();
    }
    QString panelName() override { return m_name; }
    QString panelKind() override { return m_kind; }
    // The view is made on the first call and not in the constructor, because the virtual buildView
    // of a derived panel can't be reached while the base is still being constructed. Later calls
    // return the same widget as long as it lives.
    QWidget *panelView() override
    {
        if (!m_view) {
            m_view = new QWidget;
            m_view->setObjectName(m_name);
            buildView(new QFormLayout(m_view));
        }
        return m_view;
    }
    bool restoreValuesAndReturnError(QString *) override
    {
        // restore() writes straight into the widgets that buildView creates, so the view has to
        // exist first, even if nobody has shown the panel yet.
        panelView();
        restore();
        return true;
    }
    void willShow() override {}
    bool shouldHide() override { return true; }

protected:
    virtual void buildView(QFormLayout *form) = 0;
    virtual void restore() = 0;
    JWPDEHostInfo *host() const { return m_host; }

private:
    QString m_name, m_kind;
    JWPDEHostInfo *m_host;
    QPointer<QWidget> m_view;
};

// A null pointer from the PPD becomes an empty string, so callers need only test isEmpty() before
// choosing a fallback.
QString fromPPD(const char *text)
{
    return QString::fromUtf8(text ? text : "");
}

// One pop-up per PPD option; each pop-up's items carry the choice keywords.
class PPDChoicesPanel : public LoamPanel {
public:
    using LoamPanel::LoamPanel;

    // Stores the pop-ups in the order they were built and stops at the first choice the host
    // refuses. With three changed options of which the second is refused, the first is already
    // stored, the third isn't tried, and the result is false with the refused pair named in error.
    bool saveValuesAndReturnError(QString *error) override
    {
        for (QComboBox *popUp : m_popUps) {
            const QString option = popUp->objectName();
            const QString choice = popUp->currentData().toString();
            // A pop-up without items has no data and so nothing to store. A setting that was never
            // stored reads as empty and differs from the shown choice, so that choice is written
            // even if the user didn't touch the pop-up.
            if (choice.isEmpty() || host()->printSettingValue(option).toString() == choice)
                continue;
            // The host is asked before the value is written, so a refused choice doesn't reach the
            // print settings from here.
            if (!host()->willChangePPDOptionKeyValue(option, choice)) {
                if (error)
                    *error = QStringLiteral("%1 cannot be %2 with the other settings").arg(option, choice);
                return false;
            }
            host()->setPrintSettingValue(option, choice);
        }
        return true;
    }
    QVariantMap summaryInfo() override
    {
        panelView();
        QStringList order;
        QVariantMap summary;
        for (QComboBox *popUp : m_popUps) {
            const QString title = popUp->property("optionText").toString();
            order.append(title);
            summary.insert(title, popUp->currentText());
        }
        // QVariantMap sorts its entries by key, which loses the order of the pop-ups; the list of
        // titles carries that order separately.
        summary.insert(QStringLiteral(kJWPDESummaryDisplayOrderKey), order);
        return summary;
    }

protected:
    // Read once, while the view is being built: keywords that change afterwards don't alter the
    // pop-ups already made.
    virtual QStringList optionKeywords() = 0;
    // Whether the options are shown under the headings of the PPD's option groups.
    virtual bool showsGroups() const { return false; }

    void buildView(QFormLayout *form) override
    {
        ppd_file_s *ppd = host()->ppdFile();
        const QHash<QString, QString> groups = showsGroups() ? groupTexts(ppd) : QHash<QString, QString>();
        QString lastGroup;
        for (const QString &keyword : optionKeywords()) {
            const QByteArray k = keyword.toUtf8();
            // Without a PPD, or when the PPD lacks the keyword, the option is skipped. A printer
            // with InputSlot but no ManualFeed gets one paper feed pop-up.
            ppd_option_t *option = ppd ? ppdFindOption(ppd, k.constData()) : nullptr;
            if (!option)
                continue;
            // A heading is added only where the group changes: options of groups A, A, B give
            // headings before the first and the third. Keywords ordered A, B, A would show A
            // twice, so the caller has to keep each group together.
            if (const QString group = groups.value(keyword); !group.isEmpty() && group != lastGroup) {
                auto *heading = new QLabel(QStringLiteral("<b>%1</b>").arg(group.toHtmlEscaped()));
                heading->setObjectName(QStringLiteral("group:") + group);
                form->addRow(heading);
                lastGroup = group;
            }
            auto *popUp = new QComboBox;
            // The object name is the link back to the PPD option: saving, restoring and
            // PPDOptionKeyValueDidChange all find the keyword through it.
            popUp->setObjectName(keyword);
            for (int i = 0; i < option->num_choices; ++i)
                popUp->addItem(fromPPD(option->choices[i].text), fromPPD(option->choices[i].choice));
            const QString text = fromPPD(option->text).isEmpty() ? keyword : fromPPD(option->text);
            // Kept apart from the row label, which has a colon added, so that the summary can use
            // the plain text.
            popUp->setProperty("optionText", text);
            form->addRow(text + u':', popUp);
            m_popUps.push_back(popUp);
        }
        if (m_popUps.empty())
            form->addRow(new QLabel(QStringLiteral("This printer has no further options.")));
    }
    // A stored setting comes first, then the choice marked in the PPD, then the first item. The
    // marked choice is consulted only when nothing is stored: a stored keyword that the pop-up
    // doesn't offer gives index -1 and so selects item 0.
    void restore() override
    {
        ppd_file_s *ppd = host()->ppdFile();
        for (QComboBox *popUp : m_popUps) {
            QString choice = host()->printSettingValue(popUp->objectName()).toString();
            if (choice.isEmpty() && ppd) {
                const QByteArray k = popUp->objectName().toUtf8();
                if (ppd_choice_t *marked = ppdFindMarkedChoice(ppd, k.constData()))
                    choice = fromPPD(marked->choice);
            }
            const int index = popUp->findData(choice);
            popUp->setCurrentIndex(index >= 0 ? index : 0);
        }
    }

    // The heading of each option: the text of the group (or subgroup) holding it.
    static QHash<QString, QString> groupTexts(ppd_file_s *ppd)
    {
        QHash<QString, QString> texts;
        const auto add = [&texts](const ppd_group_t &group) {
            const QString text = fromPPD(group.text).isEmpty() ? fromPPD(group.name) : fromPPD(group.text);
            for (int i = 0; i < group.num_options; ++i)
                texts.insert(fromPPD(group.options[i].keyword), text);
        };
        // A null ppd ends the loop at once and leaves the map empty. Subgroups are added after
        // their own group and insert replaces an earlier entry, so an option listed in both gets
        // the subgroup's text.
        for (int g = 0; ppd && g < ppd->num_groups; ++g) {
            add(ppd->groups[g]);
            for (int s = 0; s < ppd->groups[g].num_subgroups; ++s)
                add(ppd->groups[g].subgroups[s]);
        }
        return texts;
    }

    std::vector<QComboBox *> m_popUps;
};

} // namespace

// Global names: the host knows panels by their class.
class JWPaperFeedPDE : public PPDChoicesPanel {
public:
    explicit JWPaperFeedPDE(JWPDEHostInfo *host)
        : PPDChoicesPanel(QStringLiteral("Paper Feed"), QStringLiteral("com.zelto.print.pde.PaperFeedKind"), host) {}

protected:
    QStringList optionKeywords() override { return {QStringLiteral("InputSlot"), QStringLiteral("ManualFeed")}; }
};

// jw_setPPDKeysToSupport has to run before the first panelView(), since it fills m_keywords and
// the view is built from that list just once. A view built earlier would hold only the line saying
// there are no further options.
class JWPrinterFeaturesPDE : public PPDChoicesPanel {
public:
    explicit JWPrinterFeaturesPDE(JWPDEHostInfo *host)
        : PPDChoicesPanel(QStringLiteral("Printer Features"), QStringLiteral("com.zelto.print.pde.PrinterFeaturesKind"), host) {}

    // The two flags correspond to the two optional overrides below, so flags and overrides have to
    // be changed together.
    uint32_t optionalOperations() override { return kJWPDESetPPDKeysToSupport | kJWPDEPPDOptionKeyValueDidChange; }
    // The PPD options no other panel (nor the print panel's own panes) took.
    bool jw_setPPDKeysToSupport() override
    {
        static const QStringList ownedByThePanel = {QStringLiteral("PageSize"), QStringLiteral("PageRegion")};
        // This is what has been claimed up to now; a panel that declares its keys after this call
        // isn't taken into account, and its options would appear here as well.
        const QStringList taken = host()->ppdKeysSupportedArray();
        m_keywords.clear();
        ppd_file_s *ppd = host()->ppdFile();
        if (!ppd)
            return false;
        // libcups keeps the position of this walk inside the ppd itself, so the loop body must not
        // look up options with calls such as ppdFindOption, which can move it.
        for (ppd_option_t *option = ppdFirstOption(ppd); option; option = ppdNextOption(ppd)) {
            const QString keyword = fromPPD(option->keyword);
            if (!taken.contains(keyword) && !ownedByThePanel.contains(keyword))
                m_keywords.append(keyword);
        }
        // Options of one group stay together under its heading.
        const QHash<QString, QString> groups = groupTexts(ppd);
        // Groups are ranked by their first appearance. Keywords a, b, c in groups G1, G2, G1 give
        // the order G1, G2, and the stable sort then yields a, c, b. Options without a group share
        // the empty text and are ranked like any other group.
        QStringList order;
        for (const QString &keyword : m_keywords)
            if (!order.contains(groups.value(keyword)))
                order.append(groups.value(keyword));
        std::stable_sort(m_keywords.begin(), m_keywords.end(), [&](const QString &a, const QString &b) {
            return order.indexOf(groups.value(a)) < order.indexOf(groups.value(b));
        });
        QVariantMap mine;
        for (const QString &keyword : m_keywords)
            mine.insert(keyword, panelKind());
        host()->addSupportedPPDKeysDict(mine);
        return !m_keywords.isEmpty();
    }
    // Does nothing before the view is built, as there are no pop-ups yet, and leaves the pop-up
    // alone when it doesn't offer the choice.
    void PPDOptionKeyValueDidChange(const QString &option, const QString &choice) override
    {
        for (QComboBox *popUp : m_popUps)
            if (popUp->objectName() == option)
                if (const int index = popUp->findData(choice); index >= 0)
                    popUp->setCurrentIndex(index);
    }

protected:
    QStringList optionKeywords() override { return m_keywords; }
    bool showsGroups() const override { return true; }

private:
    QStringList m_keywords;
};

class JWColorMatchingPDE : public LoamPanel {
public:
    explicit JWColorMatchingPDE(JWPDEHostInfo *host)
        : LoamPanel(QStringLiteral("Color Matching"), QStringLiteral("com.zelto.print.pde.ColorMatchingKind"), host) {}

    // Needs the view, since m_mode is null until buildView has run. An unchanged mode returns
    // early, so the host hears of a colour matching change only when the stored value really
    // differs.
    bool saveValuesAndReturnError(QString *) override
    {
        const QString mode = m_mode->currentData().toString();
        if (host()->printSettingValue(kModeKey).toString() == mode)
            return true;
        host()->setPrintSettingValue(kModeKey, mode);
        // Comes after the store, so a host that reads the setting in response finds the new mode.
        host()->colorMatchingDidChange();
        return true;
    }
    QVariantMap summaryInfo() override
    {
        panelView();
        return {{QStringLiteral(kJWPDESummaryDisplayOrderKey), QStringList{QStringLiteral("Color Matching")}},
                {QStringLiteral("Color Matching"), m_mode->currentText()}};
    }

protected:
    void buildView(QFormLayout *form) override
    {
        // Made without a parent: addRow hands it to the form's widget, which then deletes it.
        m_mode = new QComboBox;
        m_mode->setObjectName(QStringLiteral("colorMatchingMode"));
        m_mode->addItem(QStringLiteral("Automatic"), QStringLiteral("ZL_ColorMatchingModeSystem"));
        m_mode->addItem(QStringLiteral("In Printer"), QStringLiteral("ZL_ColorMatchingModeVendor"));
        form->addRow(QStringLiteral("Color matching:"), m_mode);
    }
    // An unset or unknown mode selects item 0, Automatic, so the order of the items in buildView
    // decides the default.
    void restore() override
    {
        const int index = m_mode->findData(host()->printSettingValue(kModeKey).toString());
        m_mode->setCurrentIndex(index >= 0 ? index : 0);
    }

private:
    inline static const QString kModeKey = QStringLiteral("ZL_ColorMatchingMode");
    QComboBox *m_mode = nullptr;
};

class JWFaxModemPDE : public LoamPanel {
public:
    explicit JWFaxModemPDE(JWPDEHostInfo *host)
        : LoamPanel(QStringLiteral("Fax Modem"), QStringLiteral("com.zelto.print.pde.FaxModemKind"), host) {}

    bool saveValuesAndReturnError(QString *) override
    {
        // Surrounding blanks are dropped, so " 9 " is stored as "9". A cleared field is stored as
        // an empty string; the key isn't removed.
        host()->setPrintSettingValue(kPrefixKey, m_prefix->text().trimmed());
        return true;
    }
    QVariantMap summaryInfo() override
    {
        panelView();
        return {{QStringLiteral(kJWPDESummaryDisplayOrderKey), QStringList{QStringLiteral("Dialing Prefix")}},
                {QStringLiteral("Dialing Prefix"), m_prefix->text().isEmpty() ? QStringLiteral("None") : m_prefix->text()}};
    }

protected:
    void buildView(QFormLayout *form) override
    {
        m_prefix = new QLineEdit;
        m_prefix->setObjectName(QStringLiteral("dialingPrefix"));
        form->addRow(QStringLiteral("Dialing prefix:"), m_prefix);
    }
    void restore() override { m_prefix->setText(host()->printSettingValue(kPrefixKey).toString()); }

private:
    inline static const QString kPrefixKey = QStringLiteral("com.zelto.print.fax.DialingPrefix");
    QLineEdit *m_prefix = nullptr;
};

class PrintingLoamPDEs : public JWPDEPlugIn {
public:
    // Another type or a null host gets no panels, which lets the panels use host() unchecked. They
    // keep it as a bare pointer, so the host object has to outlive them. The printer isn't
    // examined here: all four panels are made for each accepted request.
    std::vector<std::shared_ptr<JWPDEPanel>> JWPDEPanelsForType(const QString &type, JWPDEHostInfo *host) override
    {
        if (type != QLatin1String("C4E9A45C-FB71-4A82-951F-FF13D8ABF875") || !host)
            return {};
        return {std::make_shared<JWColorMatchingPDE>(host), std::make_shared<JWPaperFeedPDE>(host),
                std::make_shared<JWPrinterFeaturesPDE>(host), std::make_shared<JWFaxModemPDE>(host)};
    }
};

JW_PDE_EXPORT_PLUGIN(PrintingLoamPDEs)
