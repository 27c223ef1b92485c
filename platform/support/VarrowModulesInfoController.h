// The sheet that lists the driver software a printer may run (its PPD's filters and helper
// programs), with a title, a message and an OK button.
#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>

class VarrowModulesInfoController : public QObject {
    Q_OBJECT
public:
    // modules: names (strings) or records with "name" and optionally "path" / "version".
    static VarrowModulesInfoController *modulesInfoControllerUsingModules(const QVariantList &modules,
                                                                          const QString &title,
                                                                          const QString &message,
                                                                          QObject *parent = nullptr);
    ~VarrowModulesInfoController() override;

    QDialog *window();
    QString title() const { return m_title; }
    QString message() const { return m_message; }
    // The lines the sheet lists, in order.
    QStringList moduleLines() const;

private:
    VarrowModulesInfoController(QVariantList modules, QString title, QString message, QObject *parent);
    QVariantList m_modules;
    QString m_title, m_message;
    QPointer<QDialog> m_window;
};
