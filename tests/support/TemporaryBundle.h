// A bundle of the test's own: description and resource files written into a temporary folder
// that is then registered as the bundle's resource root.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

class HXBundle;

namespace fendrel::test {

class TemporaryBundle {
public:
    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    // Writes the file at that path below the folder, making the folders it names; false when the
    // file cannot be written.
    bool write(const QString &name, const QByteArray &text);
    // Registers the folder under the identifier (again: the same bundle, its root updated).
    HXBundle *registerAs(const QString &identifier);

private:
    QTemporaryDir m_dir;
};

} // namespace fendrel::test
