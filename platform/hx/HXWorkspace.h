// The desktop workspace: tells the application that the machine is about to power off. The
// system's login manager announces a shutdown on the system bus (PrepareForShutdown with true);
// once followed, each announcement is posted as HXWorkspaceWillPowerOffNotification on the
// default notification centre.
#pragma once

#include <QObject>
#include <QString>

extern const QString HXWorkspaceWillPowerOffNotification; // "HXWorkspaceWillPowerOffNotification"

class HXWorkspace : public QObject {
    Q_OBJECT
public:
    // Starts following the login manager's shutdown signal (once per process; later calls do
    // nothing). Answers whether the system bus could be followed.
    static bool followSystemShutdown();

private Q_SLOTS:
    void prepareForShutdown(bool starting);

private:
    using QObject::QObject;
};
