// A file a test changes and puts back as it found it (or removes, when there was none).
#pragma once

#include <QByteArray>
#include <QString>

namespace fendrel::test {

class SavedFile {
public:
    explicit SavedFile(QString path);
    ~SavedFile();
    SavedFile(const SavedFile &) = delete;
    SavedFile &operator=(const SavedFile &) = delete;
    const QString &path() const { return m_path; }

private:
    QString m_path;
    QByteArray m_saved;
    bool m_existed = false;
};

} // namespace fendrel::test
