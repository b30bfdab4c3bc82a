#pragma once
// One painter lays a data source out on pages by its print settings and cell
// formats; it serves the print preview, the printer and PDF files alike.
#include <QString>
#include <QPageLayout>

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

// Writes the sheet to a PDF file; returns the number of pages (0 on failure).
int printToPdf(const DataSource &source, const QString &pdfPath);
// Opens the modal print preview (QPrintPreviewDialog) from which the user prints.
void printPreview(const DataSource &source, QWidget *owner = nullptr);

} // namespace kv
