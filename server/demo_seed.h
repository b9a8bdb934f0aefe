// The demo data set: branches, salespeople, clients and the orders from
// January 2023 to today, the same on every build (a fixed seed).
#pragma once

struct sqlite3;

// Creates the tables and fills them, inside the caller's transaction.
// Throws std::runtime_error on failure.
void seedDemoData(sqlite3 *db);
