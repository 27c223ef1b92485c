// Where the keywords field of the save accessory finds its completions. The one source here is
// the tags the user already gave saved documents, kept in the user's data folder
// ($XDG_DATA_HOME/fendrel/document-tags.json); a desktop file-tag index can be another source
// behind the same interface.
#pragma once

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

class JWKeywordSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~JWKeywordSource() override = default;
    // The distinct keywords known now.
    virtual QStringList allKeywords() = 0;
    // Adds the tags of a document just saved.
    virtual void noteKeywordsUsed(const QStringList &keywords) = 0;

signals:
    // The known keywords changed; cached lists are stale.
    void keywordsChanged();
};

class JWUsedTagsKeywordSource : public JWKeywordSource {
    Q_OBJECT
public:
    explicit JWUsedTagsKeywordSource(QObject *parent = nullptr);
    static QString storePath();
    QStringList allKeywords() override;
    void noteKeywordsUsed(const QStringList &keywords) override;
    // The same, telling `done` what the store tells (JWStore::update, on its writer thread).
    void noteKeywordsUsed(const QStringList &keywords, std::function<void(bool written)> done);
};

// The source the accessory uses; replaceable (a test's, or a desktop index).
using JWKeywordSourceFactory = std::function<JWKeywordSource *(QObject *parent)>;
void JWSetKeywordSourceFactory(JWKeywordSourceFactory factory);
JWKeywordSource *JWMakeKeywordSource(QObject *parent);
