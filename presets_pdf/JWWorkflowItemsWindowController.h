// "Edit Menu..." of the PDF menu: the user's own PDF workflow items, added (open panel), removed
// and renamed in place, and the pop-up that chooses the default PDF action. OK hands the list to
// the helper agent, which stores it; the default action is written only once that succeeded.
#pragma once

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QTableWidget>
#include "panel/JWPopUpButton.h"
#include "platform/hx/HXViewController.h"

#include "JWWorkflowItemsSnapshot.h"

#include <QFileDialog>
#include <QPointer>
#include <atomic>
#include <functional>
#include <memory>
#include <QUrl>
#include <QVariantList>

class QAbstractButton;
class QDialog;
class QLabel;
class QTableWidget;
class QTableWidgetItem;

// The open panel of "+": programs and folders, several at once.
class JWWorkflowOpenPanel : public QFileDialog {
    Q_OBJECT
public:
    explicit JWWorkflowOpenPanel(QWidget *parent = nullptr);
    QList<QUrl> URLs() const { return m_urls; }
    void setURLs(const QList<QUrl> &urls) { m_urls = urls; }

private:
    QList<QUrl> m_urls;
};

class JWWorkflowItemsWindowController : public HXViewController {
    Q_OBJECT
public:
    explicit JWWorkflowItemsWindowController(QObject *parent = nullptr);
    ~JWWorkflowItemsWindowController() override;

    // The sheet: the description's view in a dialog; null when the description does not load.
    QDialog *window();
    void awakeFromInterface() override;

    QVariantList workflowItems() const { return m_workflowItems; }
    JWPopUpButton *defaultPDFActionMenu() const { return m_defaultPDFActionMenu; }
    QTableWidget *workflowItemsTableView() const { return m_table; }
    QAbstractButton *addButton() const { return m_addButton; }
    QAbstractButton *deleteButton() const { return m_deleteButton; }
    QLabel *saveErrorText() const { return m_saveErrorText; }
    QAbstractButton *okButton() const { return m_okButton; }
    QAbstractButton *cancelButton() const { return m_cancelButton; }
    bool defaultWorkflowMenuWasUsed() const { return m_defaultWorkflowMenuWasUsed; }

    void updateWorkflowItems();
    void buildPopupMenu();
    void selectDefaultWorkflowAction();
    void addDeleteWorkflowItem(int segment);
    void createNewWorkflowItem();
    void deleteWorkflowItem();
    void updateDeleteSegment();
    void tableViewSetObjectValue(const QString &value, int row);
    void listDoubleClick(int row, bool altPressed);
    void setDefaultPDFAction();
    Q_INVOKABLE void ok();
    Q_INVOKABLE void cancel();
    void forceEndEditing();
    // Hands the list to the helper agent on a worker (the agent may be slow or stopped) and calls
    // done on the main thread with whether it stored the list (the reason shown when not); the
    // sheet says meanwhile that it waits, for as long as the agent holds the connection (up to a
    // limit), so that what it is told at the end is what the agent did. OK is ignored while a
    // save is under way.
    void saveWorkflowItems(std::function<void(bool saved)> done);
    bool isSaving() const { return m_saving; }

    // The default-action preference the pop-up's selection stands for.
    QVariantMap defaultActionForSelection() const;

private:
    void addWorkflowItemsToMenu(const QVariantList &items, QMenu *menu);
    void reloadTable();
    void endSheet(int code);
    void finishOK(); // after a save the agent confirmed

    QVariantList m_workflowItems;
    QPointer<QDialog> m_window;
    QPointer<QTableWidget> m_table;
    QPointer<JWPopUpButton> m_defaultPDFActionMenu;
    QPointer<QAbstractButton> m_addButton, m_deleteButton, m_okButton, m_cancelButton;
    QPointer<QLabel> m_saveErrorText;
    bool m_defaultWorkflowMenuWasUsed = false;
    bool m_removeDefaultOnOK = false;
    bool m_reloading = false;
    bool m_saving = false;
    // The user's folder as the editor opened on it; a save cancelled while the agent makes it
    // is undone from this once the agent has answered.
    JWWorkflowItemsSnapshot m_openedFolder;
    std::shared_ptr<std::atomic<bool>> m_saveCancelled;
};
