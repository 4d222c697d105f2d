#pragma once

class Database;

// A small sample business for trying the program out: member classes with
// their fees, item classes and items with member prices, points rules for
// every class, a rounding rule, exchange bands, gift classes and gifts, free
// items, the company with a department, staff, salesmen and a few members
// with balances.
class DemoData {
public:
    // Fills a database that holds no member classes, items or members yet,
    // in one transaction. Throws DbError (and writes nothing) otherwise.
    static void fill(Database &db);
};
