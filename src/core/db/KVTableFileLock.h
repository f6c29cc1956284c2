#pragma once
// Holds a table file the way the engine's own exclusive lock does (the same
// bytes of the file, locked for writing), without opening it as a database:
// it may be encrypted with a password nobody typed, or damaged. While held,
// no other connection reads or writes the file; one that does so now keeps
// it from being held.

#include <QString>

class TKVTableFileLock
{
public:
    TKVTableFileLock() = default;
    ~TKVTableFileLock();
    TKVTableFileLock(const TKVTableFileLock &) = delete;
    TKVTableFileLock &operator=(const TKVTableFileLock &) = delete;

    // Waits up to timeoutMs for the other connections to let go; false when
    // they did not. The lock lasts until Release or the object goes.
    bool Acquire(const QString &fileName, int timeoutMs);
    void Release();

private:
    int m_fd = -1;
};
