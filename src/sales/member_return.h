#pragma once

#include <QString>

class Database;

// Saving a member's return: his return lines (m_memproxf_zcb, kind "退货")
// go to the consumption ledger with quantity and amount negated, in one
// transaction; no balance changes and no bill record is written. His open
// consumption bill and every other member's lines stay as they are.
class MemberReturn {
public:
    static QString doneText() { return QStringLiteral("退货完成"); }

    // Returns the number of lines moved (0 when there were none: nothing is
    // written). Throws DbError; then nothing is written.
    static int save(Database &db, const QString &memberId);
};
