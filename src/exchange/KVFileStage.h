#pragma once
// Files an import puts in place only together with its database changes:
// each is first copied beside its target under a temporary name (Stage),
// then all of them replace their targets, each replaced file kept as a
// backup (Swap), and once the database changes are committed the backups
// go (Finish). A Swap that fails, or an end without Finish, puts back every
// file that was replaced; the staged copies never outlive the stage.
//
//   TKVFileStage stage;
//   stage.Stage(extracted, target);   // for every file
//   ...database changes in an open transaction...
//   stage.Swap();
//   transaction.Commit();
//   stage.Finish();

#include <QList>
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
    // Throws TKVExchangeError when a target cannot be replaced; every target is then as before.
    void Swap();
    // The new files stay: the backups are removed.
    void Finish();

private:
    struct TKVStagedFile
    {
        QString copy;
        QString target;
        QString backup; // empty while the target is not backed up (or did not exist)
        bool placed = false;
    };
    void restore();

    QList<TKVStagedFile> m_files;
};
