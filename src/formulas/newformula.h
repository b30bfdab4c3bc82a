#pragma once
// Making a new formula's files and its catalogue record, for the add and the
// save-as windows. Widget-free: the windows show the messages.
//
// A new code must name files of its own: it is refused when it cannot be a
// file name, when the data folder already holds a file of that name (in any
// case, as the data folder matches names), or when it names one of the
// system's own record databases. Files are made whole before the catalogue
// learns of them, so a failure leaves neither a record nor a partial file.
#include <QString>
#include <QStringList>

namespace kv {
class DataSource;
}

namespace kv::formulas {

enum class NewCode {
    Usable,
    Empty,     // no code typed
    Unsafe,    // a separator, "..", a drive colon or NUL: no file name
    Duplicate, // the data folder already holds its files, or a system table has that name
};

// What stands in the way of files named by `code`; the catalogue is checked
// by the windows themselves, in the order their messages come.
NewCode checkNewCodeFiles(const QString &code);

// True when the data folder holds "<code>.edb" or "<code>.edt" in any case.
bool formulaFilesPresent(const QString &code);

// Creates the formula file of `code` with the structure of the formula
// template database and one blank material row. False when it cannot be
// made (template missing, disk error, files already there); then nothing of
// it is left behind.
bool createFormulaFile(const QString &code);

// Copies both files of the formula `from` to new files of `to`: each is copied
// to a temporary name first and renamed once both copies are whole. Never
// replaces an existing file. False when a source file is missing or a step
// fails; then no file of `to` and no temporary file is left.
bool copyFormulaFiles(const QString &from, const QString &to);

// Appends one catalogue record with `fields` (1 to 6) in one transaction.
// False when it could not be stored; the catalogue is then unchanged.
bool appendCatalogRecord(DataSource &catalog, const QStringList &fields);

} // namespace kv::formulas
