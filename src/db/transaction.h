#pragma once

class Database;

// A scoped transaction: begins in the constructor, commits on commit(), rolls
// back when it goes out of scope uncommitted. A Transaction opened while another
// is active joins it: only the outermost one talks to the database, and an inner
// one that is not committed makes the outer commit fail.
class Transaction {
public:
    explicit Transaction(Database &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit(); // throws DbError

private:
    Database &db_;
    bool outer_;
    bool done_ = false;
    static thread_local bool innerFailed_;
};
