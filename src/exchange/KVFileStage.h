#pragma once
// Files an import puts in place only together with its database changes:
// each is first copied beside its target under a temporary name, and Commit
// renames them all over their targets. Without Commit the copies go and the
// targets stay as they were.

#include <QList>
#include <QPair>
#include <QString>

class TKVFileStage
{
public:
    TKVFileStage() = default;
    ~TKVFileStage();
    TKVFileStage(const TKVFileStage &) = delete;
    TKVFileStage &operator=(const TKVFileStage &) = delete;

    // Throws TKVExchangeError when the copy cannot be made.
    void Stage(const QString &source, const QString &target);
    // Throws TKVExchangeError when a target cannot be replaced.
    void Commit();

private:
    QList<QPair<QString, QString>> m_files; // temporary copy, target
};
