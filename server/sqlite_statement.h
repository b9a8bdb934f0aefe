// Small helpers over SQLite's C interface: a failure as an exception, a script
// run, and a prepared statement that finalises itself.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace sqlite_statement {

// Builds the exception text as the caller's label, a colon and SQLite's message for the handle;
// with a null handle the text reads "out of memory" instead. Being noreturn, callers need no value
// after calling it.
[[noreturn]] inline void fail(sqlite3 *db, const std::string &what)
{
    throw std::runtime_error(what + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

inline void exec(sqlite3 *db, const char *sql)
{
    char *message = nullptr;
    // sqlite3_exec runs every statement of the script in turn and stops at the first failure. Its
    // message is allocated by SQLite, so it is copied into a std::string and released with
    // sqlite3_free before the throw.
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        std::string text = message ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        throw std::runtime_error(text);
    }
}

class Statement {
public:
    Statement(sqlite3 *db, const char *sql) : m_db(db)
    {
        // A length of -1 makes SQLite read the SQL up to its terminating NUL. A throw here skips
        // the destructor.
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            fail(db, "prepare");
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    // Copying is deleted so that each prepared statement is finalised exactly once.
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    Statement &bind(int index, std::string_view value)
    {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view only has to live through this
        // call. The explicit size keeps embedded NULs. Parameter indexes start at 1.
        check(sqlite3_bind_text(m_stmt, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Statement &bind(int index, std::int64_t value)
    {
        check(sqlite3_bind_int64(m_stmt, index, value));
        return *this;
    }
    Statement &bindNull(int index)
    {
        check(sqlite3_bind_null(m_stmt, index));
        return *this;
    }

    // True while rows come; false when done.
    bool step()
    {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            fail(m_db, "step");
        return false;
    }
    void run()
    {
        // Meant for statements whose rows are not read. Resetting afterwards lets the same
        // statement be bound and run again.
        step();
        sqlite3_reset(m_stmt);
    }

    std::string text(int column) const
    {
        // The text is fetched before its byte count. A NULL column gives an empty string, so
        // isNull is the only way to tell NULL from empty.
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
        return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, column))) : std::string();
    }
    std::int64_t integer(int column) const { return sqlite3_column_int64(m_stmt, column); }
    bool isNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }

private:
    void check(int rc)
    {
        if (rc != SQLITE_OK)
            fail(m_db, "bind");
    }

    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

} // namespace sqlite_statement
