#pragma once
// Grid templates (".grd"): a sheet's rows, columns, cell texts, cell formats
// and print settings, stored as JSON.
#include "platform/core/sheet.h"
#include <QStringList>
#include <QVector>

namespace kv {

class DataSource;

struct GridTemplate {
    int rows = 0;
    int columns = 0;
    QVector<QStringList> cells; // rows x columns texts
    QStringList columnNames;
    SheetFormat format;
    PrintSettings print;

    QString cell(int row, int column) const;
    void setCell(int row, int column, const QString &text); // grows as needed
};

bool readGridTemplate(const QString &absPath, GridTemplate *out, QString *error = nullptr);
bool writeGridTemplate(const QString &absPath, const GridTemplate &sheet, QString *error = nullptr);
// The sheet a data source currently holds (cells, formats, print settings).
GridTemplate captureSheet(const DataSource &source);

} // namespace kv
