#pragma once

#include <QString>

// How an open, read, save or write went: done, or not done and why (the
// system's reason, or the program's own words), for the status line or a box.
struct Outcome
{
    bool ok = false;
    QString reason;

    static Outcome success() { return {true, {}}; }
    static Outcome failure(QString reason) { return {false, std::move(reason)}; }
};
