#pragma once
// One painter lays a data source out on pages by its print settings and cell
// formats; it serves the print preview, the printer and PDF files alike. It
// needs no widgets: the preview dialog lives in platform/gui/sheetprinter.h.
#include <QString>
#include <QPageLayout>
#include <QPageSize>
#include <QVector>

class QPagedPaintDevice;

namespace kv {

class DataSource;

class SheetPainter {
public:
    explicit SheetPainter(const DataSource &source);
    // Applies paper, orientation and margins to a device before painting. A
    // printer keeps its own default paper when the sheet names none.
    void setupDevice(QPagedPaintDevice *device) const;
    // Pages picked in a print dialog (from 1; 0 for none), applied on top of
    // the sheet's own page range.
    void setPickedPages(int from, int to);
    // Number of pages the sheet takes on a device set up by setupDevice().
    int pageCount(QPagedPaintDevice *device) const;
    // Paints every page (honouring range, odd/even and copies for printers).
    void paint(QPagedPaintDevice *device) const;

private:
    const DataSource &m_source;
    int m_pickedFrom = 0, m_pickedTo = 0;
};

// The paper list that PrintSettings::paper indexes: entry i (from 1) is
// paperSizes()[i - 1]. 1 A4, 2 A3, 3 A5, 4 B5 (JIS), 5 B4 (JIS), 6 Letter,
// 7 Legal, 8 Executive, 9 Tabloid, 10 16K, 11 32K, 12 envelope DL,
// 13 envelope C5, 14 envelope No. 10. 0 and unknown indexes mean the
// printer's default (A4 for PDF files).
const QVector<QPageSize::PageSizeId> &paperSizes();
// The font family sheets are painted in: one that has the Chinese glyphs when
// the system offers one, else the system default.
QString sheetFontFamily();

// Writes the sheet to a PDF file; returns the number of pages (0 on failure).
int printToPdf(const DataSource &source, const QString &pdfPath);

} // namespace kv
