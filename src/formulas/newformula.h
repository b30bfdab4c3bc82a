#pragma once
// Making, copying and deleting a formula's files together with its catalogue
// record, for the add and save-as windows and the main window. Widget-free:
// the windows show the messages.
//
// A new code must name files of its own: it is refused when it cannot be a
// file name, when the data folder already holds a file of that name (in any
// case, as the data folder matches names), or when it names one of the
// system's own record databases.
//
// Formula files come and go through a staging folder inside the data folder
// ("lib/kvstage", a folder of its own for each step): a new formula's files
// are made whole there, its record is committed, then they are moved into
// place; a deleted formula's files are moved there, its record is removed,
// then they are deleted. Whenever the program stops, the next start finishes
// the step from the catalogue alone (recoverStagedFormulas): a staged file
// goes into place when a record names its code and is removed when none does.
// So the folder is as before the step or as after it. A start that cannot
// read the catalogue leaves the staging folder as it is for a later start.
#include "platform/core/recordstore.h"
#include <QString>
#include <QStringList>
#include <functional>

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
// For a refusal of `code` because of files in the data folder that no
// catalogue record names (copied in by hand, say): a note that names them,
// to follow the refusal; empty when there are none.
QString filesWithoutRecordNote(const DataSource &catalog, const QString &code);

// Adds the formula `fields[1]` (catalogue fields 1 to 6): its file with the
// structure of the formula template database and one blank material row,
// then its record. False when either cannot be made; then neither is left.
bool addNewFormula(DataSource &catalog, const QStringList &fields);

// Adds the formula `fields[1]` as a copy of both files of the formula `from`,
// then its record; a source without its companion is copied from what opens
// (its records, with a new companion). Never replaces an existing file. False
// when the source's record file is missing or a step fails; then no file of
// the new code and no record is left.
bool addFormulaCopy(DataSource &catalog, const QString &from, const QStringList &fields);

// Deletes the formula `code`: its first catalogue record of exactly that code
// and that record's files, found from its stored code (in any case). The
// files are left alone while the catalogue lists a formula under another
// spelling of the code, since they are that formula's. A code no record lists
// removes only files named exactly "<code>.edb" and "<code>.edt" that no
// record names in any spelling. Every open table of them is closed first.
// False (and nothing changed) when a step fails.
bool deleteFormula(DataSource &catalog, const QString &code);

// Start-up: finishes or undoes every step the staging folder holds, from the
// catalogue of the data folder, and removes temporary copies that an earlier
// version left. Runs after the data folder's journals are rolled back and
// before any window opens. Leaves the staging folder alone when the
// catalogue cannot be read whole, and says why (Missing, Locked, Damaged);
// None when there was nothing to do or every step was finished or undone.
RecordTable::OpenFailure recoverStagedFormulas();

// Test seam: called before each step of an add, copy or delete that changes
// the data folder, with a short description of the step.
void setStepHook(std::function<void(const QString &step)> hook);

} // namespace kv::formulas
