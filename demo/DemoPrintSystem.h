// The demo's printing system: by default the same private scheduler the tests use, started into a
// temporary folder and stopped when the demo ends, even when it is killed; with --system-cups,
// whatever libcups finds.
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>

class DemoPrintSystem {
public:
    ~DemoPrintSystem();
    // Starts the private scheduler and points libcups at it. Answers false with a reason on failure.
    bool startPrivate(QString *error);
    bool isPrivate() const { return m_dir != nullptr; }
    QString folder() const;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_script;
    int m_reaperPipe = -1; // its closing, by the demo's end however it comes, stops the system
};
