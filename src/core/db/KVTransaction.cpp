#include "core/db/KVTransaction.h"

#include "core/db/KVDatabase.h"
#include "core/db/KVEngine.h"

#include <QStringLiteral>

namespace {
const QString kSavepoint = QStringLiteral("kv_schritt");
}

TKVTransaction::TKVTransaction(const TKVDatabase &db)
    : m_db(db)
    , m_nested(db.InTransaction())
{
    m_db.Execute(m_nested ? QStringLiteral("SAVEPOINT ") + kSavepoint : m_db.Dialect().BeginWriting());
}

TKVTransaction::~TKVTransaction()
{
    if (m_done)
        return;
    try {
        if (m_nested) {
            m_db.Execute(QStringLiteral("ROLLBACK TO ") + kSavepoint);
            m_db.Execute(QStringLiteral("RELEASE ") + kSavepoint);
        } else if (m_db.InTransaction()) {
            m_db.Execute(QStringLiteral("ROLLBACK"));
        }
    } catch (...) {
        // A destructor must not throw; the engine has rolled back on its own
        // when it cannot do so on request.
    }
}

void TKVTransaction::Commit()
{
    m_db.Execute(m_nested ? QStringLiteral("RELEASE ") + kSavepoint : QStringLiteral("COMMIT"));
    m_done = true;
}
