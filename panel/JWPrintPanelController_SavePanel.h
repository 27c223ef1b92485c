// The print panel's save sheet: a file chooser for one file type, the name field, a tag field,
// the choice to hide the extension and room for an accessory view. It runs through
// HXSheetPresenter, so a test's responder can fill it (setDirectory, setNameFieldStringValue,
// setTagNames) and answer 1 (Save) or 0 (Cancel).
#pragma once

#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <QUrl>

class QCheckBox;
class QFileDialog;
class QLineEdit;
class QVBoxLayout;

class JWPrintPanelSavePanel : public QDialog {
    Q_OBJECT
public:
    explicit JWPrintPanelSavePanel(QWidget *parent = nullptr);

    QString nameFieldStringValue() const;
    void setNameFieldStringValue(const QString &name);
    // The only file type allowed: its extension without the dot ("pdf", "ps") and its label.
    void setAllowedFileType(const QString &extension, const QString &label);
    QString allowedFileType() const { return m_extension; }
    QString directory() const;
    void setDirectory(const QString &directory);
    QStringList tagNames() const;
    void setTagNames(const QStringList &tags);
    bool showsTagField() const { return m_showsTagField; }
    void setShowsTagField(bool shows);
    bool isExtensionHidden() const;
    void setExtensionHidden(bool hidden);
    void setCanSelectHiddenExtension(bool can);
    // The accessory view sits under the chooser; the sheet takes it over.
    void setAccessoryView(QWidget *view);
    QWidget *accessoryView() const { return m_accessory; }
    // The chosen file: the directory and the name field, with the allowed extension.
    QUrl URL() const;

private:
    QFileDialog *m_chooser;
    QLineEdit *m_tags;
    QCheckBox *m_hideExtension;
    QVBoxLayout *m_layout;
    QPointer<QWidget> m_accessory;
    QString m_extension;
    QString m_chosenPath;
    bool m_showsTagField = false;
};
