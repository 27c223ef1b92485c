// What the user's workflow folder held when the items editor opened, so that a save the user
// cancelled can be undone once the helper agent has made it: items it renamed take their names
// back, items it moved to the trash come back from there, links it made go and links it removed
// return. Items are known by their file identity (device and inode), which a rename or a move to
// the trash on the same disk keeps.
#pragma once

#include <QList>
#include <QString>
#include <sys/types.h>

class JWWorkflowItemsSnapshot {
public:
    static JWWorkflowItemsSnapshot take(const QString &folder);
    // Puts the folder back as it was; true when nothing failed (each failure is logged).
    bool restore() const;
    bool isEmpty() const { return m_folder.isEmpty(); }

private:
    struct Entry {
        QString name;
        dev_t device = 0;
        ino_t inode = 0;
        QString linkTarget; // a link: what it points at (links are remade, not moved)
    };
    QString m_folder;
    QList<Entry> m_entries;
};
