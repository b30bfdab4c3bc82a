#pragma once
// Builds a program folder's data: "lib" with every table, the report
// templates, "help" with the help page, and an empty "backup".
#include <QString>

namespace kv::datafolder {

struct Options {
    QString adminPassword;  // stored hashed; 1 to 8 characters (the login box's limit)
    bool sampleData = false;
};

// Creates the folders and files under `programFolder`. Refuses (false, with
// a message in `error`) when "lib" already exists in any case, so nothing is
// overwritten, and when the password is empty or longer than 8 characters.
bool build(const QString &programFolder, const Options &options, QString *error = nullptr);

// Adds realistic sample data to a freshly built folder: categories, about
// twenty formulas, stock items with codes and prices, customers.
bool addSampleData(const QString &libFolder, QString *error = nullptr);

} // namespace kv::datafolder
