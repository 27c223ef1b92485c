#include "support/TemporaryBundle.h"

#include "platform/hx/HXBundle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace fendrel::test {

bool TemporaryBundle::write(const QString &name, const QByteArray &text)
{
    const QString file = m_dir.filePath(name);
    if (!QDir().mkpath(QFileInfo(file).path()))
        return false;
    QFile f(file);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

HXBundle *TemporaryBundle::registerAs(const QString &identifier)
{
    return HXBundle::registerBundle(identifier, m_dir.path());
}

} // namespace fendrel::test
