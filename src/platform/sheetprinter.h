#pragma once
// One painter lays a data source out on pages by its print settings and cell
// formats; it serves the print preview, the printer and PDF files alike.
#include <QString>
#include <QPageLayout>
#include <functional>
#include <QPageSize>
#include <QVector>

class QPagedPaintDevice;
class QPainter;
class QPrinter;
class QWidget;

namespace kv {

class DataSource;

class SheetPainter {
public:
    explicit SheetPainter(const DataSource &source);
    // Applies paper, orientation and margins to a device before painting.
    void setupDevice(QPagedPaintDevice *device) const;
    // Number of pages the sheet takes on a device set up by setupDevice().
    int pageCount(QPagedPaintDevice *device) const;
    // Paints every page (honouring range, odd/even and copies for printers).
    void paint(QPagedPaintDevice *device) const;

private:
    const DataSource &m_source;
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
// Opens the modal print preview (QPrintPreviewDialog) from which the user prints.
void printPreview(const DataSource &source, QWidget *owner = nullptr);

// While set, printPreview() hands the sheet to it instead of opening the
// preview (tests); an empty function restores the real preview.
using PreviewResponder = std::function<void(const DataSource &)>;
void setPreviewResponder(PreviewResponder responder);

} // namespace kv
