#include "support/SavedFile.h"

#include <QFile>

namespace fendrel::test {

SavedFile::SavedFile(QString path) : m_path(std::move(path))
{
    QFile f(m_path);
    m_existed = f.open(QIODevice::ReadOnly);
    m_saved = m_existed ? f.readAll() : QByteArray();
}

SavedFile::~SavedFile()
{
    QFile f(m_path);
    if (!m_existed)
        f.remove();
    else if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(m_saved);
}

} // namespace fendrel::test
